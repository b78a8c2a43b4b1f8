#include "ui/load/PieLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quillon::ui {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Overlap(const TBounds& a, const TBounds& b) {
    return a.Left < b.Right() && b.Left < a.Right() && a.Top < b.Bottom() && b.Top < a.Bottom();
}

// `box` moved (not resized) into `area`; a box larger than the area keeps to its top-left.
TBounds ClampInto(TBounds box, const TBounds& area) {
    box.Left = std::max(area.Left, std::min(box.Left, area.Right() - box.Width));
    box.Top = std::max(area.Top, std::min(box.Top, area.Bottom() - box.Height));
    return box;
}

TBounds CentredBox(double x, double y, int w, int h) {
    return {static_cast<int>(std::lround(x - w / 2.0)), static_cast<int>(std::lround(y - h / 2.0)), w, h};
}

bool HitsAny(const TBounds& box, const std::vector<TBounds>& placed) {
    return std::any_of(placed.begin(), placed.end(), [&](const TBounds& o) { return Overlap(box, o); });
}

// An outside label that does not cover the ones placed before it: the wanted place, or the
// nearest free place straight above or below, inside the area.
TBounds FreePlace(const TBounds& wanted, const TBounds& area, const std::vector<TBounds>& placed) {
    TBounds best = ClampInto(wanted, area);
    if (!HitsAny(best, placed)) return best;
    int bestDistance = -1;
    for (const TBounds& o : placed) {
        for (const int top : {o.Bottom(), o.Top - wanted.Height}) {
            TBounds c = wanted;
            c.Top = top;
            c = ClampInto(c, area);
            if (HitsAny(c, placed)) continue;
            const int distance = std::abs(c.Top - wanted.Top) + std::abs(c.Left - wanted.Left);
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = c;
            }
        }
    }
    return best;  // no free place in an area this small: the clamped wanted place
}

}  // namespace

TPieLayout LayoutPie(const TBounds& area, const std::vector<TPieSlice>& slices) {
    TPieLayout l;
    const int d = std::max(0, std::min(area.Width, area.Height) - 2 * kPieMargin);
    l.Circle = {area.Left + (area.Width - d) / 2, area.Top + (area.Height - d) / 2, d, d};
    for (const TPieSlice& s : slices) l.Total += std::max(0.0, s.Value);
    if (l.Total <= 0 || d <= 0) return l;

    const double r = d / 2.0, cx = l.Circle.Left + r, cy = l.Circle.Top + r;
    std::vector<TBounds> outside;
    double angle = -90.0;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const double sweep = std::max(0.0, slices[i].Value) / l.Total * 360.0;
        const double mid = (angle + sweep / 2) * kPi / 180.0;
        angle += sweep;
        if (sweep < 1.0) continue;
        const double c = std::cos(mid), s = std::sin(mid);
        // Inside, the name needs about 52 pixels of the slice's width: a narrow slice moves its
        // label out towards the rim, and one too narrow for that gets it beside the pie.
        const double half = std::sin(std::min(sweep, 180.0) / 2 * kPi / 180.0);
        const double radius = std::max(0.58 * r, half > 0 ? 26.0 / half : r);
        if (sweep >= kPieInsideSweep && radius <= r - kPieInsideLabelHeight / 2.0 - 1) {
            const TBounds box = CentredBox(cx + radius * c, cy + radius * s, kPieInsideLabelWidth, kPieInsideLabelHeight);
            l.Labels.push_back({i, ClampInto(box, area), true});
            continue;
        }
        // Beside the pie: the box's nearest edge a few pixels off the rim, in the slice's direction.
        const double reach = r + 4 + std::abs(c) * kPieOutsideLabelWidth / 2.0 + std::abs(s) * kPieOutsideLabelHeight / 2.0;
        const TBounds wanted = CentredBox(cx + reach * c, cy + reach * s, kPieOutsideLabelWidth, kPieOutsideLabelHeight);
        const TBounds box = FreePlace(wanted, area, outside);
        outside.push_back(box);
        l.Labels.push_back({i, box, false});
    }
    return l;
}

}  // namespace quillon::ui
