// The message dialog answered by keyboard alone: Enter on the focused button (a lone OK has the
// focus), Esc and closing answer a question with Nein, Tab reaches the check box and Space ticks it.

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "ui/dialog/YesNoDlg.h"
#include "win32/ui/YesNoDlgWindow.h"

namespace quillon::win32 {
namespace {

using namespace quillon::ui;

struct Key {
    UINT msg;
    WPARAM wp;
};
constexpr Key kEnter{WM_KEYDOWN, VK_RETURN}, kEsc{WM_KEYDOWN, VK_ESCAPE}, kTab{WM_KEYDOWN, VK_TAB},
    kSpace{WM_KEYDOWN, VK_SPACE}, kRight{WM_KEYDOWN, VK_RIGHT}, kClose{WM_CLOSE, 0};

TfmYesNoDlg* gGuarded = nullptr;
// A dialog the keys did not answer ends with Abbruch after a while, which no case expects.
void CALLBACK Guard(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (gGuarded) gGuarded->ButtonClick(tdbCancel);
}

struct Case {
    const char* what;
    tButtons buttons;
    bool checkBox;
    bool countdown;
    std::vector<Key> keys;
    int result;
    bool checked;
};

TEST(YesNoDlgKeyboard, KeysAnswerTheDialog) {
    const Case cases[] = {
        {"Enter answers a lone OK", kButtonsOK, false, false, {kEnter}, mrOk, false},
        {"Esc closes a notice with OK", kButtonsOK, true, false, {kEsc}, mrOk, false},
        {"Esc answers a question with Nein", kButtonsYesNo, false, false, {kEsc}, mrNo, false},
        {"Esc with the countdown running", kButtonsYesNo, true, true, {kEsc}, mrNo, false},
        {"Alt+F4 answers a question with Nein", kButtonsYesNo, false, false, {kClose}, mrNo, false},
        {"Enter on the preselected Ja", kButtonsYesNo, false, false, {kEnter}, mrYes, false},
        {"Right moves to Nein", kButtonsYesNo, true, false, {kRight, kEnter}, mrNo, false},
        // Ja -> Nein -> check box; Space ticks it, Enter there answers nothing; Tab -> Ja
        {"Tab reaches the check box", kButtonsYesNo, true, false, {kTab, kTab, kSpace, kEnter, kTab, kEnter}, mrYes,
         true},
        {"Space again unticks, then Esc", kButtonsYesNo, true, false, {kTab, kTab, kSpace, kSpace, kEsc}, mrNo, false},
        {"countdown: Nein -> check box", kButtonsYesNo, true, true, {kTab, kSpace, kEsc}, mrNo, true},
        {"no check box: Tab stays on the buttons", kButtonsYesNo, false, false, {kTab, kTab, kSpace}, mrYes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfmYesNoDlg dlg;
        if (c.countdown) {
            dlg.SetAutoClose(true);
            dlg.AutoCloseAfterSeconds = 30;
            dlg.AutoCloseResult = mrNo;
        }
        dlg.ShowUserMessage("Quillon - Frage", "Text", inQuestion, c.buttons, c.checkBox);
        YesNoDlgWindow host(nullptr);
        host.OnShown = [&](HWND hwnd) {
            for (const Key& k : c.keys) PostMessageW(hwnd, k.msg, k.wp, 0);
        };
        gGuarded = &dlg;
        const UINT_PTR guard = SetTimer(nullptr, 0, 5000, Guard);
        EXPECT_EQ(dlg.ShowModal(host), c.result);
        KillTimer(nullptr, guard);
        gGuarded = nullptr;
        EXPECT_EQ(dlg.cbxDoNotShowAgain.Checked, c.checked);
    }
}

}  // namespace
}  // namespace quillon::win32
