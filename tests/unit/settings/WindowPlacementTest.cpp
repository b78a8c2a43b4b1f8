/*
 * Checks where a window reopens from the rectangle and maximised flag stored in an ini file.
 * FromFile writes text to a temporary file, reads it through TIniFile and passes it to
 * LoadPlacement together with a described desktop, so no real window or monitor is involved. The
 * table covers stored, missing, off-screen and malformed values, and the last test sends
 * SavePlacement's output through the disk and back. Section serves both as input for loading and
 * as the exact bytes expected from saving.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "settings/WindowPlacement.h"
#include "util/FileIO.h"

namespace quillon {
namespace {

// Two monitors side by side: 1920x1080 primary, 1280x1024 to its right (taskbar 40 px at the
// bottom of each), so the desktop box has a gap below the smaller one.
const TMonitorArea kPrimary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
const TMonitorArea kSecond{{1920, 0, 3200, 1024}, {1920, 0, 3200, 984}};

TPlacementInput TwoMonitors() {
    TPlacementInput in;
    // This size is the fallback whenever the stored one is missing or unusable: 1215 - 705 = 510
    // wide and 840 - 240 = 600 high.
    in.Current = {705, 240, 1215, 840};  // centred at 510 x 600
    in.VirtualScreen = {0, 0, 3200, 1080};
    in.Monitors = {kPrimary, kSecond};
    return in;
}

TPlacementResult FromFile(const std::string& content, const TPlacementInput& in) {
    const auto path = std::filesystem::temp_directory_path() / "quillon_formpos_test.vlmo";
    // The stream is a temporary that is destroyed at the end of this statement, so the content is
    // flushed and closed before TIniFile opens the path.
    std::ofstream(path, std::ios::binary) << content;
    TIniFile file(path.string());
    // LoadPlacement runs after the file is gone, so the values must come from what TIniFile took
    // in when it was constructed.
    std::filesystem::remove(path);
    return LoadPlacement(file, in);
}

// Key order and CR LF line ends matter here, because SavedValuesReadBack compares the saved file
// with this text byte for byte.
std::string Section(int l, int t, int r, int b, int maximized) {
    return "[fmVidazoZ]\r\nLeft=" + std::to_string(l) + "\r\nTop=" + std::to_string(t) + "\r\nRight=" +
           std::to_string(r) + "\r\nBottom=" + std::to_string(b) + "\r\nMaximized=" + std::to_string(maximized) +
           "\r\n";
}

TEST(WindowPlacement, WhereTheWindowReopens) {
    struct Case {
        const char* name;
        std::string file;
        bool found, maximize;
        TScreenRect normal, shown;
    };
    // Shifting keeps the size: 3000..3600 is 600 wide, and the desktop ends at 3200, so it becomes
    // 2600..3200. In the gap case the window is 90 high and the second work area ends at 984, so
    // its top becomes 894. For the huge numbers Left equals Right, so the current 510 x 600
    // applies: 3200 - 510 = 2690. There Bottom minus Top is 4294967294, which does not fit in 32
    // bits. A maximised window shows the full bounds of its monitor, while the normal rectangle
    // stays as stored.
    const Case cases[] = {
        {"no file: centred as created", "", false, false, {705, 240, 1215, 840}, {705, 240, 1215, 840}},
        {"stored on the primary", Section(100, 50, 900, 750, 0), true, false, {100, 50, 900, 750}, {100, 50, 900, 750}},
        {"stored on the second monitor", Section(2000, 100, 2600, 800, 0), true, false, {2000, 100, 2600, 800},
         {2000, 100, 2600, 800}},
        {"beyond the right edge: shifted left to end there", Section(3000, 100, 3600, 700, 0), true, false,
         {2600, 100, 3200, 700}, {2600, 100, 3200, 700}},
        {"monitor taken away on the left: shifted right", Section(-1500, 100, -900, 700, 0), true, false,
         {0, 100, 600, 700}, {0, 100, 600, 700}},
        {"above the desktop", Section(100, -500, 700, 100, 0), true, false, {100, 0, 700, 600}, {100, 0, 700, 600}},
        {"in the gap below the smaller monitor: onto its work area", Section(2500, 990, 3100, 1080, 0), true, false,
         {2500, 894, 3100, 984}, {2500, 894, 3100, 984}},
        {"maximised on the second monitor", Section(2000, 100, 2600, 800, 1), true, true, {2000, 100, 2600, 800},
         kSecond.Bounds},
        {"maximised, centre on the primary", Section(100, 50, 900, 750, 1), true, true, {100, 50, 900, 750},
         kPrimary.Bounds},
        {"only Left and Top: keeps the size", "[fmVidazoZ]\r\nLeft=300\r\nTop=200\r\n", true, false,
         {300, 200, 810, 800}, {300, 200, 810, 800}},
        {"Left 4095 counts as missing", Section(4095, 50, 4095, 750, 0), false, false, {705, 240, 1215, 840},
         {705, 240, 1215, 840}},
        {"size that is no size keeps the current size", Section(100, 100, 50, 60, 0), true, false,
         {100, 100, 610, 700}, {100, 100, 610, 700}},
        {"numbers far off every screen", Section(2147483647, -2147483647, 2147483647, 2147483647, 0), true, false,
         {2690, 0, 3200, 600}, {2690, 0, 3200, 600}},
        {"garbage values read as missing", "[fmVidazoZ]\r\nLeft=links\r\nTop=\r\nRight=x\r\nMaximized=ja\r\n", false,
         false, {705, 240, 1215, 840}, {705, 240, 1215, 840}},
    };
    for (const Case& c : cases) {
        const TPlacementResult r = FromFile(c.file, TwoMonitors());
        EXPECT_EQ(r.Found, c.found) << c.name;
        EXPECT_EQ(r.Maximize, c.maximize) << c.name;
        EXPECT_EQ(r.NormalBounds, c.normal) << c.name << ": " << r.NormalBounds.Left << "," << r.NormalBounds.Top
                                            << "," << r.NormalBounds.Right << "," << r.NormalBounds.Bottom;
        EXPECT_EQ(r.Bounds, c.shown) << c.name;
    }
}

TEST(WindowPlacement, MaximisedNowIsTheDefaultOfMaximized) {
    TPlacementInput in = TwoMonitors();
    in.MaximizedNow = true;
    // The section has no Maximized key, so the window's present state decides.
    EXPECT_TRUE(FromFile("[fmVidazoZ]\r\nLeft=10\r\n", in).Maximize);
}

TEST(WindowPlacement, SavedValuesReadBack) {
    const auto path = (std::filesystem::temp_directory_path() / "quillon_formpos_save.vlmo").string();
    // A file left by an earlier run could add keys of its own and spoil the byte comparison below.
    std::filesystem::remove(path);
    {
        TIniFile file(path);
        SavePlacement(file, {2000, 100, 2600, 800}, true);
        ASSERT_TRUE(file.UpdateFile());
    }
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes, 1 << 20));
    EXPECT_EQ(bytes, Section(2000, 100, 2600, 800, 1));
    // A fresh TIniFile reads the path again, so the values checked have really been through the
    // disk.
    const TPlacementResult r = LoadPlacement(TIniFile(path), TwoMonitors());
    EXPECT_EQ(r.NormalBounds, (TScreenRect{2000, 100, 2600, 800}));
    EXPECT_TRUE(r.Maximize);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace quillon
