/*
 * Checks the user data folder and the settings file against the real system: the current user's
 * roaming folder, the temp folder and the private-profile functions. The folder tests call
 * Win32UserData directly and through InitPaths, and compare the result with a separate shell
 * lookup. The settings test writes with TIniFile, lets the system read and change the file, then
 * loads it into a second TIniFile. Tests working under the temp folder delete their tree before
 * and after, so leftovers of an aborted run don't count.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <string>

#include "settings/IniFile.h"
#include "settings/UserDataPath.h"
#include "util/FileIO.h"
#include "win32/settings/Win32UserData.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {
namespace {

// Asks the shell directly, as a second source to compare with. The path has no trailing backslash,
// so callers add one before a subfolder.
std::string AppDataByFolderPath() {
    wchar_t path[MAX_PATH] = {};
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    return ToUtf8(path);
}

// GetTempPathW ends its path with a backslash, so the name is appended without a separator.
std::string TempFolder(const char* name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return ToUtf8(temp) + name;
}

TEST(Win32UserData, RealFoldersOfThisUser) {
    Win32UserData platform;
    const std::string appData = platform.RoamingAppDataFolder();
    EXPECT_FALSE(appData.empty());
    EXPECT_EQ(appData, AppDataByFolderPath());
    EXPECT_TRUE(platform.FolderExists(appData));
    EXPECT_FALSE(platform.FolderExists(appData + "\\no such folder here"));
    // Tied to the name of the test program; renaming it also changes the ini file name expected
    // from InitPaths.
    EXPECT_TRUE(platform.ProgramFilePath().ends_with("\\quillon_win_tests.exe")) << platform.ProgramFilePath();
    EXPECT_EQ(platform.ProgramMajorVersion(), 1) << "a program file without version resource counts as version 1";

    SYSTEMTIME before{};
    GetLocalTime(&before);
    const TDateTime now = platform.LocalNow();
    EXPECT_EQ(now.Year, before.wYear);
    EXPECT_TRUE(TextToDateTime(DateTimeToText(now)).has_value());
}

TEST(Win32UserData, InitPathsFindsOrCreatesTheUserDataFolder) {
    Win32UserData platform;
    const std::string expected = AppDataByFolderPath() + "\\Velmora Quillon1\\";
    // Must be read before InitPaths, which creates the folder when it is missing.
    const bool existed = platform.FolderExists(expected);
    std::vector<std::string> errors;
    const TUserDataPaths paths = InitPaths(platform, [&](const std::string& e) { errors.push_back(e); });
    EXPECT_EQ(paths.FUserDataPath, expected);
    EXPECT_EQ(paths.FIniFileName, expected + "quillon_win_tests.ini");
    EXPECT_EQ(paths.FormPosFileName, expected + "FormPos.vlmo");
    EXPECT_TRUE(paths.FolderReady);
    EXPECT_TRUE(platform.FolderExists(expected));
    EXPECT_TRUE(errors.empty());
    // Only a folder this run created is removed. RemoveDirectoryW deletes empty folders only, so
    // one with content stays.
    if (!existed) RemoveDirectoryW(ToWide(expected).c_str());
}

TEST(Win32UserData, CreatesMissingParentsAndFailsBelowAFile) {
    Win32UserData platform;
    const std::string root = TempFolder("quillon_userdata_test");
    std::filesystem::remove_all(PathFromUtf8(root));
    // Four levels are missing here, from the root down to the last folder, and one call has to
    // create them all.
    EXPECT_TRUE(platform.CreateFolders(root + "\\a\\b\\Velmora Quillon1\\"));
    EXPECT_TRUE(platform.FolderExists(root + "\\a\\b\\Velmora Quillon1"));
    HANDLE file = CreateFileW(ToWide(root + "\\plain.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // A plain file holds the parent's name, so no folder can be made below it and the call reports
    // false.
    EXPECT_FALSE(platform.CreateFolders(root + "\\plain.txt\\sub\\"));
    std::filesystem::remove_all(PathFromUtf8(root));
}

// Our settings file and the system's private-profile functions understand each other.
TEST(SettingsFileOnWindows, SystemReadsWhatWeWriteAndWeReadWhatItWrites) {
    const std::string folder = TempFolder("quillon_ini_test");
    std::filesystem::remove_all(PathFromUtf8(folder));
    std::filesystem::create_directories(PathFromUtf8(folder));
    const std::string path = folder + "\\Quillon.ini";
    const std::wstring wpath = ToWide(path);
    {
        TIniFile ini(path);
        ini.WriteString("Access", "Last Used", "14.12.2024 08:30:00");
        ini.WriteString("Hotkeys", "Optimize", "Strg+Alt+O");
        ini.WriteBool("Hotkey Status", "Optimize", true);
        ASSERT_TRUE(ini.UpdateFile());
        ini.WriteInteger("Settings", "GUIMode", 2);
        ASSERT_TRUE(ini.UpdateFile()) << "the second write replaces the existing file";
    }
    wchar_t value[64] = {};
    GetPrivateProfileStringW(L"Access", L"Last Used", L"", value, 64, wpath.c_str());
    EXPECT_STREQ(value, L"14.12.2024 08:30:00");
    GetPrivateProfileStringW(L"hotkey status", L"optimize", L"", value, 64, wpath.c_str());
    EXPECT_STREQ(value, L"1");
    // The default 9 differs from the stored 2, so a key that isn't found can't pass.
    EXPECT_EQ(GetPrivateProfileIntW(L"Settings", L"GUIMode", 9, wpath.c_str()), 2u);

    // The system adds a key and a section with a non-ASCII value to our file.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Profile", L"LastProfile", L"Grüße", wpath.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"Settings", L"ShowBalloon", L"0", wpath.c_str()));
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, wpath.c_str());  // flush the system's cache
    // A new object loads the file from disk, so values written earlier must have survived the
    // system's rewriting.
    const TIniFile back(path);
    EXPECT_EQ(back.ReadString("Profile", "LastProfile", ""), "Grüße");
    EXPECT_FALSE(back.ReadBool("Settings", "ShowBalloon", true));
    EXPECT_EQ(back.ReadInteger("Settings", "GUIMode", 9), 2);
    EXPECT_EQ(back.ReadString("Access", "Last Used", ""), "14.12.2024 08:30:00");
    std::filesystem::remove_all(PathFromUtf8(folder));
}

}  // namespace
}  // namespace quillon::win32
