#pragma once
// Where the memory pie and its slice labels go inside the chart's area (pixels at 96 DPI).
// Every label stays inside the area: the chart repaints only its own area, so text beyond it
// would be cut on the first paint and left behind by the next ones.

#include <cstddef>
#include <vector>

#include "ui/Geometry.h"
#include "ui/PieChart.h"

namespace quillon::ui {

inline constexpr int kPieMargin = 18;           // between the area's edge and the circle
inline constexpr double kPieInsideSweep = 40.0;  // degrees; narrower slices are labelled outside
inline constexpr int kPieInsideLabelWidth = 90, kPieInsideLabelHeight = 30;   // name over percentage
inline constexpr int kPieOutsideLabelWidth = 92, kPieOutsideLabelHeight = 17;  // "name  NN %" on one line

struct TPieLabelPlace {
    std::size_t Slice = 0;  // index into the slices
    TBounds Box;            // inside: name in the upper half, percentage in the lower half
    bool Inside = true;     // on the slice; false: one line beside the pie, on a plate of its own
};

struct TPieLayout {
    TBounds Circle;
    double Total = 0;  // sum of the positive slice values; 0: an empty pie
    std::vector<TPieLabelPlace> Labels;
};

// Slices run clockwise from 12 o'clock; slices narrower than one degree get no label. Outside
// labels do not overlap one another.
TPieLayout LayoutPie(const TBounds& area, const std::vector<TPieSlice>& slices);

}  // namespace quillon::ui
