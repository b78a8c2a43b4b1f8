#include "win32/ui/PictureCache.h"

namespace quillon::win32 {

void PictureCache::Clear() {
    if (dc_ && initial_) SelectObject(dc_.get(), initial_);  // no bitmap is deleted while selected
    initial_ = nullptr;
    dc_.reset();
    entries_.clear();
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
    const Entry* hit = nullptr;
    for (const Entry& e : entries_)
        if (e.key == key) {
            hit = &e;
            break;
        }
    if (!hit && entries_.size() >= kMaxEntries) Clear();  // many lists or colours: start over
    if (!dc_) dc_.reset(CreateCompatibleDC(target));
    unique_hbitmap made;
    if (!hit) made.reset(CreateCompatibleBitmap(target, key.cx, key.cy));
    if (!dc_ || (!hit && !made)) return false;  // out of GDI resources: not drawn, as the paint buffers
    const HGDIOBJ before = SelectObject(dc_.get(), hit ? hit->bitmap.get() : made.get());
    if (!initial_) initial_ = before;
    if (!hit) {
        const RECT all{0, 0, key.cx, key.cy};
        SetDCBrushColor(dc_.get(), key.background);
        FillRect(dc_.get(), &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        draw(dc_.get());
        entries_.push_back(Entry{key, std::move(made)});
    }
    return BitBlt(target, x, y, key.cx, key.cy, dc_.get(), 0, 0, SRCCOPY) != FALSE;
}

}  // namespace quillon::win32
