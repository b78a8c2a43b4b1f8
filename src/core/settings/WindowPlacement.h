#pragma once
// The main window's placement file "FormPos.vlmo": one section "fmVidazoZ" with Left, Top,
// Right (= Left + width), Bottom (= Top + height) in screen pixels and Maximized ("1"/"0").
// Loading keeps the window on the desktop and on a monitor; the geometry is pure, the Win32
// layer supplies the monitors and applies the result.

#include <optional>
#include <vector>

#include "settings/IniFile.h"

namespace quillon {

inline constexpr const char* kPlacementSection = "fmVidazoZ";
inline constexpr int kPlacementAbsent = 4095;  // what a missing Left or Right reads as

// A rectangle in screen pixels; Right and Bottom are exclusive.
struct TScreenRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TScreenRect&, const TScreenRect&) = default;
};

struct TMonitorArea {
    TScreenRect Bounds;
    TScreenRect WorkArea;
};

struct TPlacementInput {
    TScreenRect Current;           // the window's bounds now (centred at its design size)
    bool MaximizedNow = false;
    TScreenRect VirtualScreen;     // the bounding box of all monitors
    std::vector<TMonitorArea> Monitors;  // at least one
};

struct TPlacementResult {
    bool Found = false;        // the file held a position: the window takes NormalBounds
    bool Maximize = false;
    TScreenRect NormalBounds;  // where the window is when not maximised
    TScreenRect Bounds;        // where it shows: the monitor's bounds when maximised
};

// Reads the placement file's values (missing file or values: defaults) and computes where the
// window goes.
TPlacementResult LoadPlacement(const TIniFile& file, const TPlacementInput& in);

// Writes the window's normal bounds and its maximised state.
void SavePlacement(TIniFile& file, const TScreenRect& normalBounds, bool maximized);

}  // namespace quillon
