// A second message dialog requested while one is up (a timer's error while a question waits)
// opens over the first; both keep their own answers and no window stays behind.

#include <gtest/gtest.h>

#include <windows.h>

#include "TestWindow.h"
#include "ui/dialog/YesNoDlg.h"
#include "win32/ui/YesNoDlgWindow.h"

namespace quillon::win32 {
namespace {

using namespace quillon::ui;

constexpr UINT_PTR kErrorTimer = 77, kGuardTimer = 78;

int DialogWindowsOfThisThread() {
    int n = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) -> BOOL {
            wchar_t cls[64] = {};
            GetClassNameW(hwnd, cls, 64);
            if (wcscmp(cls, YesNoDlgWindow::kClassName) == 0) ++*reinterpret_cast<int*>(lp);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&n));
    return n;
}

// Ends the dialogs that wait too long with Abbruch, which no case expects (the test then
// fails on its results instead of hanging).
TfmYesNoDlg* gGuarded[2] = {};
void CALLBACK Guard(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (TfmYesNoDlg* d : gGuarded)
        if (d) d->ButtonClick(tdbCancel);
}

// The main window of the test: its timer shows an error through the same host while the
// question is open, as a timer or a mailslot message of the program would.
struct Rig {
    uitest::TestWindow owner;
    YesNoDlgWindow host{owner.hwnd()};
    TfmYesNoDlg question;
    TfmYesNoDlg error;
    int errorResult = -1;
    HWND questionWnd = nullptr;
    HWND errorWnd = nullptr;
    std::function<void()> whileErrorShows;  // run from the error's loop once it is up
    std::function<void()> afterError;       // run when the error's ShowModal returned

    ~Rig() { gGuarded[0] = gGuarded[1] = nullptr; }

    Rig() {
        gGuarded[0] = &question;
        gGuarded[1] = &error;
        ShowWindow(owner.hwnd(), SW_SHOW);
        error.ShowUserMessage("Quillon - Fehler", "Fehler beim Empfang", inError, kButtonsOK, false);
        owner.handler = [this](UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
            if (msg != WM_TIMER || wp != kErrorTimer) return false;
            KillTimer(owner.hwnd(), kErrorTimer);
            errorResult = error.ShowModal(host);
            if (afterError) afterError();
            result = 0;
            return true;
        };
        host.OnShown = [this](HWND hwnd) {
            if (!questionWnd) {
                questionWnd = hwnd;
                SetTimer(owner.hwnd(), kErrorTimer, 10, nullptr);
            } else {
                errorWnd = hwnd;
                if (whileErrorShows) whileErrorShows();
            }
        };
    }
};

TEST(YesNoDlgNesting, ErrorOverAnOpenQuestionThenTheQuestionIsAnsweredAsUsual) {
    Rig rig;
    rig.question.ShowUserMessage("Quillon - Frage", "Wirklich?", inWarning, kButtonsYesNo, true);
    bool questionShownBelow = false, errorOwnedByQuestion = false, ownerDisabled = false;
    std::size_t openWhileError = 0;
    rig.whileErrorShows = [&] {
        // the question stays on the screen below, disabled; the error is owned by it
        questionShownBelow = IsWindow(rig.questionWnd) && IsWindowVisible(rig.questionWnd) &&
                             !IsWindowEnabled(rig.questionWnd);
        errorOwnedByQuestion = GetWindow(rig.errorWnd, GW_OWNER) == rig.questionWnd;
        ownerDisabled = !IsWindowEnabled(rig.owner.hwnd());
        openWhileError = rig.host.OpenCount();
        PostMessageW(rig.errorWnd, WM_KEYDOWN, VK_RETURN, 0);  // OK has the focus
    };
    bool questionBackAfterError = false;
    rig.afterError = [&] {
        questionBackAfterError = IsWindow(rig.questionWnd) && IsWindowEnabled(rig.questionWnd) &&
                                 rig.host.hwnd() == rig.questionWnd && !IsWindow(rig.errorWnd);
        PostMessageW(rig.questionWnd, WM_CHAR, L'j', 0);  // "&Ja"
    };
    const UINT_PTR guard = SetTimer(nullptr, 0, 15000, Guard);

    EXPECT_EQ(rig.question.ShowModal(rig.host), mrYes);
    KillTimer(nullptr, guard);
    EXPECT_EQ(rig.errorResult, mrOk);
    EXPECT_TRUE(questionShownBelow);
    EXPECT_TRUE(errorOwnedByQuestion);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(openWhileError, 2u);
    EXPECT_TRUE(questionBackAfterError);
    // nothing stays behind: no dead top-most window, the owner takes input again
    EXPECT_FALSE(IsWindow(rig.questionWnd));
    EXPECT_EQ(DialogWindowsOfThisThread(), 0);
    EXPECT_EQ(rig.host.OpenCount(), 0u);
    EXPECT_TRUE(IsWindowEnabled(rig.owner.hwnd()));
}

TEST(YesNoDlgNesting, CountdownBelowRunsOutWhileTheErrorShows) {
    Rig rig;
    rig.question.SetAutoClose(true);
    rig.question.AutoCloseAfterSeconds = 1;
    rig.question.AutoCloseResult = mrNo;
    rig.question.ShowUserMessage("Quillon - Frage", "Wirklich?", inQuestion, kButtonsYesNo, true);
    bool questionHidden = false;
    rig.whileErrorShows = [&] {
        // Answer the error only once the question below has its countdown's answer.
        uitest::PumpUntil([&] { return rig.question.ModalResult() != mrNone; }, 10000);
        questionHidden = IsWindow(rig.questionWnd) && !IsWindowVisible(rig.questionWnd);
        PostMessageW(rig.errorWnd, WM_KEYDOWN, VK_RETURN, 0);
    };
    const UINT_PTR guard = SetTimer(nullptr, 0, 15000, Guard);

    EXPECT_EQ(rig.question.ShowModal(rig.host), mrNo);
    KillTimer(nullptr, guard);
    EXPECT_EQ(rig.errorResult, mrOk);
    EXPECT_TRUE(questionHidden) << "an answered dialog below stayed on the screen";
    EXPECT_EQ(DialogWindowsOfThisThread(), 0);
    EXPECT_TRUE(IsWindowEnabled(rig.owner.hwnd()));
}

}  // namespace
}  // namespace quillon::win32
