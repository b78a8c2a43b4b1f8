#include "win32/ui/html/GdiPlusCanvas.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <cmath>

#include "util/Utf.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

Gdiplus::Color ToColor(html::TColorRGB rgb) {
    return Gdiplus::Color(255, static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

// "idx:N" / "ssys:N": the number, or -1.
int ListIndex(std::string_view source, std::string_view prefix) {
    if (source.size() <= prefix.size() || source.substr(0, prefix.size()) != prefix) return -1;
    int v = 0;
    for (char c : source.substr(prefix.size())) {
        if (c < '0' || c > '9' || v > 100000) return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The face GDI's font mapper picks for `face` (a face the system really has).
std::wstring MappedFace(const std::wstring& face) {
    unique_hdc dc(CreateCompatibleDC(nullptr));
    unique_hfont font(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str()));
    if (!dc || !font) return {};
    SelectObjectGuard select(dc.get(), font.get());
    wchar_t actual[LF_FACESIZE] = {};
    return GetTextFaceW(dc.get(), LF_FACESIZE, actual) > 0 ? std::wstring(actual) : std::wstring();
}

}  // namespace

HIMAGELIST SystemSmallImageList() noexcept {
    SHFILEINFOW info{};
    return reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}

html::TSize TGdiPlusPicture::Size() const {
    if (!bitmap_) return {};
    return {static_cast<int>(bitmap_->GetWidth()), static_cast<int>(bitmap_->GetHeight())};
}

TGdiPlusCanvas::TGdiPlusCanvas(Gdiplus::Graphics& graphics, int dpi, THtmlImageSources images)
    : g_(graphics), dpi_(dpi > 0 ? dpi : 96), images_(images) {
    format_.reset(Gdiplus::StringFormat::GenericTypographic()->Clone());
    format_->SetFormatFlags(Gdiplus::StringFormatFlagsMeasureTrailingSpaces | Gdiplus::StringFormatFlagsNoWrap |
                            Gdiplus::StringFormatFlagsNoClip);
    format_->SetHotkeyPrefix(Gdiplus::HotkeyPrefixNone);
    g_.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    g_.SetPageUnit(Gdiplus::UnitPixel);
}

TGdiPlusCanvas::~TGdiPlusCanvas() = default;

Gdiplus::Font& TGdiPlusCanvas::FontFor(const html::THtmlFont& font) {
    for (auto& [key, f] : fonts_)
        if (key == font) return *f;
    int style = Gdiplus::FontStyleRegular;
    if (font.Bold) style |= Gdiplus::FontStyleBold;
    if (font.Italic) style |= Gdiplus::FontStyleItalic;
    if (font.Underline) style |= Gdiplus::FontStyleUnderline;
    if (font.StrikeOut) style |= Gdiplus::FontStyleStrikeout;
    const Gdiplus::REAL pixels = static_cast<Gdiplus::REAL>(font.SizePt) * static_cast<Gdiplus::REAL>(dpi_) / 72.0f;
    std::unique_ptr<Gdiplus::Font> f;
    // The face asked for, the face GDI maps it to (systems without it, e.g. Wine without its
    // fonts), then the UI faces, then the generic sans-serif face.
    const std::wstring wanted = ToWide(font.Face);
    for (const std::wstring& face : {wanted, MappedFace(wanted), std::wstring(L"Segoe UI"), std::wstring(L"Tahoma")}) {
        if (face.empty()) continue;
        const Gdiplus::FontFamily family(face.c_str());
        if (family.GetLastStatus() != Gdiplus::Ok) continue;
        f = std::make_unique<Gdiplus::Font>(&family, pixels, style, Gdiplus::UnitPixel);
        if (f->GetLastStatus() == Gdiplus::Ok) break;
        f.reset();
    }
    const Gdiplus::FontFamily* generic = Gdiplus::FontFamily::GenericSansSerif();
    if (!f && generic && generic->GetLastStatus() == Gdiplus::Ok)
        f = std::make_unique<Gdiplus::Font>(generic, pixels, style, Gdiplus::UnitPixel);
    if (!f) f = std::make_unique<Gdiplus::Font>(L"Arial", pixels, style, Gdiplus::UnitPixel);  // invalid, draws nothing
    fonts_.emplace_back(font, std::move(f));
    return *fonts_.back().second;
}

html::TSize TGdiPlusCanvas::MeasureText(std::string_view utf8, const html::THtmlFont& font) {
    Gdiplus::Font& f = FontFor(font);
    const int height = static_cast<int>(std::ceil(f.GetHeight(&g_)));
    if (utf8.empty()) return {0, height};
    const std::wstring text = ToWide(utf8);
    Gdiplus::RectF bounds;
    g_.MeasureString(text.c_str(), static_cast<INT>(text.size()), &f, Gdiplus::PointF(0, 0), format_.get(), &bounds);
    return {static_cast<int>(std::ceil(bounds.Width)), std::max(height, static_cast<int>(std::ceil(bounds.Height)))};
}

void TGdiPlusCanvas::DrawText(int x, int y, std::string_view utf8, const html::THtmlFont& font, html::TColorRGB color,
                              bool rightToLeft) {
    if (utf8.empty()) return;
    Gdiplus::Font& f = FontFor(font);
    const std::wstring text = ToWide(utf8);
    const Gdiplus::SolidBrush brush(ToColor(color));
    Gdiplus::RectF bounds;
    g_.MeasureString(text.c_str(), static_cast<INT>(text.size()), &f, Gdiplus::PointF(0, 0), format_.get(), &bounds);
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y), bounds.Width + 1.0f,
                             std::max(bounds.Height, f.GetHeight(&g_)));
    if (rightToLeft) {
        std::unique_ptr<Gdiplus::StringFormat> rtl(format_->Clone());
        rtl->SetFormatFlags(format_->GetFormatFlags() | Gdiplus::StringFormatFlagsDirectionRightToLeft);
        g_.DrawString(text.c_str(), static_cast<INT>(text.size()), &f, box, rtl.get(), &brush);
    } else {
        g_.DrawString(text.c_str(), static_cast<INT>(text.size()), &f, box, format_.get(), &brush);
    }
}

