#pragma once
// A canvas with simple fixed metrics and no output: every character is half the font's pixel
// size wide (one more when bold), lines are 4/3 of it high, and "idx:"/"ssys:" pictures are
// 16 pixels square (at 96 DPI). Used where text must be measured without a screen: tests,
// benchmarks and the diagnostics tool.

#include "ui/html/HtmlCanvas.h"

namespace quillon::html {

class TFixedPitchCanvas : public IHtmlCanvas {
public:
    explicit TFixedPitchCanvas(int dpi = 96) : dpi_(dpi) {}

    int Dpi() const override { return dpi_; }
    int PixelSize(const THtmlFont& font) const { return font.SizePt * dpi_ / 72; }
    int CharWidth(const THtmlFont& font) const { return PixelSize(font) / 2 + (font.Bold ? 1 : 0); }
    int LineHeight(const THtmlFont& font) const { return PixelSize(font) * 4 / 3; }

    TSize MeasureText(std::string_view utf8, const THtmlFont& font) override;
    void DrawText(int, int, std::string_view, const THtmlFont&, TColorRGB, bool) override {}
    void FillRect(const TRect&, TColorRGB) override {}
    bool ImageSize(std::string_view source, TSize& size) override;
    void DrawImage(std::string_view, const TRect&) override {}

private:
    int dpi_;
};

}  // namespace quillon::html
