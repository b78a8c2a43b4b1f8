/*
 * Saves and reloads a real window's placement through an ini file in the temp directory. Each test
 * starts without that file and with the window at 40,30 sized 510x600, then either saves a
 * placement or writes the ini text by hand before loading. Loading moves the window itself when a
 * normal placement is found, while a maximised state is only reported in the result.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../ui_window/TestWindow.h"
#include "util/FileIO.h"
#include "win32/settings/Win32FormPlacement.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {
namespace {

class FormPlacementWin : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        path_ = ToUtf8(temp) + "quillon_FormPos.vlmo";
        // A file left by an aborted run would break the test without a file; remove() just returns
        // false when there is none.
        std::filesystem::remove(PathFromUtf8(path_));
        SetWindowPos(window_.hwnd(), nullptr, 40, 30, 510, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void TearDown() override { std::filesystem::remove(PathFromUtf8(path_)); }
    void Put(const std::string& text) { std::ofstream(PathFromUtf8(path_), std::ios::binary) << text; }
    RECT Bounds() const {
        RECT rc{};
        GetWindowRect(window_.hwnd(), &rc);
        return rc;
    }
    uitest::TestWindow window_;
    std::string path_;
};

TEST_F(FormPlacementWin, WithoutFileTheWindowStaysWhereItWas) {
    const TPlacementResult r = LoadFormPlacement(window_.hwnd(), path_);
    EXPECT_FALSE(r.Found);
    EXPECT_FALSE(r.Maximize);
    const RECT rc = Bounds();
    EXPECT_EQ(rc.left, 40);
    EXPECT_EQ(rc.top, 30);
}

TEST_F(FormPlacementWin, SavedPlacementReopensThere) {
    SetWindowPos(window_.hwnd(), nullptr, 120, 70, 530, 610, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(SaveFormPlacement(window_.hwnd(), path_, ToScreenRect(Bounds())));
    // Moves the window away, so the bounds checked below can only come from the load.
    SetWindowPos(window_.hwnd(), nullptr, 0, 0, 510, 600, SWP_NOZORDER | SWP_NOACTIVATE);

    const TPlacementResult r = LoadFormPlacement(window_.hwnd(), path_);
    EXPECT_TRUE(r.Found);
    EXPECT_FALSE(r.Maximize);
    const RECT rc = Bounds();
    EXPECT_EQ(rc.left, 120);
    EXPECT_EQ(rc.top, 70);
    EXPECT_EQ(rc.right - rc.left, 530);
    EXPECT_EQ(rc.bottom - rc.top, 610);
    const TIniFile file(path_);
    // The file holds edges, not sizes: 120 + 530 = 650 and 70 + 610 = 680.
    EXPECT_EQ(file.ReadInteger("fmVidazoZ", "Right", 0), 650);
    EXPECT_EQ(file.ReadInteger("fmVidazoZ", "Bottom", 0), 680);
    // The default is the opposite of the expected value, so a missing key fails here.
    EXPECT_FALSE(file.ReadBool("fmVidazoZ", "Maximized", true));
}

TEST_F(FormPlacementWin, PositionOnAMonitorThatIsGoneComesBackOntoTheScreen) {
    // The stored width is -4490 + 5000 = 510, which must survive the move back onto the screen.
    Put("[fmVidazoZ]\r\nLeft=-5000\r\nTop=9000\r\nRight=-4490\r\nBottom=9600\r\nMaximized=0\r\n");
    const TPlacementResult r = LoadFormPlacement(window_.hwnd(), path_);
    EXPECT_TRUE(r.Found);
    const RECT rc = Bounds();
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    POINT topLeft{rc.left + 10, rc.top + 10};
    EXPECT_NE(MonitorFromPoint(topLeft, MONITOR_DEFAULTTONULL), nullptr)
        << "at " << rc.left << "," << rc.top << " — the title bar must be on a monitor";
    EXPECT_EQ(rc.right - rc.left, 510);
}

TEST_F(FormPlacementWin, MaximisedStateIsStoredAndReported) {
    ShowWindow(window_.hwnd(), SW_SHOWMAXIMIZED);
    ASSERT_TRUE(IsZoomed(window_.hwnd()));
    // The normal bounds are passed in because GetWindowRect on a maximised window would give the
    // maximised ones.
    ASSERT_TRUE(SaveFormPlacement(window_.hwnd(), path_, TScreenRect{100, 50, 610, 650}));
    ShowWindow(window_.hwnd(), SW_RESTORE);
    const TPlacementResult r = LoadFormPlacement(window_.hwnd(), path_);
    EXPECT_TRUE(r.Maximize);
    EXPECT_EQ(r.NormalBounds, (TScreenRect{100, 50, 610, 650}));
    // 355,350 is the centre of the saved bounds: (100 + 610) / 2 and (50 + 650) / 2. Its monitor
    // is the one whose full rectangle, taskbar area included, Bounds must equal.
    HMONITOR monitor = MonitorFromPoint(POINT{355, 350}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi{sizeof(mi)};
    GetMonitorInfoW(monitor, &mi);
    EXPECT_EQ(r.Bounds, ToScreenRect(mi.rcMonitor));
}

}  // namespace
}  // namespace quillon::win32
