#include <gtest/gtest.h>

#include "ui/modes/WindowWidth.h"
#include "ui/window/MainLayout.h"

namespace quillon::ui {
namespace {

// The grid takes the width right of the fixed left part; dragging the window narrower until the
// grid is under 50 pixels wide snaps it shut.
TEST(MainLayout, GridWidthDrivesTheSnapToCollapsed) {
    struct Case {
        int width;
        bool snaps;
    };
    for (const Case c : {Case{579, true}, Case{580, false}, Case{1020, false}}) {
        const TMainLayout l = ComputeMainLayout(c.width, 600);
        TResizeInput in;
        in.GridWidth = l.gridProcesses.Width;
        in.SizerWidth = l.shpSizer.Width;
        in.SearchBox = l.edtSearch;
        in.SearchFrame = l.Shape9;
        in.BadGuysTop = l.pnlBadGuys.Top;
        const TResizeActions a = MetroFormResizeRules(in);
        EXPECT_EQ(a.SnapCollapsed, c.snaps) << c.width;
        EXPECT_FALSE(a.GridWidth) << "the grid never outgrows its sizer";
        EXPECT_FALSE(a.SearchBoxWidth) << "the search box fits its frame";
    }
}

TEST(MainLayout, CollapsedShowsNoCardsAndKeepsTheTopConsumersAtTheBottom) {
    const TMainLayout collapsed = ComputeMainLayout(510, 600);
    EXPECT_FALSE(collapsed.cardsVisible);
    EXPECT_EQ(collapsed.pnlBadGuys.Bottom(), 600 - 6);
    EXPECT_EQ(collapsed.lblMostCPUNeeded.Bottom(), collapsed.pnlBadGuys.Bottom());
    // every title button stays inside the window
    EXPECT_GE(collapsed.btnExpandCollaps.Left, collapsed.caption.Right());
    // the active profile sits between the caption and the buttons, with room for "Aktiv: Standard"
    EXPECT_GE(collapsed.lblQuillonStatus.Left, collapsed.caption.Right());
    EXPECT_LE(collapsed.lblQuillonStatus.Right(), collapsed.btnExpandCollaps.Left);
    EXPECT_GE(collapsed.lblQuillonStatus.Width, 96);
    EXPECT_LE(collapsed.w7btnResetProfile.Right(), 510);
    EXPECT_TRUE(ComputeMainLayout(1020, 600).cardsVisible);
}

// The result ticker scrolls over its own strip: it covers no other control of the left panel at
// any window size (the host scales every edge with the same rounding, so no DPI can make two
// strips that are apart in design pixels overlap).
TEST(MainLayout, TickerCoversNoOtherControl) {
    const auto overlaps = [](const TBounds& a, const TBounds& b) {
        return a.Left < b.Right() && b.Left < a.Right() && a.Top < b.Bottom() && b.Top < a.Bottom();
    };
    for (const int w : {510, 700, 1020, 1920})
        for (const int h : {600, 800, 1200}) {
            const TMainLayout l = ComputeMainLayout(w, h);
            EXPECT_GE(l.ticker.Height, 16) << "room for one line of 9 pt text";
            const TBounds others[] = {l.memoryDisplay, l.lblModeOfOperation, l.tbRookieExpoeriencedExpert, l.freeRow,
                                      l.usedRow, l.allRow, l.amtOptimize, l.hlblOptimizationResult, l.bvlCPUCores,
                                      l.pnlBadGuys, l.pnlTitle};
            for (const TBounds& o : others) EXPECT_FALSE(overlaps(l.ticker, o)) << w << "x" << h << " at " << o.Top;
        }
}

}  // namespace
}  // namespace quillon::ui
