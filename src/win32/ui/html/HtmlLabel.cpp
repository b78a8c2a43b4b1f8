#include "win32/ui/html/HtmlLabel.h"

#include "win32/ui/HintTooltip.h"

#include <commctrl.h>
#include <windowsx.h>

#include "win32/ui/Dpi.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

constexpr UINT_PTR kBlinkTimer = 1;
constexpr UINT kBlinkMs = 500;

COLORREF ToColorRef(html::TColorRGB rgb) { return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); }

}  // namespace

THtmlLabel::THtmlLabel() { EnsureGdiplus(); }

THtmlLabel::~THtmlLabel() {
    if (hwnd_) DestroyWindow(hwnd_);
}

bool THtmlLabel::Create(HWND parent, const RECT& rect, int id, bool visible) {
    if (!RegisterWindowClass(kClassName, nullptr, nullptr, CS_DBLCLKS)) return false;
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0);
    return CreateWindowExW(0, kClassName, L"", style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), this) != nullptr;
}

void THtmlLabel::SetText(std::string markup) {
    if (markup == text_ && doc_) return;
    text_ = std::move(markup);
    doc_ = std::make_unique<html::TMiniHTML>(text_);  // a text that does not parse shows what did
    hoverLink_ = pressedLink_ = -1;
    Relayout();
}

void THtmlLabel::SetFont(const html::THtmlFont& font) {
    options_.Font = font;
    Relayout();
}

void THtmlLabel::SetColors(html::TColorRGB text, html::TColorRGB background, html::TColorRGB link,
                           html::TColorRGB linkHover) {
    options_.TextColor = text;
    options_.LinkColor = link;
    background_ = background;
    hoverColor_ = linkHover;
    Relayout();
}

void THtmlLabel::SetAutoSize(bool value) {
    autoSize_ = value;
    Relayout();
}

