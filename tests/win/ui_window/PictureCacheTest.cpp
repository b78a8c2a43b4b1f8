/*
 * Checks that pictures painted through a `PictureCache` match direct drawing pixel for pixel, and
 * that the cache stores, refuses and discards copies as expected. Each test paints on a small
 * memory canvas, reads the pixels back and compares them with a reference or a plain background.
 * Two tests go through `Draw` with an image list; the last uses `DrawKept` with a callback that
 * paints the picture when no copy exists. The cache lives through a whole test, so its count and
 * sheet size depend on the order of the draws before them.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <vector>

#include "win32/ui/DrawnIcons.h"
#include "win32/ui/PictureCache.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {
namespace {

// A 32-bit canvas of 64 x 16 pixels compatible with the screen, as the paint buffers are.
struct Canvas {
    unique_hdc dc;
    unique_hbitmap bitmap;
    HGDIOBJ old = nullptr;
    Canvas() {
        HDC screen = GetDC(nullptr);
        dc.reset(CreateCompatibleDC(screen));
        // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
        // compatible with that would have no colours.
        bitmap.reset(CreateCompatibleBitmap(screen, 64, 16));
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc.get(), bitmap.get());
    }
    // The old bitmap goes back before the members are destroyed: a bitmap still selected into a DC
    // cannot be deleted.
    ~Canvas() { SelectObject(dc.get(), old); }
    void Fill(COLORREF c) {
        const RECT all{0, 0, 64, 16};
        SetDCBrushColor(dc.get(), c);
        FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    }
    // Reads row by row, so two blocks compare position by position only when their widths are
    // equal.
    std::vector<COLORREF> Pixels(int left, int width) {
        std::vector<COLORREF> px;
        for (int y = 0; y < 16; ++y)
            for (int x = left; x < left + width; ++x) px.push_back(GetPixel(dc.get(), x, y));
        return px;
    }
};

// Entries beyond the shorter vector are not counted, so callers pass vectors of equal size.
int Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

TEST(PictureCache, CopiesWhatTheListDrawsOverTheSameColourAndKeepsOneCopyPerPictureAndColour) {
    unique_himagelist list = MakeWindowImageList(16);  // the program's own pictures: alpha edges
    ASSERT_TRUE(list);
    const COLORREF backs[] = {RGB(255, 255, 255), RGB(0x31, 0x6A, 0xC5)};
    PictureCache cache;
    for (const COLORREF back : backs) {
        for (const int index : {4, 7}) {
            Canvas direct, kept;
            direct.Fill(back);
            kept.Fill(back);
            ImageList_Draw(list.get(), index, direct.dc.get(), 8, 0, ILD_TRANSPARENT);
            ASSERT_TRUE(cache.Draw(kept.dc.get(), list.get(), index, 8, 0, back));
            const std::vector<COLORREF> want = direct.Pixels(8, 16);
            EXPECT_EQ(Differing(want, kept.Pixels(8, 16)), 0) << "picture " << index << " over " << std::hex << back;
            // Guards against a vacuous match: two canvases left blank would also be equal.
            EXPECT_GT(Differing(want, std::vector<COLORREF>(want.size(), back)), 20) << "the picture shows";
            // Drawn again elsewhere: the kept copy, the same pixels.
            ASSERT_TRUE(cache.Draw(kept.dc.get(), list.get(), index, 40, 0, back));
            EXPECT_EQ(Differing(want, kept.Pixels(40, 16)), 0);
        }
    }
    // Two colours times two pictures give 4, although `Draw` ran eight times: the target position
    // makes no new copy.
    EXPECT_EQ(cache.Count(), 4u) << "one copy per picture and colour";
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
}

TEST(PictureCache, KeepsToTheTargetsClipAndRefusesAPictureTheListDoesNotHave) {
    unique_himagelist list = MakeWindowImageList(16);
    ASSERT_TRUE(list);
    const COLORREF back = RGB(240, 240, 240);
    PictureCache cache;
    Canvas canvas;
    canvas.Fill(back);
    EXPECT_FALSE(cache.Draw(canvas.dc.get(), list.get(), kWindowImageCount, 0, 0, back));
    EXPECT_FALSE(cache.Draw(canvas.dc.get(), nullptr, 0, 0, 0, back));
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(Differing(canvas.Pixels(0, 64), std::vector<COLORREF>(64 * 16, back)), 0) << "nothing drawn";

    // Only the left half of the picture's place may be drawn on.
    const int saved = SaveDC(canvas.dc.get());
    // The picture covers x 8 to 23 and the clip ends before 16, so 8 of its columns show and 8 are
    // cut.
    IntersectClipRect(canvas.dc.get(), 0, 0, 16, 16);
    ASSERT_TRUE(cache.Draw(canvas.dc.get(), list.get(), 4, 8, 0, back));
    // The clip is lifted before reading, since `GetPixel` returns `CLR_INVALID` outside it.
    RestoreDC(canvas.dc.get(), saved);
    EXPECT_GT(Differing(canvas.Pixels(8, 8), std::vector<COLORREF>(8 * 16, back)), 0);
    EXPECT_EQ(Differing(canvas.Pixels(16, 48), std::vector<COLORREF>(48 * 16, back)), 0) << "outside the clip";
}

// Pictures share one sheet: it grows as they come, starts over when the largest is full, and
// every copy is its own picture, not a neighbour's.
TEST(PictureCache, TheSheetGrowsThenStartsOverAndEveryCopyIsItsOwnPicture) {
    PictureCache cache;
    Canvas canvas;
    // Only its address matters: it marks the keys as belonging to these blocks.
    static const char kBlocks = 0;
    const auto block = [&](int i, int size) {
        const COLORREF colour = RGB(10 * i, 255 - 10 * i, 40);
        return cache.DrawKept(canvas.dc.get(), PictureCache::Key{&kBlocks, i, 0, size, size, RGB(255, 255, 255)}, 0, 0,
                              [&](HDC dc, int left, int top) {
                                  // `FillRect` leaves out the right and bottom edges, so size 16
                                  // fills offsets 1 to 14. The callback never paints the rim; its
                                  // white comes from the key's background colour.
                                  const RECT r{left + 1, top + 1, left + size - 1, top + size - 1};  // a white rim
                                  SetDCBrushColor(dc, colour);
                                  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
                              });
    };
    // Pixel (8, 8) lies inside a block of either size and (0, 0) on its rim, so both are visible
    // even when a 500-pixel block overruns the canvas.
    const auto shows = [&](int i) {
        return GetPixel(canvas.dc.get(), 8, 8) == RGB(10 * i, 255 - 10 * i, 40) &&
               GetPixel(canvas.dc.get(), 0, 0) == RGB(255, 255, 255);
    };
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(block(i, 16));
        EXPECT_TRUE(shows(i)) << i;
    }
    EXPECT_EQ(cache.SheetSize().cx * cache.SheetSize().cy, 256 * 128) << "small pictures: the first sheet";
    for (int i = 0; i < 12; ++i) {  // copies now, each still its own
        ASSERT_TRUE(block(i, 16));
        EXPECT_TRUE(shows(i)) << i;
    }
    EXPECT_EQ(cache.Count(), 12u);
    // Four dials of 500 pixels fill the largest sheet; the fifth starts it over.
    for (int i = 12; i < 16; ++i) {
        ASSERT_TRUE(block(i, 500));
        EXPECT_TRUE(shows(i)) << i;
    }
    EXPECT_EQ(cache.SheetSize().cx, PictureCache::kMaxSheet);
    EXPECT_EQ(cache.SheetSize().cy, PictureCache::kMaxSheet);
    EXPECT_EQ(cache.Count(), 16u) << "the pictures moved over to the larger sheet";
    for (int i = 0; i < 16; i += 5) {
        // Size is part of the key, so each block is requested at its first size; another size
        // would count as a new picture.
        ASSERT_TRUE(block(i, i < 12 ? 16 : 500));
        EXPECT_TRUE(shows(i)) << i << " after growing";
    }
    ASSERT_TRUE(block(16, 500));
    EXPECT_TRUE(shows(16));
    EXPECT_EQ(cache.Count(), 1u) << "the largest sheet was full: started over";
    EXPECT_FALSE(block(17, PictureCache::kMaxSheet + 1)) << "larger than any sheet: drawn by the caller";
}

}  // namespace
}  // namespace quillon::win32
