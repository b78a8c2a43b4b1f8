#pragma once
// The small drawing surface the mark-up layout measures and draws on. The Win32 layer
// implements it with GDI+; tests and tools use a fixed-pitch stand-in.
// Coordinates are device pixels; font sizes are points (the canvas knows its DPI).

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon::html {

using TColorRGB = std::uint32_t;  // 0xRRGGBB

struct TPoint {
    int X = 0;
    int Y = 0;
};

struct TSize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const noexcept { return Right - Left; }
    int Height() const noexcept { return Bottom - Top; }
    bool Contains(int x, int y) const noexcept { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool Intersects(const TRect& o) const noexcept {
        return Left < o.Right && o.Left < Right && Top < o.Bottom && o.Top < Bottom;
    }
    TRect Offset(int dx, int dy) const noexcept { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

struct THtmlFont {
    std::string Face = "Segoe UI";
    int SizePt = 9;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    friend bool operator==(const THtmlFont&, const THtmlFont&) = default;
};

class IHtmlCanvas {
public:
    virtual ~IHtmlCanvas() = default;
    // Pixels per inch of the target (96 at 100 %); lengths of the mark-up are 96-DPI pixels.
    virtual int Dpi() const = 0;
    // Size of the text on one line, trailing spaces included; the height is the font's line
    // height even for an empty text.
    virtual TSize MeasureText(std::string_view utf8, const THtmlFont& font) = 0;
    // Draws the text on one line with its top-left corner at (x, y), no prefix handling, no
    // clipping; rightToLeft sets the reading order of the run.
    virtual void DrawText(int x, int y, std::string_view utf8, const THtmlFont& font, TColorRGB color,
                          bool rightToLeft) = 0;
    virtual void FillRect(const TRect& rect, TColorRGB color) = 0;
    // The natural size of a picture ("idx:N", "ssys:N" or another URI); false when unknown.
    virtual bool ImageSize(std::string_view source, TSize& size) = 0;
    // Draws the picture stretched to the rectangle.
    virtual void DrawImage(std::string_view source, const TRect& dest) = 0;
};

}  // namespace quillon::html
