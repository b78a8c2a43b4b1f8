#include <gtest/gtest.h>

#include "ui/grid/GridGeometry.h"

namespace quillon::ui {
namespace {

TEST(GridGeometry, ColumnsSkipHiddenAndStretchOne) {
    const std::vector<int> widths{44, 32, 99, 64, 64, 64, 64};
    const std::vector<bool> hidden{false, false, false, false, false, false, true};
    auto spans = LayoutColumns(widths, hidden, 5, 500);
    ASSERT_EQ(spans.size(), 6u);
    EXPECT_EQ(spans[5].Col, 5);
    EXPECT_EQ(spans[5].Left, 303);
    EXPECT_EQ(spans[5].Width, 500 - 303);  // fills the width exactly
    EXPECT_EQ(ColumnAt(spans, 0), 0);
    EXPECT_EQ(ColumnAt(spans, 302), 4);
    EXPECT_EQ(ColumnAt(spans, 499), 5);
    EXPECT_EQ(ColumnAt(spans, 500), -1);
    // Narrower than the fixed columns: the stretched one keeps its minimum.
    spans = LayoutColumns(widths, hidden, 5, 100);
    EXPECT_EQ(spans[5].Width, 20);
    EXPECT_EQ(ResizeEdgeAt(spans, 44, 5), 0);
    EXPECT_EQ(ResizeEdgeAt(spans, 60, 5), -1);
    EXPECT_EQ(ResizeEdgeAt(spans, 323, 5), -1);  // the right edge of the stretched column
}

TEST(GridGeometry, ColumnsFitTheirContentAndLeaveUserWidthsAlone) {
    // Columns: number, status, name, before, after, Info (stretched), pid (hidden).
    const std::vector<int> design{44, 32, 99, 64, 64, 64, 64};
    const std::vector<bool> hidden{false, false, false, false, false, false, true};
    const std::vector<bool> none(7, false);
    struct Case {
        const char* what;
        std::vector<int> wanted, current;
        std::vector<bool> user;
        int total;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"wide names and headers grow their columns",
         {30, 0, 160, 90, 80, 0, 0}, design, none, 800, {44, 32, 160, 90, 80, 64, 64}},
        {"never below the design width, never above the limit",
         {10, 0, 400, 50, 64, 0, 0}, design, none, 1200, {44, 32, 240, 64, 64, 64, 64}},
        {"a column the user sized keeps its width",
         {30, 0, 160, 90, 80, 0, 0}, {44, 32, 70, 64, 64, 64, 64}, {false, false, true, false, false, false, false},
         800, {44, 32, 70, 90, 80, 64, 64}},
        // 44+32+160+90+80 = 406 leaves Info 94 of 500: 26 are taken back from the 103 gained
        // (61, 26, 16 -> 15, 6, 4, and the pixel the rounding left from the first).
        {"a narrow grid keeps room for Info, taken from the gains",
         {30, 0, 160, 90, 80, 0, 0}, design, none, 500, {44, 32, 144, 84, 76, 64, 64}},
        {"narrower than the design widths: nothing below design",
         {30, 0, 160, 90, 80, 0, 0}, design, none, 200, {44, 32, 99, 64, 64, 64, 64}},
    };
    for (const Case& c : cases) {
        const std::vector<int> w = FitColumnWidths(c.wanted, c.current, design, c.user, hidden, 5, c.total, 120, 240);
        EXPECT_EQ(w, c.expected) << c.what;
        const auto spans = LayoutColumns(w, hidden, 5, c.total);
        if (c.total >= 500) EXPECT_GE(spans.back().Width, 120) << c.what;
    }
}

TEST(GridGeometry, ScrollingStaysInRange) {
    // 1 header + 100 data rows, 10 rows fit.
    EXPECT_EQ(MaxTopRow(101, 10), 91);
    EXPECT_EQ(ClampTopRow(95, 101, 10), 91);
    EXPECT_EQ(ClampTopRow(-3, 101, 10), 1);
    EXPECT_EQ(MaxTopRow(5, 10), 1);  // fewer rows than fit: no scrolling
    EXPECT_EQ(ClampTopRow(40, 101, 10), 40);
    // A refresh that shortens the grid pulls the top row back only as far as needed.
    EXPECT_EQ(ClampTopRow(40, 31, 10), 21);
    EXPECT_EQ(TopRowShowing(40, 45, 101, 10), 40);  // already in view: no jump
    EXPECT_EQ(TopRowShowing(40, 50, 101, 10), 41);
    EXPECT_EQ(TopRowShowing(40, 12, 101, 10), 12);
    EXPECT_EQ(RowAt(10, 40, 101, 32), 0);
    EXPECT_EQ(RowAt(32, 40, 101, 32), 40);
    EXPECT_EQ(RowAt(32 + 64, 40, 101, 32), 42);
    EXPECT_EQ(RowAt(32 * 5, 99, 101, 32), -1);  // below the last row
}

TEST(GridGeometry, KeysMoveTheSelectionWithinTheDataRows) {
    struct Case {
        TGridKey key;
        int row, expected;
    };
    const Case cases[] = {
        {TGridKey::Up, 1, 1},      {TGridKey::Up, 5, 4},           {TGridKey::Down, 100, 100},
        {TGridKey::Down, 5, 6},    {TGridKey::PageDown, 95, 100},  {TGridKey::PageUp, 5, 1},
        {TGridKey::PageDown, 1, 11}, {TGridKey::Home, 50, 1},      {TGridKey::End, 3, 100},
    };
    for (const Case& c : cases) EXPECT_EQ(RowAfterKey(c.key, c.row, 101, 10), c.expected) << c.row;
    EXPECT_EQ(RowAfterKey(TGridKey::Down, 1, 1, 10), 1);  // header only
}

}  // namespace
}  // namespace quillon::ui
