#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "E2eSupport.h"
#include "Screenshot.h"
#include "ui/window/MainLayout.h"

namespace quillon::e2e {
namespace {

// A click on "Jetzt optimieren...": the tile greys while the run is busy; once the result is
// shown (notes on the tile, text crossing the ticker) it is enabled and stays so while the
// ticker runs and after it has hidden.
TEST(OptimiseTileE2e, StaysEnabledOnceTheResultShows) {
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    HWND ticker = nullptr;  // made with the first result
    Sleep(6000);  // the first table refresh enables the tile
    SaveWindowShot(q.window, L"optimise_tile_before");
    const ui::TBounds tile = q.Layout().amtOptimize;
    const RECT spot{q.S(tile.Left + 4), q.S(tile.Top + 4), q.S(tile.Left + 10), q.S(tile.Top + 8)};
    // The tile's face: white (hot: pale blue) when enabled, #F2F2F2 when disabled.
    auto enabled = [&] { return (AverageColor(q.window, spot) & 0xFF) == 0xFF; };
    ASSERT_TRUE(enabled()) << "the tile is enabled after the first refresh";

    q.Click(tile);
    PostMessageW(q.window, WM_MOUSEMOVE, 0, MAKELPARAM(q.S(20), q.S(300)));  // away from the tile

    // Samples every 100 ms: the tile's state and the ticker's.
    struct Sample {
        ULONGLONG at;
        bool tile, ticker;
    };
    std::vector<Sample> samples;
    const ULONGLONG start = GetTickCount64();
    bool tickerSeen = false;
    ULONGLONG tickerGone = 0;
    while (GetTickCount64() - start < 60000) {
        if (!ticker) ticker = FindWindowExW(q.window, nullptr, L"QuillonTicker", nullptr);
        const bool t = ticker && IsWindowVisible(ticker);
        samples.push_back({GetTickCount64() - start, enabled(), t});
        tickerSeen = tickerSeen || t;
        if (tickerSeen && !t && !tickerGone) tickerGone = GetTickCount64();
        if (tickerGone && GetTickCount64() - tickerGone > 4000) break;
        Sleep(100);
    }
    ASSERT_TRUE(tickerSeen) << "the result did not reach the ticker";
    SaveWindowShot(q.window, L"optimise_tile_after");

    std::string trace;
    bool greyedBefore = false;
    std::size_t firstResult = samples.size();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!samples[i].tile && firstResult == samples.size()) greyedBefore = true;
        if (samples[i].ticker && firstResult == samples.size()) firstResult = i;
        trace += std::to_string(samples[i].at) + (samples[i].tile ? " on" : " off") + (samples[i].ticker ? "/T " : " ");
    }
    EXPECT_TRUE(greyedBefore) << "the tile greys while the run is busy: " << trace;
    // From shortly after the result appeared (one repaint) to the end: enabled throughout.
    int greyAfter = 0;
    for (std::size_t i = firstResult + 3; i < samples.size(); ++i) greyAfter += samples[i].tile ? 0 : 1;
    EXPECT_EQ(greyAfter, 0) << "samples greyed after the result showed: " << trace;
}

// The real mouse over the tile lights it; moved onto the panel beside the controls, or out of
// the window without a move on the way (the window hears only that it left), it goes out again.
TEST(OptimiseTileE2e, LightsUnderTheMouseAndGoesOutOffItAndOutsideTheWindow) {
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    const ui::TMainLayout layout = q.Layout();
    const ui::TBounds tile = layout.amtOptimize;
    const RECT spot{q.S(tile.Left + 4), q.S(tile.Top + 4), q.S(tile.Left + 10), q.S(tile.Top + 8)};
    // The face's red part: 0xFF white, 0xEA lit (pale blue), 0xF2 greyed.
    const auto red = [&] { return AverageColor(q.window, spot) >> 16; };
    ASSERT_TRUE(WaitFor([&] { return red() == 0xFF; }, 20000)) << "the tile is enabled after the first refresh";
    const auto moveTo = [&](const ui::TBounds& b) {
        POINT pt{q.S(b.Left + b.Width / 2), q.S(b.Top + b.Height / 2)};
        const LPARAM lp = MAKELPARAM(pt.x, pt.y);
        ClientToScreen(q.window, &pt);
        SetCursorPos(pt.x, pt.y);
        PostMessageW(q.window, WM_MOUSEMOVE, 0, lp);
    };

    moveTo(tile);
    EXPECT_TRUE(WaitFor([&] { return red() < 0xF0; }, 3000)) << "lit under the mouse";
    SaveWindowShot(q.window, L"optimise_tile_lit");
    // The status text row beside the memory picture: the panel itself, no control.
    POINT beside{q.S(layout.freeRow.Left + layout.freeRow.Width / 2), q.S(layout.freeRow.Top + layout.freeRow.Height / 2)};
    ClientToScreen(q.window, &beside);
    ASSERT_EQ(WindowFromPoint(beside), q.window);
    moveTo(layout.freeRow);
    EXPECT_TRUE(WaitFor([&] { return red() == 0xFF; }, 3000)) << "out off the tile";

    moveTo(tile);
    ASSERT_TRUE(WaitFor([&] { return red() < 0xF0; }, 3000));
    SetCursorPos(0, 0);  // the desktop: no move reaches the window
    EXPECT_TRUE(WaitFor([&] { return red() == 0xFF; }, 3000)) << "out once the mouse left the window";
}

}  // namespace
}  // namespace quillon::e2e
