#pragma once
// The width rules of the borderless main window: collapsed at the minimum width, expanded at
// twice that, and the checks that run after every change of size. All values are pixels at
// 96 DPI.

#include <optional>

#include "ui/Geometry.h"

namespace quillon::ui {

enum class TWidthKind { Toggle = 0, Collapse = 1, Expand = 2 };

// The width SetWindowWidth gives the window (m = the minimum width).
int WidthForKind(TWidthKind kind, int currentWidth, int minWidth);

// MetroFormCanResize: while the settings are shown the window is at least twice the minimum wide.
int AllowedWidth(int requestedWidth, bool settingsDown, int minWidth);

struct TResizeInput {
    int GridWidth = 0;          // gridProcesses
    int SizerWidth = 0;         // shpSizer, the invisible limit of the grid
    TBounds SearchBox;          // edtSearch
    TBounds SearchFrame;        // Shape9
    std::optional<int> LastCoreBottom;  // FLastCore's bottom edge, when a core gauge exists
    int BadGuysTop = 0;         // pnlBadGuys
};

struct TResizeActions {
    bool SnapCollapsed = false;          // SetWindowWidth(1)
    std::optional<int> GridWidth;        // new width of the grid
    std::optional<int> SearchBoxWidth;   // new width of the search box
    int GrowClientHeight = 0;            // add this to the form's client height
};

// MetroFormResize, in its order: snap, clamp the grid, fit the search box, make room for the gauges.
TResizeActions MetroFormResizeRules(const TResizeInput& in);

}  // namespace quillon::ui
