// Quillon.exe: the settings controls take real input — the period's spin arrows and keys, the
// hotkey field, and the list grids that the only-protect option locks.

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "E2eSupport.h"
#include "Screenshot.h"
#include "engine/ListFile.h"
#include "engine/TreatmentLists.h"
#include "settings/IniFile.h"
#include "ui/window/MainLayout.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::e2e {
namespace {

constexpr int kIdSpin = 1002, kIdSpinArrows = 1003, kIdHotkey = 1004;  // child ids of the main window
constexpr const char* kLocked = "C:\\Apps\\locked.exe";



std::wstring TextOf(HWND hwnd) {
    wchar_t buffer[256] = {};  // WM_GETTEXT: GetWindowText does not ask a control of another process
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, nullptr);
    return buffer;
}

struct App : RunningQuillon {
    App() {
        if (window) WaitFor([this] { return IsWindowVisible(window) != FALSE; });
    }
    ui::TBounds Page() const { return Layout().pcSettingsPage; }
    // A point of the settings page, `dx`/`dy` design pixels from its top-left corner.
    ui::TBounds OnPage(int dx, int dy, int w, int h) const { return ui::TBounds{Page().Left + dx, Page().Top + dy, w, h}; }
    void ShowListsTab() const {
        const ui::TBounds tabs = Layout().pcSettingsTabs;
        Click(ui::TBounds{tabs.Left + 120 + 40, tabs.Top, 40, tabs.Height});
    }
    // The list grid of column 1 of the lists tab, top slot (super-boost): its first data row.
    ui::TBounds SuperBoostRow1() const {
        const ui::TBounds p = Page();
        const int colW = (p.Width - 48) / 2;
        const int left = p.Left + 16 + colW + 16, gridTop = p.Top + 44 + 22;
        return ui::TBounds{left + 1, gridTop + 1 + 22, colW - 2, 22};
    }
    void DoubleClick(const ui::TBounds& b) const {
        const LPARAM lp = MAKELPARAM(S(b.Left + 40), S(b.Top + b.Height / 2));
        PostMessageW(window, WM_MOUSEMOVE, 0, lp);
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, lp);
        PostMessageW(window, WM_LBUTTONUP, 0, lp);
        PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, lp);
        PostMessageW(window, WM_LBUTTONUP, 0, lp);
        Sleep(500);
    }
    // Pixels darker than the grid's light faces inside `b`: the text of a row.
    int Ink(const ui::TBounds& b) const {
        SetForegroundWindow(window);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Sleep(300);
        POINT origin{S(b.Left), S(b.Top)};
        ClientToScreen(window, &origin);
        const int w = S(b.Width), h = S(b.Height);
        HDC screen = GetDC(nullptr);
        win32::unique_hdc dc(CreateCompatibleDC(screen));
        win32::unique_hbitmap bmp(CreateCompatibleBitmap(screen, w, h));
        win32::SelectObjectGuard select(dc.get(), bmp.get());
        BitBlt(dc.get(), 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
        ReleaseDC(nullptr, screen);
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = GetPixel(dc.get(), x, y);
                n += GetRValue(c) < 0xB0 && GetGValue(c) < 0xB0;
            }
        return n;
    }
};

// A click on the upper or lower arrow of the spin edit.
void ClickArrow(HWND arrows, bool up) {
    RECT rc{};
    GetClientRect(arrows, &rc);
    const LPARAM at = MAKELPARAM(rc.right / 2, up ? rc.bottom / 4 : rc.bottom * 3 / 4);
    PostMessageW(arrows, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(arrows, WM_LBUTTONUP, 0, at);
    Sleep(300);
}

TEST(ControlsE2e, SpinArrowsChangeThePeriodAndItIsSavedAndLoaded) {
    RemoveProfileFiles("Standard");
    {
        App q;
        ASSERT_NE(q.window, nullptr);
        q.Click(q.Layout().btnSettings);                   // the options tab
        q.Click(q.OnPage(16, 14, 20, 22));                 // automatic optimisation on: the spin edit is enabled
        HWND edit = GetDlgItem(q.window, kIdSpin), arrows = GetDlgItem(q.window, kIdSpinArrows);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(arrows, nullptr);
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(arrows) != FALSE; }));
        EXPECT_EQ(TextOf(edit), L"60");
        for (int i = 0; i < 3; ++i) ClickArrow(arrows, true);
        EXPECT_EQ(TextOf(edit), L"63");
        ClickArrow(arrows, false);
        EXPECT_EQ(TextOf(edit), L"62");
        PostMessageW(edit, WM_KEYDOWN, VK_UP, 1);  // the arrow keys in the field step as well
        PostMessageW(edit, WM_KEYUP, VK_UP, 0xC0000001);
        EXPECT_TRUE(WaitFor([&] { return TextOf(edit) == L"63"; }));
        EXPECT_TRUE(SaveWindowShot(q.window, L"settings_options_spin"));
        ASSERT_TRUE(q.Close());
    }
    const TIniFile standard(UserDataFolderUtf8() + "Standard.prof");
    EXPECT_EQ(standard.ReadInteger("Settings", "OptimizationAfterSeconds", -1), 63);
    {
        App q;
        ASSERT_NE(q.window, nullptr);
        EXPECT_EQ(GetDlgItem(q.window, kIdSpin), nullptr) << "the field is made when its page first shows";
        q.Click(q.Layout().btnSettings);
        HWND edit = GetDlgItem(q.window, kIdSpin);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(TextOf(edit), L"63") << "the period came back with the profile";
        ASSERT_TRUE(q.Close());
    }
    RemoveProfileFiles("Standard");
}

