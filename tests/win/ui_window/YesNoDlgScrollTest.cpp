#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ui/dialog/YesNoDlg.h"
#include "win32/ui/YesNoDlgWindow.h"
#include "win32/ui/html/HtmlLabel.h"

namespace quillon::win32 {
namespace {

using namespace quillon::ui;

std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Zeile " + std::to_string(i) + "<br>";
    return text;
}

HWND MessageOf(HWND dialog) { return FindWindowExW(dialog, nullptr, THtmlLabel::kClassName, nullptr); }

bool HasBar(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VSCROLL) != 0; }

int ScrollPos(HWND hwnd) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_POS;
    GetScrollInfo(hwnd, SB_VERT, &si);
    return si.nPos;
}

TEST(YesNoDlgScroll, LongMessageScrollsByWheelAndKeysAndTheButtonKeysStillWork) {
    TfmYesNoDlg dlg;
    dlg.ShowUserMessage("Quillon - Frage", Lines(60), inQuestion, kButtonsYesNo, false);
    YesNoDlgWindow host(nullptr);
    host.OnShown = [&](HWND hwnd) {
        const HWND msg = MessageOf(hwnd);
        ASSERT_NE(msg, nullptr);
        ASSERT_TRUE(HasBar(msg));
        // the wheel reaches the dialog (the focus window) and scrolls the message
        SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
        EXPECT_GT(ScrollPos(msg), 0);
        // Tab goes Ja -> Nein -> message; there the arrow and page keys scroll it
        SendMessageW(hwnd, WM_KEYDOWN, VK_TAB, 0);
        SendMessageW(hwnd, WM_KEYDOWN, VK_TAB, 0);
        EXPECT_EQ(GetFocus(), msg);
        SendMessageW(msg, WM_KEYDOWN, VK_HOME, 0);
        EXPECT_EQ(ScrollPos(msg), 0);
        SendMessageW(msg, WM_KEYDOWN, VK_NEXT, 0);
        EXPECT_GT(ScrollPos(msg), 0);
        // Right leaves the message for a button; a click on the message brings the focus back
        SendMessageW(msg, WM_KEYDOWN, VK_RIGHT, 0);
        EXPECT_EQ(GetFocus(), hwnd);
        SendMessageW(msg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(msg, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(GetFocus(), msg);
        // Enter presses no button while the message has the focus; the mnemonic of "&Ja" does
        PostMessageW(msg, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageW(msg, WM_CHAR, L'j', 0);
        PostMessageW(hwnd, WM_CLOSE, 0, 0);  // Nein, should the keys not have reached the dialog
    };
    EXPECT_EQ(dlg.ShowModal(host), mrYes);
}

TEST(YesNoDlgScroll, ShortMessageHasNoBarAndTabStaysOnTheButtons) {
    TfmYesNoDlg dlg;
    dlg.ShowUserMessage("Quillon - Frage", "Wirklich <b>fortfahren</b>?", inQuestion, kButtonsYesNo, false);
    YesNoDlgWindow host(nullptr);
    host.OnShown = [&](HWND hwnd) {
        const HWND msg = MessageOf(hwnd);
        ASSERT_NE(msg, nullptr);
        EXPECT_FALSE(HasBar(msg));
        PostMessageW(hwnd, WM_KEYDOWN, VK_TAB, 0);  // Ja -> Nein
        PostMessageW(hwnd, WM_KEYDOWN, VK_TAB, 0);  // Nein -> Ja (the message is no stop)
        PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(dlg.ShowModal(host), mrYes);
}

TEST(YesNoDlgScroll, HostileLengthsShowAndClose) {
    for (const std::string& text : {Lines(2000), std::string(100000, 'W')}) {
        SCOPED_TRACE(text.size());
        TfmYesNoDlg dlg;
        dlg.ShowUserMessage("Quillon - Info", text, inInfo, kButtonsOK, false);
        YesNoDlgWindow host(nullptr);
        bool bar = false;
        host.OnShown = [&](HWND hwnd) {
            bar = HasBar(MessageOf(hwnd));
            UpdateWindow(hwnd);
            UpdateWindow(MessageOf(hwnd));  // painted once
            PostMessageW(hwnd, WM_CHAR, L'o', 0);
        };
        EXPECT_EQ(dlg.ShowModal(host), mrOk);
        EXPECT_EQ(bar, text.find("<br>") != std::string::npos);
    }
}

}  // namespace
}  // namespace quillon::win32
