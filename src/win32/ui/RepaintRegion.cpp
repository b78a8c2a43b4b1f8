#include "win32/ui/RepaintRegion.h"

namespace quillon::win32 {

void RepaintRegion::Add(const RECT& area) {
    if (IsRectEmpty(&area)) return;
    if (++count_ == 1) {
        first_ = area;
        return;
    }
    if (whole_) return;
    if (!region_) region_.reset(CreateRectRgnIndirect(&first_));
    unique_hrgn part(CreateRectRgnIndirect(&area));
    if (!region_ || !part || CombineRgn(region_.get(), region_.get(), part.get(), RGN_OR) == ERROR) whole_ = true;
}

void RepaintRegion::Invalidate(HWND window) {
    if (count_ == 1)
        InvalidateRect(window, &first_, FALSE);
    else if (count_ > 1 && !whole_)
        InvalidateRgn(window, region_.get(), FALSE);
    else if (count_ > 1)
        InvalidateRect(window, nullptr, FALSE);
    region_.reset();
    count_ = 0;
    whole_ = false;
}

}  // namespace quillon::win32
