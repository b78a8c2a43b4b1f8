#include "win32/ui/Painter.h"

#include <cmath>

#include "util/Fingerprint.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

// Font heights depend on the DPI, so a change drops all fonts. Handles from earlier Get calls are
// invalid afterwards.
void FontCache::SetDpi(UINT dpi) {
    if (dpi == dpi_) return;
    dpi_ = dpi;
    fonts_.clear();
}

HFONT FontCache::Get(const FontSpec& fontSpec) {
    auto it = fonts_.find(fontSpec);
    if (it != fonts_.end()) return it->second.get();
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading. 12 pixels at 144
    // DPI give -18.
    lf.lfHeight = -MulDiv(fontSpec.pixels, static_cast<int>(dpi_), 96);
    lf.lfWeight = fontSpec.bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = fontSpec.underline ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    wcsncpy_s(lf.lfFaceName, fontSpec.face, _TRUNCATE);
    HFONT font = CreateFontIndirectW(&lf);
    fonts_.emplace(fontSpec, unique_hfont(font));
    return font;
}

Painter::Painter(HDC dc, UINT dpi, FontCache& fonts, PictureCache* pictures)
    : dc_(dc), dpi_(dpi), fonts_(fonts), pictures_(pictures) {
    EnsureGdiplus();
    graphics_ = std::make_unique<Gdiplus::Graphics>(dc);
    graphics_->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // Whole coordinates now fall on pixel edges rather than on pixel centres.
    graphics_->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    SetBkMode(dc, TRANSPARENT);
}

std::uint64_t SteadyKey(std::initializer_list<std::uint64_t> values) {
    Fingerprint f;
    for (const std::uint64_t v : values) f.Word(v);
    return f.Value();
}

void Painter::DrawSteady(const ui::TBounds& area, ui::TColor under, std::uint64_t what,
                         const std::function<void(Painter&)>& parts) {
    if (!pictures_) {
        parts(*this);
        return;
    }
    const RECT r = R(area);
    const int x = r.left - 1, y = r.top - 1;  // one pixel round it for the anti-aliased rim
    // Where within a device pixel the area starts changes the anti-aliased edges.
    const auto quarter = [](float v) { return static_cast<std::uint64_t>(std::lround(v * 4.0f)) & 0xFF; };
    const float fx = Sf(area.Left) - static_cast<float>(origin_.x) - static_cast<float>(r.left);
    const float fy = Sf(area.Top) - static_cast<float>(origin_.y) - static_cast<float>(r.top);
    const std::uint64_t detail =
        palette_ ? SteadyKey({dpi_, (quarter(fx) << 8) | quarter(fy), 1, palette_->Window, palette_->WindowText,
                              palette_->Highlight})
                 : SteadyKey({dpi_, (quarter(fx) << 8) | quarter(fy), 0});
    static const char kSteady = 0;  // the cache's name for these pictures
    const PictureCache::Key key{&kSteady, static_cast<std::int64_t>(what), static_cast<std::int64_t>(detail),
                                r.right - r.left + 2, r.bottom - r.top + 2, ToColorRef(C(under))};
    graphics_->Flush();
    const bool drawn = pictures_->DrawKept(dc_, key, x, y, [&](HDC dc, int left, int top) {
        Painter on(dc, dpi_, fonts_);
        on.SetPalette(palette_);
        // The area's corner (x, y) lands at (left, top) of the kept picture.
        on.origin_ = POINT{origin_.x + x - left, origin_.y + y - top};
        on.graphics_->TranslateTransform(static_cast<Gdiplus::REAL>(-on.origin_.x),
                                         static_cast<Gdiplus::REAL>(-on.origin_.y));
        parts(on);
        on.graphics_->Flush();
    });
    if (!drawn) parts(*this);  // no GDI resources for the copy: drawn here as it is
}

