// The guided tour through Quillon.exe: the first start shows the home tour, "Weiter >" walks it
// to the end, a page change closes the bubble and the tour of that page starts at its first
// step, Esc closes it, and a later start shows no tour.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "E2eSupport.h"
#include "Screenshot.h"
#include "ui/tour/Tour.h"
#include "win32/ui/TourBubble.h"
#include "win32/util/WinString.h"

namespace quillon::e2e {
namespace {

// The program's bubble, when it shows.
HWND ShownBubble(const RunningQuillon& q) {
    HWND found = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"QuillonTourBubble", nullptr); w;
         w = FindWindowExW(nullptr, w, L"QuillonTourBubble", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == q.app.pid && IsWindowVisible(w)) found = w;
    }
    return found;
}

std::string Header(HWND bubble) {
    wchar_t text[512]{};
    GetWindowTextW(bubble, text, 512);
    return win32::ToUtf8(text);
}

// Waits until the bubble shows `header`.
bool WaitForStep(const RunningQuillon& q, const std::string& header, DWORD timeoutMs = 8000) {
    return WaitFor([&] {
        HWND b = ShownBubble(q);
        return b && Header(b) == header;
    }, timeoutMs);
}

// The bubble's body (window pixels): the window also holds the arrow on one side. Points near
// the middle of each edge tell which side the body fills.
RECT BubbleBody(HWND bubble, const RunningQuillon& q) {
    RECT w{};
    GetWindowRect(bubble, &w);
    const int width = w.right - w.left, height = w.bottom - w.top;
    const int bw = q.S(win32::TourBubble::kWidth), bh = q.S(win32::TourBubble::kHeight);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    const bool shaped = GetWindowRgn(bubble, rgn) != ERROR;
    auto inside = [&](int x, int y) { return !shaped || PtInRegion(rgn, x, y); };
    RECT body{0, 0, bw, bh};
    if (width > bw && !(inside(q.S(6), q.S(40)) && inside(q.S(6), bh - q.S(40)))) OffsetRect(&body, width - bw, 0);
    if (height > bh && !(inside(q.S(40), q.S(6)) && inside(bw - q.S(40), q.S(6)))) OffsetRect(&body, 0, height - bh);
    DeleteObject(rgn);
    return body;
}

// A click on "Weiter >" at the bottom right of the bubble's white panel.
void ClickNext(const RunningQuillon& q) {
    HWND b = ShownBubble(q);
    ASSERT_NE(b, nullptr);
    const RECT body = BubbleBody(b, q);
    const LPARAM lp = MAKELPARAM(body.left + q.S(288), body.top + q.S(28 + 184 - 13));
    PostMessageW(b, WM_MOUSEMOVE, 0, lp);
    PostMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, lp);
    PostMessageW(b, WM_LBUTTONUP, 0, lp);
    Sleep(300);
}

ui::TTourLists ShippedTour() { return ui::LoadTourFile(win32::ToUtf8(ExeDir()) + "\\Tutor.ini"); }

TEST(TourE2e, FirstStartShowsTheHomeTourThatWalksToItsEndAndFollowsThePage) {
    const ui::TTourLists tour = ShippedTour();
    ASSERT_GE(tour.FHomeAssistent.size(), 3u) << "Tutor.ini beside the program";
    ASSERT_GE(tour.FSettingsOptionsAssistent.size(), 2u);
    ASSERT_GE(tour.FSettingsListsAssistent.size(), 1u);
    // An empty user data folder: the first start.
    FreshUserData();
    DeleteFileW((UserDataFolder() + L"\\Quillon.ini").c_str());
    {
        RunningQuillon q;
        ASSERT_NE(q.window, nullptr);
        ASSERT_TRUE(WaitForStep(q, tour.FHomeAssistent[0].aHeader, 15000)) << "the tour starts by itself";
        RECT client{};
        GetClientRect(q.window, &client);
        EXPECT_EQ(MulDiv(client.right, 96, static_cast<int>(q.dpi)), 1020) << "the first start opens the window expanded";
        EXPECT_TRUE(SaveScreenShot(L"tour_home_first_step"));

        // "Weiter >" through every step; after the last one the bubble closes.
        for (std::size_t i = 1; i < tour.FHomeAssistent.size(); ++i) {
            ClickNext(q);
            ASSERT_TRUE(WaitForStep(q, tour.FHomeAssistent[i].aHeader)) << "step " << i;
            if (tour.FHomeAssistent[i].aControl == "gridProcesses") EXPECT_TRUE(SaveScreenShot(L"tour_home_grid_step"));
        }
        ClickNext(q);
        EXPECT_TRUE(WaitFor([&] { return ShownBubble(q) == nullptr; })) << "the last step's Weiter closes the tour";

        // The tour button starts it again; the settings page mid-tour closes the bubble.
        q.Click(q.Layout().btnStartAssistent);
        ASSERT_TRUE(WaitForStep(q, tour.FHomeAssistent[0].aHeader));
        ClickNext(q);
        ASSERT_TRUE(WaitForStep(q, tour.FHomeAssistent[1].aHeader));
        q.Click(q.Layout().btnSettings);
        EXPECT_TRUE(WaitFor([&] { return ShownBubble(q) == nullptr; })) << "a page change closes the bubble";
        q.Click(q.Layout().btnStartAssistent);
        ASSERT_TRUE(WaitForStep(q, tour.FSettingsOptionsAssistent[0].aHeader)) << "the settings tour from its start";
        EXPECT_TRUE(SaveScreenShot(L"tour_settings_options"));
        ClickNext(q);
        EXPECT_TRUE(WaitForStep(q, tour.FSettingsOptionsAssistent[1].aHeader));

        // The tab "Behandlung von Anwendungen" has the lists tour.
        const ui::TBounds tabs = q.Layout().pcSettingsTabs;
        q.Click(ui::TBounds{tabs.Left + 120 + 40, tabs.Top, 40, tabs.Height});
        EXPECT_TRUE(WaitFor([&] { return ShownBubble(q) == nullptr; }));
        q.Click(q.Layout().btnStartAssistent);
        ASSERT_TRUE(WaitForStep(q, tour.FSettingsListsAssistent[0].aHeader));
        EXPECT_TRUE(SaveScreenShot(L"tour_settings_lists"));

        // Esc closes the bubble.
        PostMessageW(q.window, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_TRUE(WaitFor([&] { return ShownBubble(q) == nullptr; })) << "Esc closes the bubble";
        EXPECT_TRUE(q.Close());
    }
    // A later start shows no tour.
    RunningQuillon again;
    ASSERT_NE(again.window, nullptr);
    Sleep(3000);
    EXPECT_EQ(ShownBubble(again), nullptr);
}

}  // namespace
}  // namespace quillon::e2e
