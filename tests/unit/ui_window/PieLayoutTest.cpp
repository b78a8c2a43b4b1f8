#include <gtest/gtest.h>

#include <vector>

#include "ui/load/PieLayout.h"

namespace quillon::ui {
namespace {

bool Within(const TBounds& inner, const TBounds& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

bool Overlap(const TBounds& a, const TBounds& b) {
    return a.Left < b.Right() && b.Left < a.Right() && a.Top < b.Bottom() && b.Top < a.Bottom();
}

TEST(PieLayout, LabelsStayInTheAreaAndOutsideOnesDoNotOverlap) {
    const TBounds area{10, 76, 212, 212};  // the memory display of the home page
    const std::vector<std::vector<double>> cases = {
        {87, 13},          // a used slice next to 12 o'clock
        {95, 5},           // too narrow for its name: beside the pie
        {30, 20, 50},      // free / reserve / used, all inside
        {20, 3, 77},       // a thin overload slice
        {90, 4, 6},        // two thin slices side by side
        {1, 1, 1, 97},     // three thin slices at the top
        {4, 96},
    };
    for (const auto& values : cases) {
        std::vector<TPieSlice> slices;
        for (double v : values) slices.push_back({"+Reserve", v, 0xFF0000});
        const TPieLayout l = LayoutPie(area, slices);
        EXPECT_TRUE(Within(l.Circle, area));
        EXPECT_EQ(l.Labels.size(), values.size());
        std::vector<TBounds> outside;
        for (const TPieLabelPlace& p : l.Labels) {
            EXPECT_TRUE(Within(p.Box, area)) << values[p.Slice] << " at " << p.Box.Left << "," << p.Box.Top;
            if (p.Inside) {
                EXPECT_GE(values[p.Slice], 10.0) << "only a wide slice holds its label";
            } else {
                for (const TBounds& o : outside) EXPECT_FALSE(Overlap(p.Box, o)) << values[p.Slice];
                outside.push_back(p.Box);
            }
        }
    }
}

TEST(PieLayout, EmptyOrTinyPieHasNoLabels) {
    EXPECT_TRUE(LayoutPie({0, 0, 212, 212}, {}).Labels.empty());
    EXPECT_EQ(LayoutPie({0, 0, 212, 212}, {{"Frei", 0, 0}, {"Belegt", -3, 0}}).Total, 0.0);
    EXPECT_TRUE(LayoutPie({0, 0, 20, 20}, {{"Frei", 50, 0}, {"Belegt", 50, 0}}).Labels.empty());
}

}  // namespace
}  // namespace quillon::ui
