#pragma once
// Small pictures drawn once onto a solid background and then only copied.
//
// An image list's picture with an alpha channel or a mask is blended into the target on every
// draw, and so is every anti-aliased shape; on a display-compatible bitmap (the paint buffers)
// under Wine that means reading the target's pixels back for each one, and a grid row with its
// process icon and priority disc cost more than all its text. Where the background is a single
// colour the result depends only on the picture and that colour: it is kept and copied with one
// BitBlt. UI thread only.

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

    PictureCache() = default;
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // Draws picture `index` of `list` at (`x`, `y`) of `target` over `background` (the colour
    // the target has there), as ImageList_Draw with ILD_TRANSPARENT would. The target's clip
    // applies. False when nothing could be drawn (no such picture).
    bool Draw(HDC target, HIMAGELIST list, int index, int x, int y, COLORREF background);
    // Copies the picture `key` names to (`x`, `y`) of `target`; the first time it is made by
    // `draw`, given a DC whose bitmap of key.cx × key.cy is filled with key.background. False
    // when nothing could be drawn (no GDI resources left).
    bool DrawKept(HDC target, const Key& key, int x, int y, const std::function<void(HDC)>& draw);
    // Forgets every kept picture (the lists were remade: their handles may come again with
    // other pictures).
    void Clear();
    std::size_t Count() const { return entries_.size(); }
    std::size_t Pixels() const { return pixels_; }

    // At most this many pictures and pixels are kept (a dial is about 90 000 pixels); beyond
    // it the oldest go first.
    static constexpr std::size_t kMaxEntries = 256;
    static constexpr std::size_t kMaxPixels = 1u << 20;

private:
    struct Entry {
        Key key;
        unique_hbitmap bitmap;
    };
    unique_hdc dc_;  // holds an entry's bitmap only while it is made or copied
    std::vector<Entry> entries_;  // oldest first
    std::size_t pixels_ = 0;
};

}  // namespace quillon::win32