void Painter::Fill(const ui::TBounds& b, ui::TColor color) {
    const RECT rc = R(b);
    SetDCBrushColor(dc_, ToColorRef(C(color)));
    FillRect(dc_, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void Painter::Frame(const ui::TBounds& b, ui::TColor color, int width96) {
    // A thin frame never rounds down to nothing. The four strips lie inside the bounds and overlap
    // at the corners, which does no harm with a solid colour.
    const int w = std::max(1, S(width96));
    const RECT rc = R(b);
    SetDCBrushColor(dc_, ToColorRef(C(color)));
    auto brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    const RECT edges[4] = {{rc.left, rc.top, rc.right, rc.top + w},
                           {rc.left, rc.bottom - w, rc.right, rc.bottom},
                           {rc.left, rc.top, rc.left + w, rc.bottom},
                           {rc.right - w, rc.top, rc.right, rc.bottom}};
    for (const RECT& e : edges) FillRect(dc_, &e, brush);
}

void Painter::RoundFill(const ui::TBounds& b, int radius96, ui::TColor fill, ui::TColor border) {
    // The border is one pixel wide and centred on the path, so the half-pixel inset keeps it
    // within the bounds: a width of 100 from 0 gives a path from 0.5 to 99.5.
    const float x = Sf(b.Left) + 0.5f, y = Sf(b.Top) + 0.5f, w = Sf(b.Width) - 1.0f, h = Sf(b.Height) - 1.0f;
    const float d = Sf(2.0 * radius96);
    Gdiplus::GraphicsPath path;
    // AddArc takes the box of the full ellipse, hence the diameter d. The corners go clockwise
    // from the top left, and GDI+ joins each arc to the next with a straight edge.
    path.AddArc(x, y, d, d, 180, 90);
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.CloseFigure();
    Gdiplus::SolidBrush brush(ToGdip(C(fill)));
    graphics_->FillPath(&brush, &path);
    Gdiplus::Pen pen(ToGdip(C(border)), 1.0f);
    graphics_->DrawPath(&pen, &path);
}

void Painter::Line(int x1, int y1, int x2, int y2, ui::TColor color, double width96) {
    Gdiplus::Pen pen(ToGdip(C(color)), Sf(width96));
    graphics_->DrawLine(&pen, Sf(x1), Sf(y1), Sf(x2), Sf(y2));
}

void Painter::Ellipse(const ui::TBounds& b, ui::TColor fill, BYTE alpha) {
    Gdiplus::SolidBrush brush(ToGdip(C(fill), alpha));
    graphics_->FillEllipse(&brush, Sf(b.Left), Sf(b.Top), Sf(b.Width), Sf(b.Height));
}

void Painter::Arc(const ui::TBounds& b, double startDeg, double sweepDeg, ui::TColor color, double width96, BYTE alpha) {
    // Only zero is skipped: a negative sweep is drawn counter-clockwise, whereas PieSlice draws
    // nothing for one.
    if (sweepDeg == 0) return;
    Gdiplus::Pen pen(ToGdip(C(color), alpha), Sf(width96));
    pen.SetStartCap(Gdiplus::LineCapFlat);
    pen.SetEndCap(Gdiplus::LineCapFlat);
    graphics_->DrawArc(&pen, Sf(b.Left), Sf(b.Top), Sf(b.Width), Sf(b.Height), static_cast<float>(startDeg),
                       static_cast<float>(sweepDeg));
}

void Painter::PieSlice(const ui::TBounds& b, double startDeg, double sweepDeg, ui::TColor fill) {
    if (sweepDeg <= 0) return;
    Gdiplus::SolidBrush brush(ToGdip(C(fill)));
    graphics_->FillPie(&brush, Sf(b.Left), Sf(b.Top), Sf(b.Width), Sf(b.Height), static_cast<float>(startDeg),
                       static_cast<float>(sweepDeg));
    // The white outline separates neighbouring slices.
    Gdiplus::Pen pen(Gdiplus::Color(255, 255, 255, 255), Sf(1.5));
    graphics_->DrawPie(&pen, Sf(b.Left), Sf(b.Top), Sf(b.Width), Sf(b.Height), static_cast<float>(startDeg),
                       static_cast<float>(sweepDeg));
}

// Returns the height DrawTextW reports, in device pixels, or 0 for empty text. DrawTextW gets a
// local rectangle, so the caller's bounds do not change.
int Painter::Text(const ui::TBounds& b, std::string_view utf8, const FontSpec& font, ui::TColor color, UINT flags) {
    if (utf8.empty()) return 0;
    graphics_->Flush();
    RECT rc = R(b);
    const std::wstring text = ToWide(utf8);
    SelectObjectGuard sel(dc_, fonts_.Get(font));
    SetTextColor(dc_, ToColorRef(C(color)));
    return DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &rc, flags);
}

SIZE Painter::Measure(std::string_view utf8, const FontSpec& font) {
    const std::wstring text = ToWide(utf8);
    SelectObjectGuard sel(dc_, fonts_.Get(font));
    SIZE sz{};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &sz);
    // Converts device pixels back to 96 DPI units, rounded to the nearest: 150 pixels at 144 DPI
    // give 100.
    return SIZE{MulDiv(sz.cx, 96, static_cast<int>(dpi_)), MulDiv(sz.cy, 96, static_cast<int>(dpi_))};
}

void Painter::Icon(HICON icon, const ui::TBounds& b) {
    if (!icon) return;
    graphics_->Flush();
    const RECT rc = R(b);
    DrawIconEx(dc_, rc.left, rc.top, icon, rc.right - rc.left, rc.bottom - rc.top, 0, nullptr, DI_NORMAL);
}

}  // namespace quillon::win32
