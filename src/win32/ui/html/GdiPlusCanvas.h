#pragma once
// The mark-up canvas on GDI+: ClearType text at the target's DPI, pictures from the window's
// image list ("idx:N"), the system's small icon list ("ssys:N") or files (other URIs, cached).
// One canvas per paint or measuring pass, on one thread; fonts and text extents are cached per
// thread across canvases.

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/html/HtmlCanvas.h"
#include "ui/access/HighContrast.h"
#include "ui/html/ImageCache.h"
#include "win32/ui/GdiPlus.h"
#include "win32/ui/ImageListSource.h"
#include "win32/ui/PictureCache.h"

namespace quillon::win32 {

struct THtmlImageSources {
    ImageListSource WindowImages;  // "idx:N" pictures
    // The shell's list (not owned), asked for only when an "ssys:" picture is used: the shell
    // loads its icons at the first question, which would cost every label's first layout.
    HIMAGELIST (*SystemImages)() = nullptr;
    html::TImageCache* Files = nullptr; // not owned; keys are lower-cased URIs
    int WindowImagesDpi = 96;           // the DPI the window's pictures were made for
    int SystemImagesDpi = 0;            // 0: the screen's DPI (the shell sizes its icons for it)
};

// The shell's small system icon list (owned by the shell, never destroyed by us).
HIMAGELIST SystemSmallImageList() noexcept;

// A picture loaded from a file, owned by an image cache.
class TGdiPlusPicture : public html::TPicture {
public:
    explicit TGdiPlusPicture(std::unique_ptr<Gdiplus::Bitmap> bitmap) : bitmap_(std::move(bitmap)) {}
    html::TSize Size() const override;
    Gdiplus::Bitmap* Bitmap() const noexcept { return bitmap_.get(); }

private:
    std::unique_ptr<Gdiplus::Bitmap> bitmap_;  // null when the file could not be read
};

class TGdiPlusCanvas : public html::IHtmlCanvas {
public:
    TGdiPlusCanvas(Gdiplus::Graphics& graphics, int dpi, THtmlImageSources images);
    ~TGdiPlusCanvas() override;
    TGdiPlusCanvas(const TGdiPlusCanvas&) = delete;
    TGdiPlusCanvas& operator=(const TGdiPlusCanvas&) = delete;

    int Dpi() const override { return dpi_; }
    html::TSize MeasureText(std::string_view utf8, const html::THtmlFont& font) override;
    void DrawText(int x, int y, std::string_view utf8, const html::THtmlFont& font, html::TColorRGB color,
                  bool rightToLeft) override;
    void FillRect(const html::TRect& rect, html::TColorRGB color) override;
    bool ImageSize(std::string_view source, html::TSize& size) override;
    void DrawImage(std::string_view source, const html::TRect& dest) override;
    // High contrast: every colour drawn from now on becomes one of the system's (null: as given).
    void SetPalette(const ui::access::THighContrastPalette* palette) { palette_ = palette; }
    // Pictures from the lists are drawn once over the colour under them and then copied (`kept`,
    // not owned). Under a picture is the colour just filled over its box, else `background`
    // (the colour the target was filled with, as drawn).
    void KeepPictures(PictureCache* kept, html::TColorRGB background) {
        kept_ = kept;
        background_ = background;
    }

private:
    // Index of the font in this thread's font cache (created on first use).
    int FontIndex(const html::THtmlFont& font);
    TGdiPlusPicture* FilePicture(std::string_view source);

    Gdiplus::Graphics& g_;
    int dpi_;
    THtmlImageSources images_;
    std::unique_ptr<Gdiplus::StringFormat> format_;
    const ui::access::THighContrastPalette* palette_ = nullptr;
    PictureCache* kept_ = nullptr;
    html::TColorRGB background_ = 0;
    html::TRect lastFill_{};  // the last box filled and its colour as drawn
    html::TColorRGB lastFillColor_ = 0;
};

}  // namespace quillon::win32