void TGdiPlusCanvas::FillRect(const html::TRect& rect, html::TColorRGB color) {
    const Gdiplus::SolidBrush brush(ToColor(color));
    g_.FillRectangle(&brush, rect.Left, rect.Top, rect.Width(), rect.Height());
}

TGdiPlusPicture* TGdiPlusCanvas::FilePicture(std::string_view source) {
    if (!images_.Files || source.empty()) return nullptr;
    const std::string key = LowerAscii(source);
    if (auto* p = images_.Files->ImageOf(key)) return static_cast<TGdiPlusPicture*>(p);
    // Cache limit: label texts name few pictures; anything beyond is not kept.
    if (images_.Files->Count() >= 64) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    const std::wstring path = ToWide(source);
    if (PathFileExistsW(path.c_str())) {  // load errors are ignored: the picture stays empty
        bitmap.reset(Gdiplus::Bitmap::FromFile(path.c_str()));
        if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok) bitmap.reset();
    }
    auto* picture = new TGdiPlusPicture(std::move(bitmap));
    images_.Files->Add(key, picture);  // the cache owns it
    return picture;
}

bool TGdiPlusCanvas::ImageSize(std::string_view source, html::TSize& size) {
    HIMAGELIST list = nullptr;
    int madeFor = 96;
    int index = ListIndex(source, "idx:");
    if (index >= 0) {
        list = images_.WindowImages;
        madeFor = images_.WindowImagesDpi;
    } else if ((index = ListIndex(source, "ssys:")) >= 0) {
        list = images_.SystemImages;
        madeFor = images_.SystemImagesDpi;
        if (madeFor <= 0) {
            HDC screen = GetDC(nullptr);
            madeFor = GetDeviceCaps(screen, LOGPIXELSX);
            ReleaseDC(nullptr, screen);
        }
    }
    if (list) {
        if (index >= ImageList_GetImageCount(list)) return false;
        int cx = 0, cy = 0;
        if (!ImageList_GetIconSize(list, &cx, &cy)) return false;
        // Pictures grow with the target's DPI like the text does (drawn stretched).
        if (madeFor <= 0) madeFor = 96;
        size = {MulDiv(cx, dpi_, madeFor), MulDiv(cy, dpi_, madeFor)};
        return true;
    }
    if (index >= 0) return false;
    const TGdiPlusPicture* p = FilePicture(source);
    if (!p || !p->Bitmap()) return false;
    size = p->Size();
    return true;
}

void TGdiPlusCanvas::DrawImage(std::string_view source, const html::TRect& dest) {
    HIMAGELIST list = nullptr;
    int index = ListIndex(source, "idx:");
    if (index >= 0) list = images_.WindowImages;
    else if ((index = ListIndex(source, "ssys:")) >= 0) list = images_.SystemImages;
    if (list) {
        unique_hicon icon(ImageList_GetIcon(list, index, ILD_NORMAL));
        if (!icon) return;
        HDC dc = g_.GetHDC();  // GDI draws the icon with its mask / alpha
        DrawIconEx(dc, dest.Left, dest.Top, icon.get(), dest.Width(), dest.Height(), 0, nullptr, DI_NORMAL);
        g_.ReleaseHDC(dc);
        return;
    }
    if (index >= 0) return;
    if (TGdiPlusPicture* p = FilePicture(source); p && p->Bitmap())
        g_.DrawImage(p->Bitmap(), Gdiplus::Rect(dest.Left, dest.Top, dest.Width(), dest.Height()));
}

}  // namespace quillon::win32
