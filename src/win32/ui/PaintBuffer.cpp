/*
 * Keeps a memory DC with its bitmap selected for as long as it is large enough. Ensure must
 * succeed before dc() gives something to draw on; CopyTo does nothing without a DC.
 */
#include "win32/ui/PaintBuffer.h"

#include <algorithm>

namespace quillon::win32 {

PaintBuffer::~PaintBuffer() { Release(); }

void PaintBuffer::Release() {
    if (dc_ && old_) SelectObject(dc_.get(), old_);  // the bitmap is deleted only when no DC holds it
    old_ = nullptr;
    dc_.reset();
    bitmap_.reset();
    size_ = {0, 0};
}

bool PaintBuffer::Ensure(HDC reference, int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (dc_ && bitmap_ && width <= size_.cx && height <= size_.cy) return true;
    // Neither side ever shrinks: an 800 by 600 buffer asked for 500 by 700 becomes 800 by 700, so
    // alternating sizes soon stop causing new bitmaps.
    const SIZE want{std::max<LONG>(width, size_.cx), std::max<LONG>(height, size_.cy)};
    Release();
    unique_hbitmap bitmap(CreateCompatibleBitmap(reference, want.cx, want.cy));
    unique_hdc dc(CreateCompatibleDC(reference));
    if (!bitmap || !dc) return false;
    old_ = SelectObject(dc.get(), bitmap.get());
    dc_ = std::move(dc);
    bitmap_ = std::move(bitmap);
    size_ = want;
    return true;
}

void PaintBuffer::CopyTo(HDC target, const RECT& area) const {
    if (!dc_) return;
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, dc_.get(), area.left, area.top,
           SRCCOPY);
}

}  // namespace quillon::win32