void THtmlLabel::SetVerticalCenter(bool value) {
    verticalCenter_ = value;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void THtmlLabel::SetImages(HIMAGELIST images, int designDpi) {
    images_ = images;
    imagesDpi_ = designDpi;
    Relayout();
}

void THtmlLabel::Relayout() {
    layoutValid_ = false;
    if (!hwnd_) return;
    if (autoSize_) ApplyAutoSize();
    UpdateBlinkTimer();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void THtmlLabel::EnsureLayout() {
    if (layoutValid_) return;
    if (!doc_) doc_ = std::make_unique<html::TMiniHTML>(text_);
    RECT rc{};
    if (hwnd_) GetClientRect(hwnd_, &rc);
    options_.MaxWidth = autoSize_ ? 0 : std::max<LONG>(1, rc.right);
    // Measured on a memory DC compatible with the screen.
    unique_hdc dc(CreateCompatibleDC(nullptr));
    Gdiplus::Graphics g(dc.get());
    TGdiPlusCanvas canvas(g, static_cast<int>(hwnd_ ? WindowDpi(hwnd_) : 96),
                          {images_, SystemSmallImageList(), &fileImages_, imagesDpi_});
    layout_ = html::LayoutHtml(*doc_, canvas, options_);
    layoutValid_ = true;
}

const html::THtmlLayout& THtmlLabel::Layout() {
    EnsureLayout();
    return layout_;
}

POINT THtmlLabel::LayoutOrigin() {
    EnsureLayout();
    RECT rc{};
    if (hwnd_) GetClientRect(hwnd_, &rc);
    POINT p{0, 0};
    if (verticalCenter_) p.y = std::max<LONG>(0, (rc.bottom - layout_.Height) / 2);
    return p;
}

void THtmlLabel::ApplyAutoSize() {
    EnsureLayout();
    const int w = std::max(1, layout_.Width), h = std::max(1, layout_.Height);
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    if (rc.right != w || rc.bottom != h)
        SetWindowPos(hwnd_, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (OnAutoSized) OnAutoSized(w, h);
}

void THtmlLabel::UpdateBlinkTimer() {
    EnsureLayout();
    const bool want = layout_.HasBlink;
    if (want && !blinkTimer_) blinkTimer_ = SetTimer(hwnd_, kBlinkTimer, kBlinkMs, nullptr) != 0;
    if (!want && blinkTimer_) {
        KillTimer(hwnd_, kBlinkTimer);
        blinkTimer_ = false;
        blinkVisible_ = true;
    }
}

void THtmlLabel::PaintTo(HDC dc, int width, int height) {
    EnsureLayout();
    {
        unique_hbrush brush(CreateSolidBrush(ToColorRef(background_)));
        RECT all{0, 0, width, height};
        ::FillRect(dc, &all, brush.get());
    }
    Gdiplus::Graphics g(dc);
    TGdiPlusCanvas canvas(g, static_cast<int>(hwnd_ ? WindowDpi(hwnd_) : 96),
                          {images_, SystemSmallImageList(), &fileImages_, imagesDpi_});
    html::TDrawOptions draw;
    draw.HoverLink = hoverLink_;
    draw.HoverColor = hoverColor_;
    draw.BlinkVisible = blinkVisible_;
    const POINT origin = LayoutOrigin();
    html::DrawHtmlLayout(layout_, canvas, origin.x, origin.y, draw);
}

void THtmlLabel::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    if (rc.right > 0 && rc.bottom > 0) {
        if (!buffer_ || rc.right > bufferSize_.cx || rc.bottom > bufferSize_.cy) {
            buffer_.reset(CreateCompatibleBitmap(dc, rc.right, rc.bottom));
            bufferSize_ = {rc.right, rc.bottom};
        }
        unique_hdc mem(CreateCompatibleDC(dc));
        if (buffer_ && mem) {
            SelectObjectGuard select(mem.get(), buffer_.get());
            PaintTo(mem.get(), rc.right, rc.bottom);
            BitBlt(dc, 0, 0, rc.right, rc.bottom, mem.get(), 0, 0, SRCCOPY);
        }
    }
    EndPaint(hwnd_, &ps);
}

void THtmlLabel::SetHover(int link) {
    if (link == hoverLink_) return;
    hoverLink_ = link;
    hint_.clear();
    if (link >= 0) {
        const std::string& href = layout_.Links[link].Link;
        hint_ = OnAnchorHint ? OnAnchorHint(href) : href;
    }
    if (tooltip_) {
        const std::wstring text = ToWide(hint_);
        TOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.hwnd = hwnd_;
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
        ti.lpszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
        SendMessageW(tooltip_, TTM_ACTIVATE, showHints_ && !hint_.empty(), 0);
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void THtmlLabel::OnMouseMove(int x, int y) {
    if (!trackingMouse_) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd_, 0};
        trackingMouse_ = TrackMouseEvent(&tme) != FALSE;
    }
    EnsureLayout();
    const POINT o = LayoutOrigin();
    SetHover(layout_.Links.IndexOfLinkAt(x - o.x, y - o.y));
}

LRESULT THtmlLabel::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        tooltip_ = CreateHintTooltip(hwnd_);
        Relayout();
        return 0;
    }
    case WM_DESTROY:
        if (blinkTimer_) KillTimer(hwnd_, kBlinkTimer);
        blinkTimer_ = false;
        if (tooltip_) DestroyWindow(tooltip_);
        tooltip_ = nullptr;
        return 0;
    case WM_SIZE:
        if (!autoSize_) {
            layoutValid_ = false;
            InvalidateRect(hwnd_, nullptr, FALSE);
        }
        return 0;
    case WM_DPICHANGED_AFTERPARENT:
        Relayout();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_PRINTCLIENT: {
        RECT rc{};
        GetClientRect(hwnd_, &rc);
        PaintTo(reinterpret_cast<HDC>(wp), rc.right, rc.bottom);
        return 0;
    }
    case WM_TIMER:
        if (wp == kBlinkTimer) {
            blinkVisible_ = !blinkVisible_;
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_MOUSELEAVE:
        trackingMouse_ = false;
        SetHover(-1);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT && hoverLink_ >= 0) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
        OnMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        pressedLink_ = hoverLink_;
        return 0;
    case WM_LBUTTONUP: {
        OnMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        const int link = hoverLink_;
        const bool same = link >= 0 && link == pressedLink_;
        pressedLink_ = -1;
        if (same && OnAnchorClick) {
            const std::string href = layout_.Links[link].Link;  // the handler may change the text
            OnAnchorClick(href);
        }
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace quillon::win32
