#include <gtest/gtest.h>

#include "TestWindow.h"
#include "win32/ui/RepaintRegion.h"

using namespace quillon;

namespace {

struct Update {
    int kind = ERROR;  // NULLREGION, SIMPLEREGION, COMPLEXREGION
    win32::unique_hrgn region{CreateRectRgn(0, 0, 0, 0)};
    bool Has(int x, int y) const { return PtInRegion(region.get(), x, y) != FALSE; }
};

Update UpdateOf(HWND w) {
    Update u;
    u.kind = GetUpdateRgn(w, u.region.get(), FALSE);
    return u;
}

}  // namespace

TEST(RepaintRegion, AsksForExactlyTheAreasAddedAndStartsEmptyAgain) {
    uitest::TestWindow window;
    const HWND w = window.hwnd();
    ASSERT_NE(w, nullptr);
    ShowWindow(w, SW_SHOWNOACTIVATE);  // a hidden window keeps no update region
    UpdateWindow(w);
    ValidateRect(w, nullptr);

    win32::RepaintRegion areas;
    areas.Add(RECT{10, 10, 40, 30});
    areas.Add(RECT{100, 10, 130, 30});
    areas.Add(RECT{10, 200, 40, 220});
    areas.Add(RECT{50, 50, 50, 90});  // empty: left out
    EXPECT_FALSE(areas.Empty());
    EXPECT_EQ(UpdateOf(w).kind, NULLREGION) << "nothing is asked for before Invalidate";
    areas.Invalidate(w);
    EXPECT_TRUE(areas.Empty());
    {
        const Update u = UpdateOf(w);
        EXPECT_EQ(u.kind, COMPLEXREGION);
        EXPECT_TRUE(u.Has(10, 10));
        EXPECT_TRUE(u.Has(39, 29));
        EXPECT_TRUE(u.Has(129, 29));
        EXPECT_TRUE(u.Has(20, 210));
        EXPECT_FALSE(u.Has(40, 20)) << "right of the first area (the right edge is outside)";
        EXPECT_FALSE(u.Has(70, 20)) << "between the first two";
        EXPECT_FALSE(u.Has(20, 100)) << "between the first and the third";
        EXPECT_FALSE(u.Has(50, 60)) << "the empty area";
    }

    // Started empty again: a second Invalidate without areas asks for nothing.
    ValidateRect(w, nullptr);
    areas.Invalidate(w);
    EXPECT_EQ(UpdateOf(w).kind, NULLREGION);

    // A single area is asked for as it is.
    areas.Add(RECT{5, 6, 25, 16});
    areas.Invalidate(w);
    RECT r{};
    ASSERT_TRUE(GetUpdateRect(w, &r, FALSE));
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 25);
    EXPECT_EQ(r.bottom, 16);
}
