#include "win32/ui/html/GdiPlusCanvas.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <cmath>
#include <unordered_map>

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

// Fonts and text extents outlive one canvas: a label builds a canvas per paint, and creating a
// GDI+ font (face look-up) or measuring a string costs far more than the drawing itself. One
// cache per thread (GDI+ objects are not shared between threads).
struct CachedFont {
    html::THtmlFont font;
    int dpi = 0;
    std::unique_ptr<Gdiplus::Font> gdiFont;
    int height = 0;
};

struct TextExtent {
    float width = 0;
    float height = 0;
};

struct CanvasCache {
    std::vector<CachedFont> fonts;
    std::unordered_map<std::string, TextExtent> extents;  // key: font index, NUL, text
};

constexpr std::size_t kMaxCachedFonts = 64;
constexpr std::size_t kMaxCachedExtents = 4096;

CanvasCache& ThreadCache() {
    // Deliberately never destroyed: a thread-exit destructor would delete GDI+ objects while the
    // process is ending (under the loader lock, with GDI+ going down), which hangs the exit. The
    // cache is bounded and only threads that draw mark-up have one.
    thread_local CanvasCache* cache = new CanvasCache;
    return *cache;
}

}  // namespace

HIMAGELIST SystemSmallImageList() noexcept {
    // The shell's list lives as long as the process; asking the shell each time is slow.
    static const HIMAGELIST list = [] {
        SHFILEINFOW info{};
        return reinterpret_cast<HIMAGELIST>(
            SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    }();
    return list;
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

int TGdiPlusCanvas::FontIndex(const html::THtmlFont& font) {
    CanvasCache& cache = ThreadCache();
    for (std::size_t i = 0; i < cache.fonts.size(); ++i)
        if (cache.fonts[i].dpi == dpi_ && cache.fonts[i].font == font) return static_cast<int>(i);
    if (cache.fonts.size() >= kMaxCachedFonts) {
        // Only a DPI change or odd mark-up gets here; the canvases in use keep no references
        // across calls, so starting over is safe.
        cache.fonts.clear();
        cache.extents.clear();
    }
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
    const int height = static_cast<int>(std::ceil(f->GetHeight(&g_)));
    cache.fonts.push_back(CachedFont{font, dpi_, std::move(f), height});
    return static_cast<int>(cache.fonts.size() - 1);
}

// The width and height GDI+ measures for `text` (cached per thread, font and DPI).
static TextExtent Extent(Gdiplus::Graphics& g, const Gdiplus::StringFormat& format, int fontIndex,
                         std::string_view utf8) {
    CanvasCache& cache = ThreadCache();
    std::string key;
    key.reserve(utf8.size() + 4);
    key.append(std::to_string(fontIndex));
    key.push_back('\0');
    key.append(utf8);
    if (auto it = cache.extents.find(key); it != cache.extents.end()) return it->second;
    const std::wstring text = ToWide(utf8);
    Gdiplus::RectF bounds;
    g.MeasureString(text.c_str(), static_cast<INT>(text.size()), cache.fonts[static_cast<std::size_t>(fontIndex)].gdiFont.get(),
                    Gdiplus::PointF(0, 0), &format, &bounds);
    if (cache.extents.size() >= kMaxCachedExtents) cache.extents.clear();
    const TextExtent e{bounds.Width, bounds.Height};
    cache.extents.emplace(std::move(key), e);
    return e;
}

html::TSize TGdiPlusCanvas::MeasureText(std::string_view utf8, const html::THtmlFont& font) {
    const int index = FontIndex(font);
    const int height = ThreadCache().fonts[static_cast<std::size_t>(index)].height;
    if (utf8.empty()) return {0, height};
    const TextExtent e = Extent(g_, *format_, index, utf8);
    return {static_cast<int>(std::ceil(e.width)), std::max(height, static_cast<int>(std::ceil(e.height)))};
}

void TGdiPlusCanvas::DrawText(int x, int y, std::string_view utf8, const html::THtmlFont& font, html::TColorRGB color,
                              bool rightToLeft) {
    if (utf8.empty()) return;
    const int index = FontIndex(font);
    const CachedFont& cf = ThreadCache().fonts[static_cast<std::size_t>(index)];
    const TextExtent e = Extent(g_, *format_, index, utf8);
    const std::wstring text = ToWide(utf8);
    const Gdiplus::SolidBrush brush(ToColor(palette_ ? ui::access::HighContrastColor(color, *palette_) : color));
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y), e.width + 1.0f,
                             std::max(e.height, static_cast<Gdiplus::REAL>(cf.height)));
    if (rightToLeft) {
        std::unique_ptr<Gdiplus::StringFormat> rtl(format_->Clone());
        rtl->SetFormatFlags(format_->GetFormatFlags() | Gdiplus::StringFormatFlagsDirectionRightToLeft);
        g_.DrawString(text.c_str(), static_cast<INT>(text.size()), cf.gdiFont.get(), box, rtl.get(), &brush);
    } else {
        g_.DrawString(text.c_str(), static_cast<INT>(text.size()), cf.gdiFont.get(), box, format_.get(), &brush);
    }
}

