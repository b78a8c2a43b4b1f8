#include "settings/WindowPlacement.h"

#include <algorithm>
#include <climits>

namespace quillon {

namespace {

// The visible part below this on every monitor counts as off screen: too little to grab.
constexpr int kMinVisible = 32;  // pixels
constexpr int kFarOff = 1 << 20;  // pixels

long long OverlapArea(const TScreenRect& a, const TScreenRect& b, int& w, int& h) {
    w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
    if (w <= 0 || h <= 0) return 0;
    return static_cast<long long>(w) * h;
}

long long DistanceSquared(const TScreenRect& r, int x, int y) {
    const long long dx = x < r.Left ? r.Left - x : (x >= r.Right ? x - r.Right + 1 : 0);
    const long long dy = y < r.Top ? r.Top - y : (y >= r.Bottom ? y - r.Bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// The monitor that contains the point, else the nearest one.
const TMonitorArea& MonitorAt(const std::vector<TMonitorArea>& monitors, int x, int y) {
    const TMonitorArea* best = &monitors.front();
    long long bestDistance = LLONG_MAX;
    for (const TMonitorArea& m : monitors) {
        const long long d = DistanceSquared(m.Bounds, x, y);
        if (d < bestDistance) {
            bestDistance = d;
            best = &m;
        }
    }
    return *best;
}

// Shifts `r` (keeping its size) so that it lies inside `area` as far as it fits; a rectangle
// larger than the area keeps its left or top edge on the area's.
TScreenRect ShiftInto(TScreenRect r, const TScreenRect& area) {
    const int w = r.Width(), h = r.Height();
    if (r.Right > area.Right) r.Left = area.Right - w;
    if (r.Left < area.Left) r.Left = area.Left;
    if (r.Bottom > area.Bottom) r.Top = area.Bottom - h;
    if (r.Top < area.Top) r.Top = area.Top;
    return TScreenRect{r.Left, r.Top, r.Left + w, r.Top + h};
}

}  // namespace

TPlacementResult LoadPlacement(const TIniFile& file, const TPlacementInput& in) {
    TPlacementResult out;
    TScreenRect r = in.Current;
    // Coordinates far off any desktop are clamped first, so that no sum below overflows.
    const auto read = [&file](const char* key, int def) {
        return std::clamp(file.ReadInteger(kPlacementSection, key, def), -kFarOff, kFarOff);
    };
    const int left = read("Left", kPlacementAbsent);
    const int top = read("Top", r.Top);
    const int right = read("Right", kPlacementAbsent);
    const int bottom = read("Bottom", r.Bottom);
    out.Maximize = file.ReadBool(kPlacementSection, "Maximized", in.MaximizedNow);

    if (left != kPlacementAbsent) {
        out.Found = true;
        r = TScreenRect{left, top, left + in.Current.Width(), top + in.Current.Height()};
    }
    if (right != kPlacementAbsent) {
        out.Found = true;
        // A size that is no size (negative, or far larger than the desktop) keeps the current.
        const long long w = static_cast<long long>(right) - r.Left, h = static_cast<long long>(bottom) - r.Top;
        const long long maxW = 4LL * std::max(in.VirtualScreen.Width(), 1);
        const long long maxH = 4LL * std::max(in.VirtualScreen.Height(), 1);
        if (w > 0 && h > 0 && w <= maxW && h <= maxH) {
            r.Right = right;
            r.Bottom = bottom;
        }
    }

    // Keep the rectangle on the desktop.
    const TScreenRect& vs = in.VirtualScreen;
    const int w = r.Width(), h = r.Height();
    if (r.Right > vs.Right && !out.Maximize) r.Left = vs.Right - w;
    if (r.Left < vs.Left) r.Left = vs.Left;
    if (r.Bottom > vs.Bottom && !out.Maximize) r.Top = vs.Bottom - h;
    if (r.Top < vs.Top) r.Top = vs.Top;
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;

    // Inside the desktop's box but on no monitor (monitors of different sizes, or one that was
    // taken away): onto the work area of the nearest monitor.
    if (!in.Monitors.empty()) {
        bool visible = false;
        for (const TMonitorArea& m : in.Monitors) {
            int vw = 0, vh = 0;
            if (OverlapArea(r, m.WorkArea, vw, vh) > 0 && vw >= std::min(kMinVisible, w) && vh >= std::min(kMinVisible, h))
                visible = true;
        }
        if (!visible) {
            const TMonitorArea& m = MonitorAt(in.Monitors, r.Left + w / 2, r.Top + h / 2);
            r = ShiftInto(r, m.WorkArea);
        }
    }

    out.NormalBounds = r;
    out.Bounds = r;
    if (out.Maximize && !in.Monitors.empty())
        out.Bounds = MonitorAt(in.Monitors, r.Left + w / 2, r.Top + h / 2).Bounds;
    return out;
}

void SavePlacement(TIniFile& file, const TScreenRect& normalBounds, bool maximized) {
    file.WriteInteger(kPlacementSection, "Left", normalBounds.Left);
    file.WriteInteger(kPlacementSection, "Top", normalBounds.Top);
    file.WriteInteger(kPlacementSection, "Right", normalBounds.Right);
    file.WriteInteger(kPlacementSection, "Bottom", normalBounds.Bottom);
    file.WriteBool(kPlacementSection, "Maximized", maximized);
}

}  // namespace quillon
