#pragma once
// Double buffering for our own controls: a bitmap compatible with the window's DC and its memory
// DC, kept between paints and grown only when the client grows. (A bitmap compatible with the
// display, not a DIB section: under Wine text on a DIB section is drawn in software and a full
// repaint of the process grid took twice as long.) UI thread only.

#include <windows.h>

#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

class PaintBuffer {
public:
    PaintBuffer() = default;
    PaintBuffer(const PaintBuffer&) = delete;
    PaintBuffer& operator=(const PaintBuffer&) = delete;
    ~PaintBuffer();

    // Makes the buffer at least `width` × `height` pixels, compatible with `reference` (the
    // paint DC); false when no bitmap could be made (out of GDI resources: nothing is painted).
    bool Ensure(HDC reference, int width, int height);
    HDC dc() const { return dc_.get(); }
    // Copies `area` of the buffer to the same place on `target`.
    void CopyTo(HDC target, const RECT& area) const;

private:
    void Release();

    unique_hdc dc_;
    unique_hbitmap bitmap_;
    HGDIOBJ old_ = nullptr;
    SIZE size_{0, 0};
};

}  // namespace quillon::win32
