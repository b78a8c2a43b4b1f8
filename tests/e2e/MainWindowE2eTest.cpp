#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "Screenshot.h"
#include "ui/load/LoadDisplay.h"
#include "ui/modes/Looks.h"
#include "ui/window/MainLayout.h"

namespace quillon::e2e {
namespace {

constexpr UINT kTrayMessage = WM_APP + 1;  // the tray icon's callback message of the main window

struct RunningApp : RunningQuillon {
    RunningApp() {
        if (window) WaitFor([this] { return IsWindowVisible(window) != FALSE; });  // a slow start on a loaded machine
    }
    int ClientWidth96() const {
        RECT rc{};
        GetClientRect(window, &rc);
        return MulDiv(rc.right, 96, static_cast<int>(dpi));
    }
};

TEST(MainWindowE2e, PagesAndLooksRenderAndAreSavedAsScreenshots) {
    RunningApp q;
    ASSERT_NE(q.window, nullptr);
    Sleep(2500);  // the monitors deliver their first samples
    {
        // The load panel follows the machine without any input: a child that keeps a core busy
        // and takes memory shows in the core gauges and in the memory rows within seconds.
        const ui::TMainLayout l = q.Layout();
        const auto client = [&](const ui::TBounds& b) {
            return RECT{q.S(b.Left), q.S(b.Top), q.S(b.Right()), q.S(b.Bottom())};
        };
        // The gauges' place: one per processor and the total, laid out under the bevel.
        const ui::TBounds bevel = l.bvlCPUCores;
        const ui::TCoreGaugeLayout gauges = ui::LayoutCoreGauges(
            static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS)) + 1, bevel,
            {bevel.Left, bevel.Bottom(), 84, 22}, {bevel.Left + 94, bevel.Bottom(), 220, 22}, l.pnlBadGuys, ui::TLookState{});
        ASSERT_FALSE(gauges.Gauges.empty());
        const ui::TBounds first = gauges.Gauges.front().Bounds, last = gauges.Gauges.back().Bounds;
        const RECT cores = client({bevel.Left, first.Top, bevel.Width, last.Bottom() - first.Top});
        const RECT rows = client({l.freeRow.Left, l.freeRow.Top, l.freeRow.Width, l.allRow.Bottom() - l.freeRow.Top});
        const std::vector<unsigned> coresBefore = ClientPixels(q.window, cores);
        const std::vector<unsigned> rowsBefore = ClientPixels(q.window, rows);
        StartedProcess child = StartBeside(L"quillon_test_child.exe", L"--busy --alloc 300 --no-stdin --exit-after 20000");
        ASSERT_TRUE(child.process);
        EXPECT_TRUE(WaitFor([&] { return ClientPixels(q.window, cores) != coresBefore; }, 10000)) << "core gauges";
        EXPECT_TRUE(WaitFor([&] { return ClientPixels(q.window, rows) != rowsBefore; }, 10000)) << "memory rows";
        TerminateProcess(child.process.get(), 0);
    }
    // Three looks on the collapsed home page: each click on the memory display moves on.
    for (const wchar_t* look : {L"home_look_classicblue", L"home_look_modern", L"home_look_classic"}) {
        EXPECT_TRUE(SaveWindowShot(q.window, look));
        q.Click(q.Layout().memoryDisplay);
    }
    // back at the first look after three clicks: ClassicBlue draws used memory in navy #203653
    const ui::TBounds row = q.Layout().usedRow;
    const unsigned used = AverageColor(q.window, RECT{q.S(row.Left + 24), q.S(row.Top + 2), q.S(row.Left + 30), q.S(row.Top + 4)});
    EXPECT_EQ(used, 0x203653u);

    q.Click(q.Layout().btnExpandCollaps);
    EXPECT_EQ(q.ClientWidth96(), 1020) << "expanded at twice the minimum width";
    EXPECT_TRUE(SaveWindowShot(q.window, L"home_expanded"));

