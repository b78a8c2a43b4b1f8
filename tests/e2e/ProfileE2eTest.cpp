// Quillon.exe: a profile chosen in the title bar's profile box is the one loaded at the next
// start, and its options and lists stay in its own files.

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "E2eSupport.h"
#include "engine/ListFile.h"
#include "engine/TreatmentLists.h"
#include "settings/IniFile.h"
#include "ui/window/MainLayout.h"
#include "util/FileIO.h"
#include "win32/util/WinString.h"

namespace quillon::e2e {
namespace {

constexpr const char* kGame = "C:\\Games\\game.exe";

struct Quillon : RunningQuillon {
    // The edit part of the profile box.
    HWND ProfileEdit() const {
        HWND combo = FindWindowExW(window, nullptr, L"ComboBox", nullptr);
        return combo ? FindWindowExW(combo, nullptr, L"Edit", nullptr) : nullptr;
    }
    void Type(HWND edit, const std::wstring& text) const {
        for (wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
        Sleep(400);
    }
};

std::wstring TextOf(HWND hwnd) {
    // WM_GETTEXT: GetWindowText does not ask a control of another process.
    wchar_t buffer[256] = {};
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, nullptr);
    return buffer;
}

TEST(ProfileE2e, ProfileChosenInTheBoxIsLoadedAgainAfterARestart) {
    RemoveProfileFiles("Gaming");
    RemoveProfileFiles("Standard");
    {
        TIniFile prof(UserDataFolderUtf8() + "Gaming.prof");
        prof.WriteInteger("Settings", "AutoOptimizeMemLimit", 55);
        prof.WriteInteger("Settings", "Expert", 1);
        ASSERT_TRUE(prof.UpdateFile());
        ui::TStringGrid grid("gridProtectAndBoost", 2, 2);
        InitListGrid(grid);
        grid.SetCell(0, 1, "1");
        grid.SetCell(1, 1, kGame);
        ASSERT_TRUE(SaveListGrid(UserDataFolderUtf8() + "Gaming_pab.vlmo", grid));
    }
    {
        Quillon q;
        ASSERT_NE(q.window, nullptr);
        HWND edit = q.ProfileEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(TextOf(edit), L"Standard");
        SetFocus(edit);
        PostMessageW(edit, EM_SETSEL, 0, -1);
        q.Type(edit, L"Gam ing\x00E4");  // the space and the umlaut are not taken
        EXPECT_EQ(TextOf(edit), L"Gaming");
        Sleep(2500);  // an existing profile's name lets the change button blink (hidden in between) for 2 s
        q.Click(q.Layout().w7btnChangeToProfile);
        ASSERT_TRUE(q.Close());
    }
    {
        const TIniFile ini(UserDataFolderUtf8() + "Quillon.ini");
        EXPECT_EQ(ini.ReadString("Profile", "LastProfile", ""), "Gaming");
        const TIniFile gaming(UserDataFolderUtf8() + "Gaming.prof");
        EXPECT_EQ(gaming.ReadInteger("Settings", "AutoOptimizeMemLimit", -1), 55);
        EXPECT_EQ(gaming.ReadInteger("Settings", "Expert", -1), 1);
        EXPECT_EQ(gaming.ReadInteger("Settings", "OptimizationAfterSeconds", -1), 60);
        ui::TStringGrid grid("g", 2, 1);
        std::string error;
        ASSERT_TRUE(LoadListGrid(UserDataFolderUtf8() + "Gaming_pab.vlmo", grid, error)) << error;
        EXPECT_EQ(grid.Cell(1, 1), kGame);
        const TIniFile standard(UserDataFolderUtf8() + "Standard.prof");
        EXPECT_EQ(standard.ReadInteger("Settings", "AutoOptimizeMemLimit", -1), 70) << "saved before the change";
    }
    {
        // Changed between the runs: the start must read the file, not keep the old values.
        TIniFile prof(UserDataFolderUtf8() + "Gaming.prof");
        prof.WriteInteger("Settings", "AutoOptimizeMemLimit", 60);
        ASSERT_TRUE(prof.UpdateFile());
    }
    {
        Quillon q;
        ASSERT_NE(q.window, nullptr);
        HWND edit = q.ProfileEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(TextOf(edit), L"Gaming") << "the last profile is selected at start";
        ASSERT_TRUE(q.Close());
    }
    const TIniFile ini(UserDataFolderUtf8() + "Quillon.ini");
    EXPECT_EQ(ini.ReadString("Profile", "LastProfile", ""), "Gaming");
    const TIniFile gaming(UserDataFolderUtf8() + "Gaming.prof");
    EXPECT_EQ(gaming.ReadInteger("Settings", "AutoOptimizeMemLimit", -1), 60) << "loaded at start, saved at close";
    RemoveProfileFiles("Gaming");
    RemoveProfileFiles("Standard");
}

}  // namespace
}  // namespace quillon::e2e
