#pragma once
// Small pictures drawn once onto a solid background and then only copied.
//
// An image list's picture with an alpha channel or a mask is blended into the target on every
// draw, and so is every anti-aliased shape; under Wine a process icon in a grid row cost more
// than all the row's text. Where the background is a single colour the result depends only on
// the picture and that colour: it is drawn once into a sheet (one 32-bit bitmap that stays
// selected in its DC: selecting a bitmap into a DC costs more under Wine than the copy) and
// copied from there with one BitBlt. UI thread only.

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

class PictureCache {
public:
    // What a kept picture is: where it comes from (a list, or a kind of drawing), which one of
    // them (and anything else that changes its pixels), its size in device pixels and the
    // colour it was drawn over.
    struct Key {
        const void* source = nullptr;
        std::int64_t id = 0;
        std::int64_t detail = 0;
        int cx = 0;
        int cy = 0;
        COLORREF background = 0;
        bool operator==(const Key&) const = default;
    };
    // Draws a picture with its top-left corner at (left, top) of the DC it is given.
    using Drawing = std::function<void(HDC dc, int left, int top)>;

    PictureCache() = default;
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // Draws picture `index` of `list` at (`x`, `y`) of `target` over `background` (the colour
    // the target has there), as ImageList_Draw with ILD_TRANSPARENT would (and with it, when the
    // picture cannot be kept). The target's clip applies. False when nothing was drawn (no such
    // picture).
    bool Draw(HDC target, HIMAGELIST list, int index, int x, int y, COLORREF background);
    // Copies the picture `key` names to (`x`, `y`) of `target`; the first time it is made by
    // `draw` over key.background. False when it could not be kept (too large, no GDI resources
    // left): nothing was drawn, the caller draws it itself.
    bool DrawKept(HDC target, const Key& key, int x, int y, const Drawing& draw);
    // Forgets every kept picture (the lists were remade: their handles may come again with
    // other pictures).
    void Clear();
    std::size_t Count() const { return entries_.size(); }
    SIZE SheetSize() const { return sheetSize_; }

    // The sheet starts small, grows by doubling up to this (4 MB) and is emptied when full.
    static constexpr int kMaxSheet = 1024;

private:
    struct Entry {
        Key key;
        POINT at;  // place in the sheet
    };
    struct Shelf {
        int top, height, used;
    };
    bool MakeSheet(HDC reference, SIZE size);
    // A free place of cx × cy in the sheet, growing or emptying it as needed.
    bool Place(HDC reference, int cx, int cy, POINT& at);

    unique_hdc dc_;
    unique_hbitmap sheet_;
    HGDIOBJ initial_ = nullptr;
    SIZE sheetSize_{0, 0};
    std::vector<Shelf> shelves_;
    std::vector<Entry> entries_;
};

}  // namespace quillon::win32
