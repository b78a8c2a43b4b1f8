#include "win32/ui/DrawnIcons.h"

#include "win32/ui/GdiPlus.h"

namespace quillon::win32 {

namespace {

using Gdiplus::Color;

unique_hicon ToIcon(Gdiplus::Bitmap& bmp) {
    HICON icon = nullptr;
    bmp.GetHICON(&icon);
    return unique_hicon(icon);
}

void DrawCentredGlyph(Gdiplus::Graphics& g, const wchar_t* glyph, float size, float fontPx, Color color) {
    Gdiplus::FontFamily family(L"Segoe UI");
    Gdiplus::Font font(family.IsAvailable() ? &family : Gdiplus::FontFamily::GenericSansSerif(), fontPx,
                       Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::StringFormat fmt;
    fmt.SetAlignment(Gdiplus::StringAlignmentCenter);
    fmt.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush brush(color);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    g.DrawString(glyph, -1, &font, Gdiplus::RectF(0, 0, size, size), &fmt, &brush);
}

}  // namespace

unique_hicon MakeTrayIcon(int index, int size) {
    EnsureGdiplus();
    Gdiplus::Bitmap bmp(size, size, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&bmp);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.Clear(Color(0, 0, 0, 0));
    const float s = static_cast<float>(size);
    Gdiplus::SolidBrush back(Color(255, 0x15, 0x49, 0x8F));
    g.FillEllipse(&back, 0.5f, 0.5f, s - 1.0f, s - 1.0f);
    // The turning ring: a light track and a bright quarter that moves 72 degrees per image.
    const float inset = s * 0.16f, w = s * 0.11f;
    Gdiplus::Pen track(Color(255, 0x36, 0x63, 0x9A), w);
    g.DrawEllipse(&track, inset, inset, s - 2 * inset, s - 2 * inset);
    Gdiplus::Pen ring(Color(255, 0xFC, 0xCA, 0x03), w);
    ring.SetStartCap(Gdiplus::LineCapRound);
    ring.SetEndCap(Gdiplus::LineCapRound);
    g.DrawArc(&ring, inset, inset, s - 2 * inset, s - 2 * inset, -90.0f + 72.0f * static_cast<float>(index % 5), 110.0f);
    // The quill: a slanted white blade through the centre.
    Gdiplus::PointF blade[4] = {{s * 0.64f, s * 0.28f}, {s * 0.70f, s * 0.34f}, {s * 0.40f, s * 0.70f}, {s * 0.33f, s * 0.68f}};
    Gdiplus::SolidBrush white(Color(255, 255, 255, 255));
    g.FillPolygon(&white, blade, 4);
    return ToIcon(bmp);
}

unique_hicon MakeDialogIcon(int index, int size) {
    EnsureGdiplus();
    Gdiplus::Bitmap bmp(size, size, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&bmp);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.Clear(Color(0, 0, 0, 0));
    const float s = static_cast<float>(size);
    switch (index) {
        case 0: {  // warning: amber triangle with "!"
            Gdiplus::PointF tri[3] = {{s / 2, s * 0.06f}, {s * 0.97f, s * 0.92f}, {s * 0.03f, s * 0.92f}};
            Gdiplus::SolidBrush amber(Color(255, 0xFC, 0xCA, 0x03));
            g.FillPolygon(&amber, tri, 3);
            Gdiplus::Pen edge(Color(255, 0xC8, 0x96, 0x00), s * 0.04f);
            edge.SetLineJoin(Gdiplus::LineJoinRound);
            g.DrawPolygon(&edge, tri, 3);
            DrawCentredGlyph(g, L"!", s, s * 0.55f, Color(255, 0x20, 0x20, 0x20));
            break;
        }
        case 1:   // info
        case 3: { // question
            Gdiplus::SolidBrush blue(Color(255, 0x1E, 0x6F, 0xC8));
            g.FillEllipse(&blue, 0.5f, 0.5f, s - 1.0f, s - 1.0f);
            DrawCentredGlyph(g, index == 1 ? L"i" : L"?", s, s * 0.62f, Color(255, 255, 255, 255));
            break;
        }
        default: {  // error: red disc with a white cross
            Gdiplus::SolidBrush red(Color(255, 0xD9, 0x2B, 0x2B));
            g.FillEllipse(&red, 0.5f, 0.5f, s - 1.0f, s - 1.0f);
            Gdiplus::Pen cross(Color(255, 255, 255, 255), s * 0.11f);
            cross.SetStartCap(Gdiplus::LineCapRound);
            cross.SetEndCap(Gdiplus::LineCapRound);
            g.DrawLine(&cross, s * 0.32f, s * 0.32f, s * 0.68f, s * 0.68f);
            g.DrawLine(&cross, s * 0.68f, s * 0.32f, s * 0.32f, s * 0.68f);
            break;
        }
    }
    return ToIcon(bmp);
}

}  // namespace quillon::win32
