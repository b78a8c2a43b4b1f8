#include "win32/ui/PictureCache.h"

#include <algorithm>

namespace quillon::win32 {

void PictureCache::Clear() {
    entries_.clear();  // none is selected into the DC between draws
    pixels_ = 0;
}

bool PictureCache::Draw(HDC target, HIMAGELIST list, int index, int x, int y, COLORREF background) {
    int cx = 0, cy = 0;
    if (!list || index < 0 || index >= ImageList_GetImageCount(list) || !ImageList_GetIconSize(list, &cx, &cy))
        return false;
    return DrawKept(target, Key{list, index, 0, cx, cy, background}, x, y,
                    [&](HDC dc) { ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT); });
}

bool PictureCache::DrawKept(HDC target, const Key& key, int x, int y, const std::function<void(HDC)>& draw) {
    if (key.cx <= 0 || key.cy <= 0) return false;
    if (!dc_) dc_.reset(CreateCompatibleDC(target));
    if (!dc_) return false;  // out of GDI resources: not drawn, as with the paint buffers
    auto hit = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    if (hit == entries_.end()) {
        const std::size_t size = static_cast<std::size_t>(key.cx) * static_cast<std::size_t>(key.cy);
        if (size > kMaxPixels) return false;
        unique_hbitmap bitmap(CreateCompatibleBitmap(target, key.cx, key.cy));
        if (!bitmap) return false;
        std::size_t drop = 0;
        while (drop < entries_.size() && (entries_.size() - drop >= kMaxEntries || pixels_ + size > kMaxPixels)) {
            pixels_ -= static_cast<std::size_t>(entries_[drop].key.cx) * static_cast<std::size_t>(entries_[drop].key.cy);
            ++drop;
        }
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(drop));
        const HGDIOBJ before = SelectObject(dc_.get(), bitmap.get());
        const RECT all{0, 0, key.cx, key.cy};
        SetDCBrushColor(dc_.get(), key.background);
        FillRect(dc_.get(), &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        draw(dc_.get());
        SelectObject(dc_.get(), before);
        entries_.push_back(Entry{key, std::move(bitmap)});
        pixels_ += size;
        hit = entries_.end() - 1;
    }
    const HGDIOBJ before = SelectObject(dc_.get(), hit->bitmap.get());
    const bool copied = BitBlt(target, x, y, key.cx, key.cy, dc_.get(), 0, 0, SRCCOPY) != FALSE;
    SelectObject(dc_.get(), before);
    return copied;
}

}  // namespace quillon::win32
