#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "ui/window/MainLayout.h"
#include "Screenshot.h"

namespace quillon::e2e {
namespace {

HWND FindChild(HWND parent, const wchar_t* className) { return FindWindowExW(parent, nullptr, className, nullptr); }

// An optimisation started by the hotkey ends with its result crossing the ticker above the
// optimise button; the ticker hides again after its loops.
TEST(QuillonExe, OptimisationResultRunsThroughTheTicker) {
    StartedProcess app = StartBeside(L"Quillon.exe");
    ASSERT_TRUE(app.process);
    HWND window = WaitForWindow(app.pid, L"Velmora Quillon Pro", 30000);
    ASSERT_NE(window, nullptr);
    // The ticker's window is made with the first result; until then no ticker shows.
    HWND ticker = FindChild(window, L"QuillonTicker");
    EXPECT_TRUE(!ticker || !IsWindowVisible(ticker));

    // Wait for the first refresh (the engine then has rows), then press the optimise hotkey.
    Sleep(6000);
    ASSERT_TRUE(PostMessageW(window, WM_HOTKEY, 266, 0));

    bool shown = false;
    const ULONGLONG end = GetTickCount64() + 30000;
    while (!shown && GetTickCount64() < end) {
        if (!ticker) ticker = FindChild(window, L"QuillonTicker");
        shown = ticker && IsWindowVisible(ticker);
        if (!shown) Sleep(100);
    }
    if (!shown) SaveWindowShot(window, L"ticker-missing");
    EXPECT_TRUE(shown) << "the result did not reach the ticker";
    if (shown) {
        Sleep(1500);  // part of the text has scrolled in
        SaveWindowShot(window, L"home-ticker");
        RECT t{}, w{};
        GetWindowRect(ticker, &t);
        GetWindowRect(window, &w);
        EXPECT_GT(t.right - t.left, 100);
        EXPECT_GE(t.left, w.left);
        EXPECT_LE(t.right, w.right);
        // It covers neither the "Isgm." row above it nor the optimise button below it.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&t), 2);
        RECT client{};
        GetClientRect(window, &client);
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        const ui::TMainLayout l = ui::ComputeMainLayout(MulDiv(client.right, 96, dpi), MulDiv(client.bottom, 96, dpi));
        EXPECT_GE(t.top, MulDiv(l.allRow.Bottom(), dpi, 96));
        EXPECT_LE(t.bottom, MulDiv(l.amtOptimize.Top, dpi, 96));
    }

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(app.process.get(), 20000), WAIT_OBJECT_0);
    DWORD exitCode = 1234;
    GetExitCodeProcess(app.process.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
}  // namespace quillon::e2e
