// Quillon.exe keeps its settings and placement across a restart. Also holds the e2e programme's
// start state: before every test of this programme the settings folder holds a settings file
// of a later start with all defaults and no placement file, so that no test inherits the look,
// size or first-start behaviour another test (or an earlier run) left behind.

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

std::wstring SettingsFolder() {
    wchar_t appData[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
    return std::wstring(appData) + L"\\Velmora Quillon1";
}
std::wstring IniPath() { return SettingsFolder() + L"\\Quillon.ini"; }
std::wstring FormPosPath() { return SettingsFolder() + L"\\FormPos.vlmo"; }

// Writes the settings file of a later start (not the first) with all defaults.
void PrepareNeutralSettings() {
    SHCreateDirectoryExW(nullptr, SettingsFolder().c_str(), nullptr);
    DeleteFileW(FormPosPath().c_str());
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
