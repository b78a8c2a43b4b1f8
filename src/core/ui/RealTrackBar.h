#pragma once
// Model of a track bar of real values (the limit sliders). Stepping and snapping are done by
// the control; the model keeps the position. UI thread only.

#include <string>

namespace quillon::ui {

struct TRealTrackBar {
    std::string Name;
    double Min = 0.0;
    double Max = 100.0;
    double Position = 0.0;
    double Step = 1.0;
    double SnapMargin = 0.0;
    std::string ValueFormat;    // printf-style, e.g. "%g %%"
    std::string ToolTipFormat;  // printf-style, e.g. "%.2f"
    std::string Hint;
    bool Visible = true;
    bool Enabled = true;
};

}  // namespace quillon::ui
