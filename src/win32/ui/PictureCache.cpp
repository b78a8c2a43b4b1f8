/*
 * Packs small pictures into one bitmap and copies them out with BitBlt. Draw wraps an image list
 * picture in a Key and hands it to DrawKept, which looks the key up, and on a miss asks Place for
 * a spot, paints the picture there and records it. Place fills horizontal shelves and calls
 * MakeSheet when they are full, so a miss can move the pictures to a larger sheet or drop them.
 * Entries, shelves and sheet size describe the same bitmap and must change together.
 */
#include "win32/ui/PictureCache.h"

#include <algorithm>

namespace quillon::win32 {

PictureCache::~PictureCache() {
    if (dc_ && initial_) SelectObject(dc_.get(), initial_);  // the sheet is deleted only when no DC holds it
}

// Drops the bookkeeping and leaves the bitmap selected with its old pixels. Entries and shelves go
// together, otherwise an old entry would point at a place that is handed out again.
void PictureCache::Clear() {
    entries_.clear();
    shelves_.clear();
}

bool PictureCache::MakeSheet(HDC reference, SIZE size) {
    if (!dc_) dc_.reset(CreateCompatibleDC(reference));
    if (!dc_) return false;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB};
    void* bits = nullptr;
    unique_hbitmap sheet(CreateDIBSection(reference, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!sheet) return false;
    // The kept pictures move over to the larger sheet at the same places.
    unique_hdc from;
    if (sheet_ && (from = unique_hdc(CreateCompatibleDC(reference)))) {
        // A bitmap can be selected into one DC at a time, so the old sheet leaves dc_ before
        // `from` takes it.
        SelectObject(dc_.get(), initial_);
        const HGDIOBJ before = SelectObject(from.get(), sheet_.get());
        initial_ = SelectObject(dc_.get(), sheet.get());
        BitBlt(dc_.get(), 0, 0, sheetSize_.cx, sheetSize_.cy, from.get(), 0, 0, SRCCOPY);
        SelectObject(from.get(), before);
    } else {
        if (initial_) SelectObject(dc_.get(), initial_);
        initial_ = SelectObject(dc_.get(), sheet.get());
        Clear();
    }
    sheet_ = std::move(sheet);
    sheetSize_ = size;
    return true;
}

bool PictureCache::Place(HDC reference, int cx, int cy, POINT& at) {
    if (cx > kMaxSheet || cy > kMaxSheet) return false;
    const auto fit = [&]() {
        // A shelf takes pictures taller than half its height, so little is wasted: one of height
        // 16 accepts heights 9 to 16, and an 8 opens a new shelf.
        for (Shelf& s : shelves_)
            if (cy <= s.height && cy * 2 > s.height && sheetSize_.cx - s.used >= cx) {
                at = {s.used, s.top};
                s.used += cx;
                return true;
            }
        const int bottom = shelves_.empty() ? 0 : shelves_.back().top + shelves_.back().height;
        if (sheetSize_.cy - bottom < cy || sheetSize_.cx < cx) return false;
        shelves_.push_back(Shelf{bottom, cy, cx});
        at = {0, bottom};
        return true;
    };
    if (sheet_ && fit()) return true;
    // A larger sheet, step by step, or the largest one emptied.
    for (;;) {
        // Sizes run 256×128, 256×256, 512×256 and so on up to 1024×1024. After that the sheet is
        // emptied, and the picture then fits because its size was checked against kMaxSheet at the
        // top.
        SIZE size = sheet_ ? sheetSize_ : SIZE{256, 128};
        if (sheet_) {
            if (size.cx <= size.cy && size.cx < kMaxSheet) size.cx *= 2;
            else if (size.cy < kMaxSheet) size.cy *= 2;
            else if (size.cx < kMaxSheet) size.cx *= 2;
            else {
                Clear();
                return fit();
            }
        }
        if (!MakeSheet(reference, size)) return false;
        if (fit()) return true;
    }
}

bool PictureCache::Draw(HDC target, HIMAGELIST list, int index, int x, int y, COLORREF background) {
    int cx = 0, cy = 0;
    if (!list || index < 0 || index >= ImageList_GetImageCount(list) || !ImageList_GetIconSize(list, &cx, &cy))
        return false;
    return DrawKept(target, Key{list, index, 0, cx, cy, background}, x, y,
                    [&](HDC dc, int left, int top) { ImageList_Draw(list, index, dc, left, top, ILD_TRANSPARENT); }) ||
           ImageList_Draw(list, index, target, x, y, ILD_TRANSPARENT) != FALSE;  // not kept: drawn straight
}

bool PictureCache::DrawKept(HDC target, const Key& key, int x, int y, const Drawing& draw) {
    if (key.cx <= 0 || key.cy <= 0) return false;
    auto hit = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    if (hit == entries_.end()) {
        POINT at{};
        if (!Place(target, key.cx, key.cy, at)) return false;
        const RECT area{at.x, at.y, at.x + key.cx, at.y + key.cy};
        SetDCBrushColor(dc_.get(), key.background);
        FillRect(dc_.get(), &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        const int saved = SaveDC(dc_.get());
        IntersectClipRect(dc_.get(), area.left, area.top, area.right, area.bottom);  // no bleeding into neighbours
        draw(dc_.get(), at.x, at.y);
        RestoreDC(dc_.get(), saved);
        GdiFlush();
        // Recorded after Place, which may have cleared entries_; `hit` is taken anew because
        // push_back can move the vector.
        entries_.push_back(Entry{key, at});
        hit = entries_.end() - 1;
    }
    return BitBlt(target, x, y, key.cx, key.cy, dc_.get(), hit->at.x, hit->at.y, SRCCOPY) != FALSE;
}

}  // namespace quillon::win32
