/*
 * Runs the dialog in a real window and answers it the way a user would. In each test
 * ShowUserMessage fills a TfmYesNoDlg, a YesNoDlgWindow gets an OnShown callback, and ShowModal
 * blocks until the window closes and returns the result under test. Since the test thread is stuck
 * inside ShowModal, OnShown is the place to inspect the window and queue input; if it queued
 * nothing and no countdown ran, the test would hang.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestWindow.h"
#include "ui/dialog/YesNoDlg.h"
#include "win32/ui/Dpi.h"
#include "win32/ui/YesNoDlgWindow.h"

namespace quillon::win32 {
namespace {

using namespace quillon::ui;

// Client point of the middle of a dialog button (bottom panel at y 308 of the form).
POINT ButtonCentre(const TButton& b, UINT dpi) {
    // The sum is built in unscaled form units and scaled once at the end: a button with Left 100
    // and Top 10 gives (153, 338) before Scale. A change to the form's layout must be repeated
    // here, or the clicks miss.
    return POINT{Scale(3 + b.Left + 50, dpi), Scale(308 + b.Top + 20, dpi)};
}

// Posting only queues the messages, so OnShown returns before the window handles the click that
// closes it. The point is in client coordinates, as these mouse messages expect.
void PostClick(HWND hwnd, POINT pt) {
    const LPARAM lp = MAKELPARAM(pt.x, pt.y);
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, lp);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, lp);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, lp);
}

TEST(YesNoDlgWindow, OneHostServesDialogAfterDialog) {
    YesNoDlgWindow host(nullptr);  // the main window keeps one host for all its messages
    for (int result : {mrYes, mrNo, mrYes}) {
        auto dlg = std::make_unique<TfmYesNoDlg>();
        dlg->ShowUserMessage("Quillon - Frage", "Text", inQuestion, kButtonsYesNo, false);
        // Set anew in each round because the lambda refers to this round's dlg and result, which
        // are gone in the next.
        host.OnShown = [&](HWND hwnd) {
            PostClick(hwnd, ButtonCentre(dlg->ButtonOf(result == mrYes ? tdbYes : tdbNo), WindowDpi(hwnd)));
        };
        EXPECT_EQ(dlg->ShowModal(host), result);
        dlg.reset();  // the dialog object is gone before the next one shows
    }
}

TEST(YesNoDlgWindow, EachButtonClosesWithItsResult) {
    struct Case {
        tButtons buttons;
        tDialogButtons click;
        int result;
    };
    const tButtons all = kButtonsYesNo | ButtonBit(tdbOK) | ButtonBit(tdbCancel);
    for (const Case c : {Case{kButtonsYesNo, tdbYes, mrYes}, Case{kButtonsYesNo, tdbNo, mrNo},
                         Case{kButtonsOK, tdbOK, mrOk}, Case{all, tdbCancel, mrCancel}, Case{all, tdbOK, mrOk}}) {
        SCOPED_TRACE(c.result);
        TfmYesNoDlg dlg;
        dlg.ShowUserMessage("Quillon - Frage", "Wirklich <b>fortfahren</b>?", inQuestion, c.buttons, true);
        YesNoDlgWindow host(nullptr);
        host.OnShown = [&](HWND hwnd) {
            // WS_CAPTION combines the border and dialog frame bits, so zero means that the window
            // has neither.
            EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION, 0);
            EXPECT_NE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
            RECT rc{};
            GetClientRect(hwnd, &rc);
            const UINT dpi = WindowDpi(hwnd);
            EXPECT_EQ(rc.right, Scale(441, dpi));
            EXPECT_EQ(rc.bottom, Scale(407, dpi));
            PostClick(hwnd, ButtonCentre(dlg.ButtonOf(c.click), dpi));
        };
        EXPECT_EQ(dlg.ShowModal(host), c.result);
    }
}

TEST(YesNoDlgWindow, CountdownClosesWithItsResultAndKeepsTheTickedBox) {
    TfmYesNoDlg dlg;
    dlg.SetAutoClose(true);
    // Two seconds keep the test short while still leaving time for the tick to be handled before
    // the countdown ends.
    dlg.AutoCloseAfterSeconds = 2;
    dlg.AutoCloseResult = mrNo;
    dlg.ShowUserMessage("Quillon - Frage", "Text", inQuestion, kButtonsYesNo, true);
    YesNoDlgWindow host(nullptr);
    host.OnShown = [&](HWND hwnd) {
        // tick "Diese Nachricht nicht mehr anzeigen" at (16, 13) of the bottom panel
        const UINT dpi = WindowDpi(hwnd);
        PostClick(hwnd, POINT{Scale(3 + 16 + 8, dpi), Scale(308 + 13 + 10, dpi)});
    };
    const DWORD start = GetTickCount();
    EXPECT_EQ(dlg.ShowModal(host), mrNo);
    const DWORD elapsed = GetTickCount() - start;
    // The lower bound sits a little under the 2000 ms countdown because GetTickCount and window
    // timers are coarse; the upper one leaves room for a slow machine.
    EXPECT_GE(elapsed, 1800u);
    EXPECT_LT(elapsed, 6000u);
    EXPECT_TRUE(dlg.cbxDoNotShowAgain.Checked);
    // The text left behind is the one for 1 second: the window closes at the end of the count
    // without writing a 0.
    EXPECT_EQ(dlg.hlblTimeRemaining.Text, "<P align=\"left\">Schließe Fenster automatisch in 1 Sekunden</P>");
}

TEST(YesNoDlgWindow, DisablesItsOwnerWhileShownAndEnablesItAfterwards) {
    uitest::TestWindow owner;
    ShowWindow(owner.hwnd(), SW_SHOW);
    TfmYesNoDlg dlg;
    dlg.ShowUserMessage("Quillon - Info", "Hinweis", inInfo, kButtonsOK, false);
    YesNoDlgWindow host(owner.hwnd());
    bool ownerDisabled = false;
    host.OnShown = [&](HWND hwnd) {
        // Stored in a variable because the disabled state exists only while the dialog is up;
        // ShowModal has enabled the owner again by the time it returns.
        ownerDisabled = !IsWindowEnabled(owner.hwnd());
        EXPECT_EQ(GetWindow(hwnd, GW_OWNER), owner.hwnd());
        // "Ja" is preselected but hidden, so the lone OK has the focus and Enter answers it.
        PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0);
    };
    EXPECT_EQ(dlg.ShowModal(host), mrOk);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
}

TEST(YesNoDlgWindow, ClosingTheWindowOtherwiseAnswersAQuestionWithNein) {
    TfmYesNoDlg dlg;
    dlg.ShowUserMessage("Quillon - Frage", "Text", inWarning, kButtonsYesNo, false);
    YesNoDlgWindow host(nullptr);
    host.OnShown = [](HWND hwnd) { PostMessageW(hwnd, WM_CLOSE, 0, 0); };
    EXPECT_EQ(dlg.ShowModal(host), mrNo);
}

}  // namespace
}  // namespace quillon::win32