TEST(ControlsE2e, LockedListKeepsItsEntryOnDoubleClick) {
    RemoveProfileFiles("Standard");
    {
        TIniFile prof(UserDataFolderUtf8() + "Standard.prof");
        prof.WriteInteger("Settings", "Expert", 2);
        ASSERT_TRUE(prof.UpdateFile());
        ui::TStringGrid grid("gridSuperBoost", 2, 2);
        InitListGrid(grid);
        grid.SetRowCount(2);
        grid.SetCell(0, 1, "1");
        grid.SetCell(1, 1, kLocked);
        ASSERT_TRUE(SaveListGrid(UserDataFolderUtf8() + "Standard_sub.vlmo", grid));
    }
    {
        App q;
        ASSERT_NE(q.window, nullptr);
        q.Click(q.Layout().btnSettings);
        q.ShowListsTab();
        const ui::TBounds row = q.SuperBoostRow1();
        ASSERT_GT(q.Ink(row), 20) << "the entry is shown";
        q.Click(q.OnPage(16, 12, 20, 22));  // "Nur Schützen & Beschleunigen berücksichtigen": on
        q.DoubleClick(row);
        EXPECT_GT(q.Ink(row), 20) << "the locked list keeps its entry";
        EXPECT_TRUE(SaveWindowShot(q.window, L"settings_lists_locked"));
        ASSERT_TRUE(q.Close());
    }
    {
        ui::TStringGrid grid("gridSuperBoost", 2, 1);
        std::string error;
        ASSERT_TRUE(LoadListGrid(UserDataFolderUtf8() + "Standard_sub.vlmo", grid, error)) << error;
        EXPECT_EQ(grid.Cell(1, 1), kLocked);
        EXPECT_EQ(TIniFile(UserDataFolderUtf8() + "Standard.prof").ReadInteger("Settings", "BoostOnly", -1), 1);
    }
    {
        // The lock off again (loaded with the profile, cleared by a click): the same double-click deletes.
        App q;
        ASSERT_NE(q.window, nullptr);
        q.Click(q.Layout().btnSettings);
        q.ShowListsTab();
        const ui::TBounds row = q.SuperBoostRow1();
        q.DoubleClick(row);
        EXPECT_GT(q.Ink(row), 20) << "still locked after the restart";
        q.Click(q.OnPage(16, 12, 20, 22));  // off
        q.DoubleClick(row);
        EXPECT_EQ(q.Ink(row), 0) << "unlocked: the double-click deletes the entry";
        ASSERT_TRUE(q.Close());
    }
    RemoveProfileFiles("Standard");
}

TEST(ControlsE2e, EnteringTheHotkeyFieldSwitchesTheHotkeyOffAndALongCombinationShowsInFull) {
    RemoveProfileFiles("Standard");
    {
        TIniFile ini(UserDataFolderUtf8() + "Quillon.ini");
        ini.WriteInteger("Hotkey Status", "Optimize", 1);  // on at start: the combination is registered
        ini.WriteString("Hotkeys", "Optimize", "Umsch+Strg+Alt+K");  // the longest form of a combination
        ASSERT_TRUE(ini.UpdateFile());
    }
    {
        App q;
        ASSERT_NE(q.window, nullptr);
        q.Click(q.Layout().btnSettings);
        HWND field = GetDlgItem(q.window, kIdHotkey);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(field) != FALSE; }));
        // cbHotkeyOptimize's box (16 pixels, 2 below its row) is filled while ticked.
        const auto boxTicked = [&] {
            SetForegroundWindow(q.window);
            RedrawWindow(q.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            Sleep(200);
            const ui::TBounds box = q.OnPage(16 + 2, 190 + 2 + 2, 4, 4);  // a corner of the box, beside the tick
            return (AverageColor(q.window, RECT{q.S(box.Left), q.S(box.Top), q.S(box.Right()), q.S(box.Bottom())}) >> 16) < 0x80;
        };
        ASSERT_TRUE(boxTicked()) << "the hotkey was registered at start";
        // A click into the field: it takes the focus and is entered.
        PostMessageW(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(field, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        Sleep(300);
        EXPECT_FALSE(boxTicked()) << "entering the field unticks the box";
        // (Keys posted to the field are not taken under Wine: the combination comes from the
        // settings file; the Windows tests measure the field against its text.)
        EXPECT_TRUE(SaveWindowShot(q.window, L"settings_options_hotkey"));
        // The whole field lies inside the settings page.
        RECT field96{};
        GetWindowRect(field, &field96);
        MapWindowPoints(nullptr, q.window, reinterpret_cast<POINT*>(&field96), 2);
        EXPECT_LE(MulDiv(field96.right, 96, static_cast<int>(q.dpi)), q.Page().Right());
        ASSERT_TRUE(q.Close());
    }
    const TIniFile ini(UserDataFolderUtf8() + "Quillon.ini");
    EXPECT_EQ(ini.ReadInteger("Hotkey Status", "Optimize", -1), 0) << "entering the field switched the hotkey off";
    EXPECT_EQ(ini.ReadString("Hotkeys", "Optimize", ""), "Umsch+Strg+Alt+K") << "the combination stays";
    RemoveProfileFiles("Standard");
}

}  // namespace
}  // namespace quillon::e2e