    q.Click(q.Layout().btnSettings);
    EXPECT_TRUE(SaveWindowShot(q.window, L"settings_options"));
    // The period's field, made when the page first shows, shows its value in sight.
    HWND period = GetDlgItem(q.window, 1002);
    ASSERT_NE(period, nullptr);
    const LRESULT first = SendMessageW(period, EM_POSFROMCHAR, 0, 0);
    RECT field{};
    GetClientRect(period, &field);
    EXPECT_GE(static_cast<short>(LOWORD(first)), 0) << "the value is scrolled out of the field";
    EXPECT_LT(static_cast<short>(LOWORD(first)), field.right);
    // The second tab, "Behandlung von Anwendungen".
    const ui::TBounds tabs = q.Layout().pcSettingsTabs;
    q.Click(ui::TBounds{tabs.Left + 120 + 40, tabs.Top, 40, tabs.Height});
    EXPECT_TRUE(SaveWindowShot(q.window, L"settings_lists"));
    // Drag the splitter under the protect-and-boost list 60 pixels down.
    {
        const ui::TBounds page = q.Layout().pcSettingsPage;
        const int x = q.S(page.Left + 40), y = q.S(page.Top + 44 + 180 + 4);
        PostMessageW(q.window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        PostMessageW(q.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(q.window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + q.S(60)));
        PostMessageW(q.window, WM_LBUTTONUP, 0, MAKELPARAM(x, y + q.S(60)));
        Sleep(400);
        EXPECT_TRUE(SaveWindowShot(q.window, L"settings_lists_splitter_moved"));
    }

    // With the settings shown the window cannot be made narrower than twice the minimum.
    RECT wr{};
    GetWindowRect(q.window, &wr);
    SetWindowPos(q.window, nullptr, 0, 0, q.S(700), wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER);
    Sleep(200);
    EXPECT_EQ(q.ClientWidth96(), 1020);

    // Closing the settings returns to the width before.
    q.Click(q.Layout().btnSettings);
    EXPECT_EQ(q.ClientWidth96(), 1020);
    q.Click(q.Layout().btnExpandCollaps);
    EXPECT_EQ(q.ClientWidth96(), 510);
}

TEST(MainWindowE2e, MinimiseGoesToTheTrayAndDoubleClickBringsItBackMaximised) {
    RunningApp q;
    ASSERT_NE(q.window, nullptr);
    q.Click(q.Layout().btnMaximize);
    ASSERT_TRUE(IsZoomed(q.window));
    q.Click(q.Layout().btnMinimize);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(q.window); })) << "minimised to the tray: hidden, no taskbar button";
    // The shell reports a double click on the icon.
    PostMessageW(q.window, kTrayMessage, 0, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(q.window) != FALSE; }));
    EXPECT_TRUE(IsZoomed(q.window)) << "a window maximised before comes back maximised";
    // The system's minimise command goes to the tray as well.
    SendMessageW(q.window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_FALSE(IsWindowVisible(q.window));
    EXPECT_FALSE(IsIconic(q.window));
    PostMessageW(q.window, kTrayMessage, 0, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(q.window) != FALSE; }));
}

TEST(MainWindowE2e, StartSwitchHideStartsInTheTray) {
    StartedProcess app = StartBeside(L"Quillon.exe", L"-hide");
    ASSERT_TRUE(app.process);
    Sleep(3000);
    HWND window = FindWindowW(L"TfmVidazoZ", L"Velmora Quillon Pro");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    PostMessageW(window, kTrayMessage, 0, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }));
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(app.process.get(), 20000), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace quillon::e2e

namespace quillon::e2e {
namespace {

// Control -> model -> handler -> model -> control, across the real program: ticking
// "Automatisch optimieren" runs its handler, which enables the period's spin edit.
TEST(MainWindowE2e, SettingsBindingRunsHandlersBothWays) {
    RunningApp q;
    ASSERT_NE(q.window, nullptr);
    q.Click(q.Layout().btnSettings);  // expands and shows the options tab
    HWND spin = GetDlgItem(q.window, 1002);  // the period's edit field
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(spin) != FALSE; }));  // the click is handled in turn
    EXPECT_FALSE(IsWindowEnabled(spin)) << "disabled while automatic optimisation is off";
    const ui::TBounds page = q.Layout().pcSettingsPage;
    q.Click(ui::TBounds{page.Left + 16, page.Top + 14, 20, 22});  // the check box
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(spin) != FALSE; }));
    // the user types a period; the program keeps the text it was given
    SendMessageW(spin, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"120"));
    wchar_t text[16] = {};
    SendMessageW(spin, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text));  // GetWindowText does not ask other processes
    EXPECT_STREQ(text, L"120");
    // leaving the settings page hides the field again
    q.Click(q.Layout().btnSettings);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(spin) == FALSE; }));
}

}  // namespace
}  // namespace quillon::e2e
