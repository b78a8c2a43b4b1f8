/*
 * Keeps links in the order they were added and maps a point back to a link's index. Add returns
 * the index that Extend takes to grow that region, and Offset shifts every stored rectangle, so
 * later hit tests use the moved coordinates.
 */
#include "ui/html/MiniLinks.h"

#include <algorithm>

namespace quillon::html {

int TMiniLinks::Add(std::string link, const TRect& rect) {
    return Add(std::move(link), std::vector<TRect>{rect});
}

int TMiniLinks::Add(std::string link, std::vector<TRect> region) {
    links_.push_back({std::move(link), std::move(region)});
    return Count() - 1;
}

void TMiniLinks::Extend(int index, const TRect& rect) {
    if (index < 0 || index >= Count()) return;
    auto& region = links_[static_cast<std::size_t>(index)].Region;
    // Rectangles come line by line, so only the last one can be joined (keeps this O(1)).
    if (!region.empty()) {
        TRect& r = region.back();
        // Vertically the two must really overlap, while horizontally a shared edge is enough:
        // 0,0,10,12 and 10,0,20,12 become 0,0,20,12, but a piece starting at Top 12 gets its own
        // rectangle.
        const bool sameLine = r.Top < rect.Bottom && rect.Top < r.Bottom;
        if (sameLine && rect.Left <= r.Right && r.Left <= rect.Right) {
            r = {std::min(r.Left, rect.Left), std::min(r.Top, rect.Top), std::max(r.Right, rect.Right),
                 std::max(r.Bottom, rect.Bottom)};
            return;
        }
    }
    region.push_back(rect);
}

int TMiniLinks::IndexOfLinkAt(int x, int y) const noexcept {
    for (std::size_t i = 0; i < links_.size(); ++i)
        for (const TRect& r : links_[i].Region)
            if (r.Contains(x, y)) return static_cast<int>(i);
    return -1;
}

void TMiniLinks::Offset(int dx, int dy) {
    for (auto& l : links_)
        for (TRect& r : l.Region) r = r.Offset(dx, dy);
}

}  // namespace quillon::html