void TGdiPlusCanvas::FillRect(const html::TRect& rect, html::TColorRGB color) {
    const html::TColorRGB drawn = palette_ ? ui::access::HighContrastColor(color, *palette_) : color;
    const Gdiplus::SolidBrush brush(ToColor(drawn));
    g_.FillRectangle(&brush, rect.Left, rect.Top, rect.Width(), rect.Height());
    lastFill_ = rect;
    lastFillColor_ = drawn;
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
        list = images_.WindowImages ? images_.WindowImages() : nullptr;
        madeFor = images_.WindowImagesDpi;
    } else if ((index = ListIndex(source, "ssys:")) >= 0) {
        list = images_.SystemImages ? images_.SystemImages() : nullptr;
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
    if (index >= 0) list = images_.WindowImages ? images_.WindowImages() : nullptr;
    else if ((index = ListIndex(source, "ssys:")) >= 0) list = images_.SystemImages ? images_.SystemImages() : nullptr;
    if (list) {
        int cx = 0, cy = 0;
        if (index >= ImageList_GetImageCount(list) || !ImageList_GetIconSize(list, &cx, &cy)) return;
        const bool stretched = cx != dest.Width() || cy != dest.Height();
        // GDI draws the picture with its mask / alpha.
        const auto draw = [&](HDC dc, int x, int y) {
            if (!stretched) {
                ImageList_Draw(list, index, dc, x, y, ILD_NORMAL);  // no icon to build
            } else if (unique_hicon icon(ImageList_GetIcon(list, index, ILD_NORMAL)); icon) {
                DrawIconEx(dc, x, y, icon.get(), dest.Width(), dest.Height(), 0, nullptr, DI_NORMAL);
            }
        };
        HDC dc = g_.GetHDC();
        bool drawn = false;
        if (kept_) {
            const html::TColorRGB under = lastFill_ == dest ? lastFillColor_ : background_;
            const PictureCache::Key key{list, index, stretched ? 1 : 0, dest.Width(), dest.Height(),
                                        RGB(static_cast<BYTE>(under >> 16), static_cast<BYTE>(under >> 8),
                                            static_cast<BYTE>(under))};
            drawn = kept_->DrawKept(dc, key, dest.Left, dest.Top, [&](HDC into, int left, int top) { draw(into, left, top); });
        }
        if (!drawn) draw(dc, dest.Left, dest.Top);
        g_.ReleaseHDC(dc);
        return;
    }
    if (index >= 0) return;
    if (TGdiPlusPicture* p = FilePicture(source); p && p->Bitmap())
        g_.DrawImage(p->Bitmap(), Gdiplus::Rect(dest.Left, dest.Top, dest.Width(), dest.Height()));
}

}  // namespace quillon::win32
