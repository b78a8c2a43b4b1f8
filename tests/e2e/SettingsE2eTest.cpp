// Quillon.exe keeps its settings and placement across a restart. Also holds the e2e programme's
// start state: before every test of this programme the settings folder holds a settings file
// of a later start with all defaults and no placement, profile or list file, so that no test
// inherits the look, size, lists or first-start behaviour another test (or an earlier run) left
// behind.

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "E2eSupport.h"
#include "settings/IniFile.h"
#include "ui/window/MainLayout.h"
#include "win32/util/WinString.h"

namespace quillon::e2e {
namespace {

std::wstring IniPath() { return UserDataFolder() + L"\\Quillon.ini"; }
std::wstring FormPosPath() { return UserDataFolder() + L"\\FormPos.vlmo"; }

// Deletes the files of the settings folder that match `pattern`.
void DeleteMatching(const std::wstring& pattern) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((UserDataFolder() + L"\\" + pattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        DeleteFileW((UserDataFolder() + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Writes the settings file of a later start (not the first) with all defaults; no placement,
// no profiles and no lists (the next start writes "Standard" with its defaults again).
void PrepareNeutralSettings() {
    SHCreateDirectoryExW(nullptr, UserDataFolder().c_str(), nullptr);
    DeleteFileW(FormPosPath().c_str());
    DeleteMatching(L"*.prof");
    DeleteMatching(L"*_???.vlmo");
    HANDLE file = CreateFileW(IniPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const char text[] = "[General]\r\nVadazoVovKey1=0\r\n";
    DWORD written = 0;
    WriteFile(file, text, sizeof text - 1, &written, nullptr);
    CloseHandle(file);
}

class NeutralSettingsBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { PrepareNeutralSettings(); }
};

const bool kListenerAdded = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new NeutralSettingsBeforeEachTest);  // gtest owns it
    return true;
}();

TIniFile ReadIni(const std::wstring& path) { return TIniFile(win32::ToUtf8(path)); }

struct App : RunningQuillon {
    RECT Bounds() const {
        RECT rc{};
        GetWindowRect(window, &rc);
        return rc;
    }
};

TEST(SettingsE2e, RestartKeepsTheLookAnOptionAndThePlacement) {
    {
        App q;
        ASSERT_NE(q.window, nullptr);
        q.Click(q.Layout().memoryDisplay);  // ClassicBlue -> Modern
        q.Click(q.Layout().btnSettings);    // the options tab
        const ui::TBounds page = q.Layout().pcSettingsPage;
        q.Click(ui::TBounds{page.Left + 16, page.Top + 226, 20, 22});  // cbOptionShowBalloon: on -> off
        q.Click(q.Layout().btnSettings);    // back to the home page, collapsed
        SetWindowPos(q.window, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Sleep(200);
        ASSERT_TRUE(q.Close());
    }
    {
        const TIniFile ini = ReadIni(IniPath());
        EXPECT_EQ(ini.ReadInteger("Settings", "GUIMode", -1), 2);
        EXPECT_EQ(ini.ReadInteger("Settings", "ShowBalloon", -1), 0);
        EXPECT_EQ(ini.ReadString("Hotkeys", "Optimize", ""), "Strg+Alt+O");
        EXPECT_EQ(ini.ReadInteger("Access", "Crash", -1), 1);
        EXPECT_EQ(ini.ReadInteger("General", "VadazoVovKey1", -1), 0);
        EXPECT_EQ(ini.ReadInteger("Messages", "99res", -1), 0);
        const TIniFile pos = ReadIni(FormPosPath());
        EXPECT_EQ(pos.ReadInteger("fmVidazoZ", "Left", -1), 123);
        EXPECT_EQ(pos.ReadInteger("fmVidazoZ", "Top", -1), 77);
        EXPECT_EQ(pos.ReadInteger("fmVidazoZ", "Maximized", -1), 0);
    }
    {
        App q;
        ASSERT_NE(q.window, nullptr);
        const RECT rc = q.Bounds();
        EXPECT_EQ(rc.left, 123);
        EXPECT_EQ(rc.top, 77);
        // The look came back as Modern: one more click on the memory display goes on to Classic.
        q.Click(q.Layout().memoryDisplay);
        ASSERT_TRUE(q.Close());
    }
    const TIniFile ini = ReadIni(IniPath());
    EXPECT_EQ(ini.ReadInteger("Settings", "GUIMode", -1), 0) << "Modern was loaded, the click moved on to Classic";
    EXPECT_EQ(ini.ReadInteger("Settings", "ShowBalloon", -1), 0) << "the unchecked option was loaded and saved again";
}

// A window closed maximised and started with "-hide" (start with Windows) comes back maximised
// from the tray, and the placement file keeps Maximized.
TEST(SettingsE2e, MaximisedWindowStartedHiddenComesBackMaximised) {
    {
        App q;
        ASSERT_NE(q.window, nullptr);
        q.Click(q.Layout().btnMaximize);
        ASSERT_TRUE(IsZoomed(q.window));
        ASSERT_TRUE(q.Close());
    }
    ASSERT_EQ(ReadIni(FormPosPath()).ReadInteger("fmVidazoZ", "Maximized", -1), 1);
    StartedProcess app = StartBeside(L"Quillon.exe", L"-hide");
    ASSERT_TRUE(app.process);
    HWND window = WaitForWindow(app.pid, L"Velmora Quillon Pro", 30000);
    ASSERT_NE(window, nullptr);
    Sleep(1500);  // the deferred work after the first showing sends it to the tray
    EXPECT_FALSE(IsWindowVisible(window));
    PostMessageW(window, WM_APP + 1, 0, WM_LBUTTONDBLCLK);  // the tray icon's double click
    for (int i = 0; i < 100 && !IsWindowVisible(window); ++i) Sleep(50);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(IsZoomed(window)) << "maximised, as it was closed";
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(app.process.get(), 20000), WAIT_OBJECT_0);
    EXPECT_EQ(ReadIni(FormPosPath()).ReadInteger("fmVidazoZ", "Maximized", -1), 1);
}

TEST(SettingsE2e, FirstStartOpensWideWithTheHotkeyOn) {
    DeleteFileW(IniPath().c_str());
    App q;
    ASSERT_NE(q.window, nullptr);
    const RECT rc = q.Bounds();
    EXPECT_EQ(rc.right - rc.left, q.S(2 * 510)) << "twice the minimum width";
    ASSERT_TRUE(q.Close());
    const TIniFile ini = ReadIni(IniPath());
    EXPECT_EQ(ini.ReadInteger("General", "VadazoVovKey1", -1), 0);
    EXPECT_EQ(ini.ReadInteger("Hotkey Status", "Optimize", -1), 1);
}

TEST(SettingsE2e, BrokenSettingsFileStillStartsAndIsReplaced) {
    HANDLE file = CreateFileW(IniPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const char junk[] = "\xFF\xFE[\0Se\0\0\0\x01\x02[General\r\nVadazoVovKey1=0\r\n[Settings]\r\nGUIMode=99999999999999\r\n";
    DWORD written = 0;
    WriteFile(file, junk, sizeof junk - 1, &written, nullptr);
    CloseHandle(file);
    App q;
    ASSERT_NE(q.window, nullptr);
    ASSERT_TRUE(q.Close());
    const TIniFile ini = ReadIni(IniPath());
    EXPECT_EQ(ini.ReadInteger("Settings", "GUIMode", -1), 1) << "unreadable look: the default look";
    EXPECT_EQ(ini.ReadInteger("Messages", "0", -1), 1);
}

}  // namespace
}  // namespace quillon::e2e
