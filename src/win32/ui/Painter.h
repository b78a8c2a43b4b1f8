#pragma once
// Drawing in design units (pixels at 96 DPI) on a memory DC: GDI for crisp ClearType text,
// GDI+ for anti-aliased shapes. One Painter per paint pass; it owns the fonts it creates.
// UI thread only.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>

#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/access/HighContrast.h"
#include "win32/ui/GdiPlus.h"
#include "win32/ui/PictureCache.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

struct FontSpec {
    int pixels = 13;  // character height in pixels at 96 DPI
    bool bold = false;
    bool underline = false;
    const wchar_t* face = L"Segoe UI";
    friend bool operator<(const FontSpec& a, const FontSpec& b) {
        return std::tie(a.pixels, a.bold, a.underline, a.face) < std::tie(b.pixels, b.bold, b.underline, b.face);
    }
};

// Fonts of one DPI, created on first use and owned here.
class FontCache {
public:
    explicit FontCache(UINT dpi = 96) : dpi_(dpi) {}
    void SetDpi(UINT dpi);
    HFONT Get(const FontSpec& fontSpec);

private:
    UINT dpi_;
    std::map<FontSpec, unique_hfont> fonts_;
};

inline COLORREF ToColorRef(ui::TColor c) { return RGB(ui::RedOf(c), ui::GreenOf(c), ui::BlueOf(c)); }
inline Gdiplus::Color ToGdip(ui::TColor c, BYTE alpha = 255) {
    return Gdiplus::Color(alpha, static_cast<BYTE>(ui::RedOf(c)), static_cast<BYTE>(ui::GreenOf(c)),
                          static_cast<BYTE>(ui::BlueOf(c)));
}

// A name for what a steady drawing depends on (Painter::DrawSteady): a hash of the values, the
// first of them naming the kind of drawing.
std::uint64_t SteadyKey(std::initializer_list<std::uint64_t> values);

class Painter {
public:
    // `dc` is not owned. `fonts` (not owned) must have the same DPI. With `pictures` (not
    // owned) the steady parts of a drawing are kept and copied (DrawSteady).
    Painter(HDC dc, UINT dpi, FontCache& fonts, PictureCache* pictures = nullptr);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    HDC dc() const { return dc_; }
    UINT dpi() const { return dpi_; }
    int S(int v96) const { return MulDiv(v96, static_cast<int>(dpi_), 96); }
    float Sf(double v96) const { return static_cast<float>(v96 * dpi_ / 96.0); }
    RECT R(const ui::TBounds& b) const {
        return RECT{S(b.Left) - origin_.x, S(b.Top) - origin_.y, S(b.Right()) - origin_.x, S(b.Bottom()) - origin_.y};
    }

    void Fill(const ui::TBounds& b, ui::TColor color);
    void Frame(const ui::TBounds& b, ui::TColor color, int width96 = 1);
    void RoundFill(const ui::TBounds& b, int radius96, ui::TColor fill, ui::TColor border);
    void Line(int x1, int y1, int x2, int y2, ui::TColor color, double width96 = 1.0);
    void Ellipse(const ui::TBounds& b, ui::TColor fill, BYTE alpha = 255);
    // Angles in degrees, clockwise from 3 o'clock (GDI+ convention).
    void Arc(const ui::TBounds& b, double startDeg, double sweepDeg, ui::TColor color, double width96, BYTE alpha = 255);
    void PieSlice(const ui::TBounds& b, double startDeg, double sweepDeg, ui::TColor fill);
    // DrawTextW flags (DT_*; without DT_NOPREFIX "&" underlines the next letter); returns the
    // height used in device pixels.
    int Text(const ui::TBounds& b, std::string_view utf8, const FontSpec& font, ui::TColor color,
             UINT flags = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    // Size of a single line of text in design pixels.
    SIZE Measure(std::string_view utf8, const FontSpec& font);
    void Icon(HICON icon, const ui::TBounds& b);

    // Draws `parts` (what of a drawing seldom changes, in the same design units, inside `area`
    // and its one-pixel anti-aliased rim) over `under`, the single colour the target has there.
    // With a picture cache they are drawn once onto a kept picture and then copied; `what`
    // names everything the parts depend on besides the DPI, the palette and the place within a
    // pixel, which this adds.
    void DrawSteady(const ui::TBounds& area, ui::TColor under, std::uint64_t what,
                    const std::function<void(Painter&)>& parts);

    Gdiplus::Graphics& G() { return *graphics_; }
    // High contrast: every colour drawn from now on goes through `palette` (not owned; null:
    // the look's colours as they are).
    void SetPalette(const ui::access::THighContrastPalette* palette) { palette_ = palette; }
    ui::TColor C(ui::TColor look) const { return palette_ ? ui::access::HighContrastColor(look, *palette_) : look; }

private:
    HDC dc_;
    UINT dpi_;
    FontCache& fonts_;
    PictureCache* pictures_;
    POINT origin_{0, 0};  // device point drawn at the DC's (0, 0) (a kept picture's corner)
    std::unique_ptr<Gdiplus::Graphics> graphics_;
    const ui::access::THighContrastPalette* palette_ = nullptr;
};

}  // namespace quillon::win32
