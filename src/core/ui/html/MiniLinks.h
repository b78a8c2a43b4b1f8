#pragma once
// Link texts with one region each (a region is one or more rectangles: a link that wraps
// covers several lines). Hit-testing returns the first link whose region holds the point.

#include <string>
#include <vector>

#include "ui/html/HtmlCanvas.h"

namespace quillon::html {

class TMiniLinks {
public:
    struct TLink {
        std::string Link;
        std::vector<TRect> Region;
    };

    int Add(std::string link, const TRect& rect);
    int Add(std::string link, std::vector<TRect> region);
    // Adds a rectangle to the region of link `index`, joining it to the last rectangle when
    // that one is on the same line and touches it.
    void Extend(int index, const TRect& rect);
    int IndexOfLinkAt(int x, int y) const noexcept;
    int Count() const noexcept { return static_cast<int>(links_.size()); }
    const TLink& operator[](int index) const { return links_[static_cast<std::size_t>(index)]; }
    void Offset(int dx, int dy);
    void Clear() noexcept { links_.clear(); }

private:
    std::vector<TLink> links_;
};

}  // namespace quillon::html
