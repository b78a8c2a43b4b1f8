#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "Screenshot.h"
#include "ui/window/MainLayout.h"

namespace quillon::e2e {
namespace {

// Ends the program when a check fails half-way.
struct CloseAtEnd {
    HANDLE process;
    HWND window;
    ~CloseAtEnd() {
        if (WaitForSingleObject(process, 0) != WAIT_TIMEOUT) return;
        PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process, 20000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
    }
};

HWND FocusOf(HWND window) {
    GUITHREADINFO info{sizeof(info)};
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// The settings page by keyboard alone: Tab runs from the drawn controls into the child
// windows and back, Space ticks the drawn check box (its handler enables the period field),
// Escape does no harm and Alt+F4 still closes the program.
TEST(QuillonExe, KeyboardReachesDrawnControlsAndChildWindows) {
    StartedProcess app = StartBeside(L"Quillon.exe");
    ASSERT_TRUE(app.process);
    HWND window = WaitForWindow(app.pid, L"Velmora Quillon Pro", 30000);
    ASSERT_NE(window, nullptr);
    const CloseAtEnd closer{app.process.get(), window};
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    RECT rc{};
    GetClientRect(window, &rc);
    const ui::TBounds settings =
        ui::ComputeMainLayout(MulDiv(rc.right, 96, dpi), MulDiv(rc.bottom, 96, dpi)).btnSettings;
    const LPARAM at = MAKELPARAM(MulDiv(settings.Left + 10, dpi, 96), MulDiv(settings.Top + 10, dpi, 96));
    SetForegroundWindow(window);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);  // the settings page with the options tab
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    Sleep(800);
    HWND spin = GetDlgItem(window, 1002), hotkey = GetDlgItem(window, 1004);
    ASSERT_TRUE(spin && hotkey);
    ASSERT_FALSE(IsWindowEnabled(spin));

    bool reached = false;
    for (int i = 0; i < 40 && !reached; ++i) {
        PressKey(VK_TAB);
        reached = FocusOf(window) == hotkey;
    }
    ASSERT_TRUE(reached) << "Tab never reached the hotkey field";
    // Back over the hotkey check box to "Automatisch optimieren": the limit bars and the period
    // field are disabled while the box is off, and no stops.
    for (int i = 0; i < 2; ++i) PressKey(VK_TAB, VK_SHIFT);
    EXPECT_EQ(FocusOf(window), window);
    SaveWindowShot(window, L"keyboard-focus");
    PressKey(VK_SPACE);
    EXPECT_TRUE(IsWindowEnabled(spin)) << "Space did not tick the box";
    // Ticked, the two limit bars and then the period field are stops.
    for (int i = 0; i < 3; ++i) PressKey(VK_TAB);
    EXPECT_EQ(FocusOf(window), spin) << "the enabled period field is a stop after the limit bars";
    // and back from the child window to the box, which is unticked again (the settings stay as found)
    for (int i = 0; i < 3; ++i) PressKey(VK_TAB, VK_SHIFT);
    PressKey(VK_SPACE);
    EXPECT_FALSE(IsWindowEnabled(spin));

    PressKey(VK_ESCAPE);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(WaitForSingleObject(app.process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    PressKey(VK_F4, VK_MENU);
    ASSERT_EQ(WaitForSingleObject(app.process.get(), 20000), WAIT_OBJECT_0) << "Alt+F4 did not close";
    DWORD exitCode = 1234;
    GetExitCodeProcess(app.process.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
}  // namespace quillon::e2e
