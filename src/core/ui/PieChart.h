#pragma once
// Model of a pie chart with one series: slices with label, value and colour, drawn clockwise
// from 12 o'clock in their order. UI thread only.

#include <string>
#include <vector>

#include "ui/Color.h"
#include "ui/Geometry.h"

namespace quillon::ui {

struct TPieSlice {
    std::string Label;
    double Value = 0.0;
    TColor Color = 0;
};

struct TPieChart {
    std::string Name;
    TBounds Bounds;
    std::vector<TPieSlice> Slices;  // Series1
    bool Visible = true;

    void Clear() { Slices.clear(); }
    void Add(std::string label, double value, TColor color) { Slices.push_back({std::move(label), value, color}); }
};

}  // namespace quillon::ui
