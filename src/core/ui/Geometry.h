#pragma once
// Rectangles of the UI models, in client pixels at 96 DPI (the Win32 layer scales them).

namespace quillon::ui {

struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    bool Contains(int x, int y) const { return x >= Left && x < Right() && y >= Top && y < Bottom(); }
    friend bool operator==(const TBounds&, const TBounds&) = default;
};

}  // namespace quillon::ui
