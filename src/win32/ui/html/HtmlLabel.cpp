#include "win32/ui/html/HtmlLabel.h"

#include "win32/ui/HintTooltip.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>

#include "ui/HtmlText.h"
#include "win32/ui/Dpi.h"
#include "win32/ui/SystemContrast.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

constexpr UINT_PTR kBlinkTimer = 1;
constexpr UINT kBlinkMs = 500;

COLORREF ToColorRef(html::TColorRGB rgb) { return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); }

constexpr std::size_t kShortRun = 256;  // bytes; runs up to this long are drawn whole

// A run that reaches past the right edge `right` (client pixels) is cut to a prefix that still
// covers the edge: drawing a word of 100 000 letters takes seconds, its visible start does not.
// Prefixes grow by doubling, so the measuring stays linear in the part kept. The cut falls on a
// UTF-8 character boundary; `margin` covers the overhang of the first glyph that is left out.
void CutRunAtRightEdge(html::THtmlBox& box, int right, int margin, html::IHtmlCanvas& canvas,
                       const html::THtmlFont& font) {
    if (box.BoxKind != html::THtmlBox::Kind::Text || box.RightToLeft || box.Rect.Right <= right ||
        box.Content.size() <= kShortRun)
        return;
    const int need = right - box.Rect.Left + margin;
    for (std::size_t n = kShortRun; n < box.Content.size(); n *= 2) {
        std::size_t cut = n;
        while (cut > 0 && (static_cast<unsigned char>(box.Content[cut]) & 0xC0) == 0x80) --cut;
        if (cut == 0) continue;
        if (canvas.MeasureText(std::string_view(box.Content).substr(0, cut), font).Width >= need) {
            box.Content.resize(cut);
            return;
        }
    }
}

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
    // A label that keeps its size, does not scroll and shows no hot link redraws only the
    // boxes that changed (the top-consumer labels change a figure every second).
    const bool partial = hwnd_ && layoutValid_ && !autoSize_ && !scrollable_ && hoverLink_ < 0 && pressedLink_ < 0;
    html::THtmlLayout before;
    POINT beforeOrigin{};
    if (partial) {
        beforeOrigin = LayoutOrigin();
        before = std::move(layout_);
    }
    text_ = std::move(markup);
    // The window text is the plain text, for screen readers and other programs that ask.
    if (hwnd_) SetWindowTextW(hwnd_, ToWide(HTMLToPlainText(text_)).c_str());
    doc_ = std::make_unique<html::TMiniHTML>(text_);  // a text that does not parse shows what did
    hoverLink_ = pressedLink_ = -1;
    scrollY_ = 0;  // a new text starts at its top
    wheelRest_ = 0;
    if (!partial) {
        Relayout();
        return;
    }
    layoutValid_ = false;
    const POINT origin = LayoutOrigin();  // lays the new text out
    std::vector<html::TRect> areas;
    const bool comparable = origin.x == beforeOrigin.x && origin.y == beforeOrigin.y &&
                            html::ChangedAreas(before, layout_, areas);
    UpdateBlinkTimer();
    UpdateLinkFocus();
    access_.NotifyChanges(hwnd_);
    if (!comparable) {
        InvalidateRect(hwnd_, nullptr, FALSE);
        return;
    }
    for (const html::TRect& r : areas) {
        const RECT rc{r.Left + origin.x, r.Top + origin.y, r.Right + origin.x, r.Bottom + origin.y};
        InvalidateRect(hwnd_, &rc, FALSE);
    }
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

void THtmlLabel::SetImages(ImageListSource images, int designDpi) {
    images_ = std::move(images);
    imagesDpi_ = designDpi;
    pictures_.Clear();  // the lists may have been remade
    Relayout();
}

void THtmlLabel::SetNamedPicture(const std::string& name, std::unique_ptr<Gdiplus::Bitmap> bitmap) {
    std::string key;
    for (char c : name) key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    auto* picture = new TGdiPlusPicture(std::move(bitmap));
    if (!fileImages_.Modify(key, picture)) fileImages_.Add(key, picture);  // the cache owns it
    Relayout();
}

void THtmlLabel::SetScrollable(bool value) {
    if (scrollable_ == value) return;
    scrollable_ = value;
    scrollY_ = 0;
    Relayout();  // the next layout shows or hides the bar
}

bool THtmlLabel::HasScrollBar() {
    if (!hwnd_) return false;
    EnsureLayout();
    return (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VSCROLL) != 0;
}

void THtmlLabel::SetLinkKeys(bool value) {
    linkKeys_ = value;
    // A hidden label learns its links when it is shown, as it lays out then (see Relayout).
    if (hwnd_ && !(GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE)) {
        shownStatePending_ = true;
        return;
    }
    UpdateLinkFocus();
}

// Tab stop exactly while there is a link; the focused link stays within the links there are.
void THtmlLabel::UpdateLinkFocus() {
    if (!hwnd_ || !linkKeys_) return;
    EnsureLayout();
    const int count = layout_.Links.Count();
    if (focusLink_ >= count) focusLink_ = count > 0 ? 0 : -1;
    if (focusLink_ < 0 && count > 0) focusLink_ = 0;
    const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
    const LONG_PTR wanted = count > 0 ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    if (wanted != style) SetWindowLongPtrW(hwnd_, GWL_STYLE, wanted);
}

bool THtmlLabel::OnLinkKey(WPARAM key) {
    if (!linkKeys_ || focusLink_ < 0) return false;
    const int count = layout_.Links.Count();
    switch (key) {
        case VK_LEFT:
        case VK_UP:
            if (focusLink_ > 0) --focusLink_;
            break;
        case VK_RIGHT:
        case VK_DOWN:
            if (focusLink_ + 1 < count) ++focusLink_;
            break;
        case VK_RETURN:
        case VK_SPACE:
            if (OnAnchorClick) {
                const std::string href = layout_.Links[focusLink_].Link;  // the handler may change the text
                OnAnchorClick(href);
            }
            return true;
        default: return false;
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
    NotifyLinkFocus();
    return true;
}

void THtmlLabel::Relayout() {
    layoutValid_ = false;
    if (!hwnd_) return;
    if (autoSize_) ApplyAutoSize();
    // A hidden label (on a page not shown) lays out when it is shown: its blink timer and tab
    // stop follow from the layout, and nobody sees or reaches it before. A window full of
    // labels starts faster that way.
    if (!autoSize_ && !(GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE)) {
        shownStatePending_ = true;
        return;
    }
    UpdateShownState();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void THtmlLabel::UpdateShownState() {
    shownStatePending_ = false;
    UpdateBlinkTimer();
    UpdateLinkFocus();
    access_.NotifyChanges(hwnd_);
}

void THtmlLabel::LayoutAt(int maxWidth) {
    options_.MaxWidth = maxWidth;
    // Measured on a memory DC compatible with the screen.
    unique_hdc dc(CreateCompatibleDC(nullptr));
    Gdiplus::Graphics g(dc.get());
    TGdiPlusCanvas canvas(g, static_cast<int>(hwnd_ ? WindowDpi(hwnd_) : 96),
                          {images_, &SystemSmallImageList, &fileImages_, imagesDpi_});
    layout_ = html::LayoutHtml(*doc_, canvas, options_);
    lineHeight_ = std::max(1, canvas.MeasureText("", options_.Font).Height);
}

void THtmlLabel::EnsureLayout() {
    if (layoutValid_) return;
    if (!doc_) doc_ = std::make_unique<html::TMiniHTML>(text_);
    RECT rc{};
    if (hwnd_) GetClientRect(hwnd_, &rc);
    const bool barShown = hwnd_ && (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VSCROLL) != 0;
    if (!scrollable_ || autoSize_ || !hwnd_) {
        if (barShown) {  // left over from a scrollable time
            adjustingBar_ = true;
            ShowScrollBar(hwnd_, SB_VERT, FALSE);
            adjustingBar_ = false;
            GetClientRect(hwnd_, &rc);
        }
        scrollY_ = 0;
        LayoutAt(autoSize_ ? 0 : std::max<LONG>(1, rc.right));
        layoutValid_ = true;
        return;
    }
    // The bar is decided at the full width (the label has no border: the window's width), so
    // that a text which fits without the bar never gets one.
    RECT wr{};
    GetWindowRect(hwnd_, &wr);
    LayoutAt(std::max<LONG>(1, wr.right - wr.left));
    const bool needBar = rc.bottom > 0 && layout_.Height > rc.bottom;
    if (needBar != barShown) {
        adjustingBar_ = true;  // the WM_SIZE of the bar must not throw this layout away
        ShowScrollBar(hwnd_, SB_VERT, needBar);
        adjustingBar_ = false;
        GetClientRect(hwnd_, &rc);
    }
    if (needBar) LayoutAt(std::max<LONG>(1, rc.right));  // wrapped to the width beside the bar
    layoutValid_ = true;
    UpdateScrollInfo();
}

int THtmlLabel::PageHeight() const {
    RECT rc{};
    if (hwnd_) GetClientRect(hwnd_, &rc);
    return std::max<LONG>(1, rc.bottom);
}

// Range and position of the bar from the layout; clamps the offset. Showing a new range can
// hide the bar (and so send WM_SIZE), which then asks for a new layout.
void THtmlLabel::UpdateScrollInfo() {
    if (!hwnd_ || (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VSCROLL) == 0) {
        scrollY_ = 0;
        return;
    }
    const int page = PageHeight();
    scrollY_ = std::clamp(scrollY_, 0, std::max(0, layout_.Height - page));
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(0, layout_.Height - 1);
    si.nPage = static_cast<UINT>(page);
    si.nPos = scrollY_;
    SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
}

void THtmlLabel::ScrollTo(int y) {
    if (!hwnd_ || !HasScrollBar()) return;
    const int top = std::clamp(y, 0, std::max(0, layout_.Height - PageHeight()));
    if (top == scrollY_) return;
    scrollY_ = top;
    SetScrollPos(hwnd_, SB_VERT, scrollY_, TRUE);
    POINT pt{};
    if (GetCursorPos(&pt) && WindowFromPoint(pt) == hwnd_) {  // another part of the text is under the mouse now
        ScreenToClient(hwnd_, &pt);
        OnMouseMove(pt.x, pt.y);
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
}

bool THtmlLabel::OnScrollKey(WPARAM key) {
    if (!scrollable_ || !HasScrollBar()) return false;
    switch (key) {
        case VK_UP: ScrollBy(-lineHeight_); return true;
        case VK_DOWN: ScrollBy(lineHeight_); return true;
        case VK_PRIOR: ScrollBy(-PageHeight()); return true;
        case VK_NEXT: ScrollBy(PageHeight()); return true;
        case VK_HOME: ScrollTo(0); return true;
        case VK_END: ScrollTo(INT_MAX); return true;
        default: return false;
    }
}

void THtmlLabel::OnVScroll(int code) {
    switch (code) {
        case SB_LINEUP: ScrollBy(-lineHeight_); break;
        case SB_LINEDOWN: ScrollBy(lineHeight_); break;
        case SB_PAGEUP: ScrollBy(-PageHeight()); break;
        case SB_PAGEDOWN: ScrollBy(PageHeight()); break;
        case SB_TOP: ScrollTo(0); break;
        case SB_BOTTOM: ScrollTo(INT_MAX); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The 32-bit position (the message's word would stop at 65 535 pixels).
            SCROLLINFO si{};
            si.cbSize = sizeof(si);
            si.fMask = SIF_TRACKPOS;
            if (GetScrollInfo(hwnd_, SB_VERT, &si)) ScrollTo(si.nTrackPos);
            break;
        }
        default: break;
    }
}

void THtmlLabel::OnWheel(int delta) {
    if (!HasScrollBar()) return;
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    if (lines == 0) return;
    const int notchPixels = lines == WHEEL_PAGESCROLL ? PageHeight()
                                                      : static_cast<int>(std::min<UINT>(lines, 1000)) * lineHeight_;
    // Fine-grained wheels send parts of a notch: the rest is kept for the next message.
    const long long total = static_cast<long long>(wheelRest_) - static_cast<long long>(delta) * notchPixels;
    const long long pixels = total / WHEEL_DELTA;
    wheelRest_ = static_cast<int>(total - pixels * WHEEL_DELTA);
    ScrollBy(static_cast<int>(std::clamp<long long>(pixels, INT_MIN / 2, INT_MAX / 2)));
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
    p.y -= scrollY_;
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

void THtmlLabel::PaintTo(HDC dc, int width, int height, const RECT* area) {
    EnsureLayout();
    const RECT all{0, 0, width, height};
    const RECT paint = area ? *area : all;
    const int saved = area ? SaveDC(dc) : 0;
    if (area) IntersectClipRect(dc, paint.left, paint.top, paint.right, paint.bottom);
    // In the system's high-contrast mode the label draws in the system's colours, like the
    // drawn controls around it.
    const std::optional<ui::access::THighContrastPalette> contrast = HighContrast ? HighContrast() : SystemHighContrast();
    const html::TColorRGB back = contrast ? ui::access::HighContrastColor(background_, *contrast) : background_;
    {
        unique_hbrush brush(CreateSolidBrush(ToColorRef(back)));
        ::FillRect(dc, &paint, brush.get());
    }
    PaintText(dc, width, height, area ? html::TRect{paint.left, paint.top, paint.right, paint.bottom} : html::TRect{},
              contrast ? &*contrast : nullptr, back);
    if (saved) RestoreDC(dc, saved);
}

void THtmlLabel::PaintText(HDC dc, int width, int height, const html::TRect& area,
                           const ui::access::THighContrastPalette* contrast, html::TColorRGB background) {
    Gdiplus::Graphics g(dc);
    TGdiPlusCanvas canvas(g, static_cast<int>(hwnd_ ? WindowDpi(hwnd_) : 96),
                          {images_, &SystemSmallImageList, &fileImages_, imagesDpi_});
    canvas.SetPalette(contrast);
    canvas.KeepPictures(&pictures_, background);
    html::TDrawOptions draw;
    draw.HoverLink = hoverLink_;
    draw.HoverColor = hoverColor_;
    draw.BlinkVisible = blinkVisible_;
    draw.Area = area;
    const POINT origin = LayoutOrigin();
    const bool overhang = std::any_of(layout_.Boxes.begin(), layout_.Boxes.end(), [&](const html::THtmlBox& b) {
        return b.Rect.Right + origin.x > width && b.Content.size() > kShortRun;
    });
    if (layout_.Height <= height && origin.y >= 0 && !overhang) {
        html::DrawHtmlLayout(layout_, canvas, origin.x, origin.y, draw);
    } else {
        // A long text: only the boxes in view are drawn, long runs only up to the right edge,
        // so that painting and scrolling stay quick.
        html::THtmlLayout inView;
        inView.Styles = layout_.Styles;
        for (const html::THtmlBox& box : layout_.Boxes) {
            if (box.Rect.Bottom + origin.y <= 0 || box.Rect.Top + origin.y >= height) continue;
            inView.Boxes.push_back(box);
            CutRunAtRightEdge(inView.Boxes.back(), width - origin.x, lineHeight_, canvas,
                              layout_.Styles[static_cast<std::size_t>(box.Style)].Font);
        }
        html::DrawHtmlLayout(inView, canvas, origin.x, origin.y, draw);
    }
    if (scrollable_ && hwnd_ && GetFocus() == hwnd_) {
        RECT all{0, 0, width, height};
        DrawFocusRect(dc, &all);
    }
    // The focused link, once the keyboard was used (the window's UI state hides it otherwise).
    if (linkKeys_ && hwnd_ && GetFocus() == hwnd_ && focusLink_ >= 0 && focusLink_ < layout_.Links.Count() &&
        (SendMessageW(hwnd_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0) {
        g.Flush();
        for (const html::TRect& r : layout_.Links[focusLink_].Region) {
            RECT rc{r.Left + origin.x - 1, r.Top + origin.y, r.Right + origin.x + 1, r.Bottom + origin.y};
            DrawFocusRect(dc, &rc);
        }
    }
}

void THtmlLabel::OnPaint() {
    EnsureLayout();  // before BeginPaint: the layout may show or hide the scroll bar
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    if (rc.right > 0 && rc.bottom > 0) {
        if (buffer_.Ensure(dc, rc.right, rc.bottom)) {
            PaintTo(buffer_.dc(), rc.right, rc.bottom, &ps.rcPaint);
            buffer_.CopyTo(dc, ps.rcPaint);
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
    // The tooltip window is made when a link first has a hint to show: most labels never need
    // one, and a window of its own for every label made the start slow.
    bool madeNow = false;
    if (!tooltip_ && showHints_ && !hint_.empty()) {
        tooltip_ = CreateHintTooltip(hwnd_);
        madeNow = tooltip_ != nullptr;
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
        if (madeNow) {
            // It watches the mouse from the next move on; this one starts its delay now.
            POINT pt{GET_X_LPARAM(GetMessagePos()), GET_Y_LPARAM(GetMessagePos())};
            ScreenToClient(hwnd_, &pt);
            RelayToTooltip(tooltip_, hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        }
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void THtmlLabel::OnMouseMove(int x, int y) {
    EnsureLayout();
    const POINT o = LayoutOrigin();
    const int link = layout_.Links.IndexOfLinkAt(x - o.x, y - o.y);
    SetHover(link);
    leave_.Want(hwnd_, link >= 0);  // only a lit link needs to hear that the mouse left
}

LRESULT THtmlLabel::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    RelayToTooltip(tooltip_, hwnd_, msg, wp, lp);
    if (LRESULT answer = 0; access_.OnMessage(hwnd_, msg, wp, lp, answer)) return answer;
    switch (msg) {
    case WM_CREATE: {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        Relayout();
        return 0;
    }
    case WM_DESTROY:
        if (blinkTimer_) KillTimer(hwnd_, kBlinkTimer);
        blinkTimer_ = false;
        if (tooltip_) DestroyWindow(tooltip_);
        tooltip_ = nullptr;
        return 0;
    case WM_SHOWWINDOW:
        if (wp && shownStatePending_) UpdateShownState();
        break;
    case WM_WINDOWPOSCHANGED:
        if ((reinterpret_cast<const WINDOWPOS*>(lp)->flags & SWP_SHOWWINDOW) && shownStatePending_) UpdateShownState();
        break;  // on to DefWindowProc, which sends WM_SIZE and WM_MOVE
    case WM_SIZE:
        if (adjustingBar_) return 0;  // the layout that moves the bar finishes itself
        if (!autoSize_) {
            layoutValid_ = false;
            // The bar follows the new size at once, not only at the next paint: the frame is
            // drawn before the client area.
            if (scrollable_) EnsureLayout();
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
        leave_.Left();
        SetHover(-1);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT && hoverLink_ >= 0) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_VSCROLL:
        if (!scrollable_) break;
        OnVScroll(LOWORD(wp));
        return 0;
    case WM_MOUSEWHEEL:
        if (!scrollable_) break;  // DefWindowProc hands the wheel on to the parent
        OnWheel(GET_WHEEL_DELTA_WPARAM(wp));
        return 0;
    case WM_GETDLGCODE:
        if (linkKeys_ && focusLink_ >= 0) {
            // Arrows, Enter and Space act on the links; Tab stays with the dialog navigation.
            const MSG* m = reinterpret_cast<const MSG*>(lp);
            const bool enter = m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN;
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (enter ? DLGC_WANTMESSAGE : 0);
        }
        break;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
        if (msg == WM_KEYDOWN && OnLinkKey(wp)) return 0;
        if (msg == WM_CHAR && linkKeys_ && focusLink_ >= 0 && (wp == L' ' || wp == L'\r')) return 0;
        if (!scrollable_) break;
        if (msg == WM_KEYDOWN && OnScrollKey(wp)) return 0;
        // The parent's keys (buttons, mnemonics, Tab) keep working while the label has the focus.
        if (HWND parent = GetParent(hwnd_)) return SendMessageW(parent, msg, wp, lp);
        break;
    case WM_UPDATEUISTATE:
        InvalidateRect(hwnd_, nullptr, FALSE);  // the focus frame may show or hide
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd_, nullptr, FALSE);  // the focus frame
        if (msg == WM_SETFOCUS) NotifyLinkFocus();
        if (OnFocusChanged) OnFocusChanged(msg == WM_SETFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        if (scrollable_ && GetFocus() != hwnd_ && HasScrollBar()) SetFocus(hwnd_);
        OnMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        pressedLink_ = hoverLink_;
        plainPressed_ = hoverLink_ < 0;
        return 0;
    case WM_LBUTTONUP: {
        OnMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        const int link = hoverLink_;
        const bool same = link >= 0 && link == pressedLink_;
        pressedLink_ = -1;
        const bool plain = plainPressed_ && link < 0;
        plainPressed_ = false;
        if (same && OnAnchorClick) {
            const std::string href = layout_.Links[link].Link;  // the handler may change the text
            OnAnchorClick(href);
        } else if (plain && OnPlainClick) {
            OnPlainClick();
        }
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

// ---- accessibility ----

std::vector<LONG> THtmlLabel::AccessibleIds() const {
    const int count = Mutable().Layout().Links.Count();
    std::vector<LONG> ids(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) ids[static_cast<std::size_t>(i)] = i + 1;
    return ids;
}

bool THtmlLabel::AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const {
    const html::THtmlLayout& layout = Mutable().Layout();
    const int link = static_cast<int>(id) - 1;
    if (link < 0 || link >= layout.Links.Count()) return false;
    const std::string& address = layout.Links[link].Link;
    const std::string text = ui::access::LinkText(layout, link);
    // The hint is asked only where it names the link or adds to its text.
    info = ui::access::DescribeLink(text, OnAnchorHint ? OnAnchorHint(address) : std::string(), address);
    if (!IsWindowEnabled(hwnd_)) info.State = ui::access::kUnavailable;
    if (!IsWindowVisible(hwnd_)) info.State |= ui::access::kInvisible;
    if (AccessibleFocusedId() == id) info.State |= ui::access::kFocused;
    return true;
}

RECT THtmlLabel::AccessibleScreenRect(LONG id) const {
    const html::THtmlLayout& layout = Mutable().Layout();
    const int link = static_cast<int>(id) - 1;
    RECT r{};
    if (link < 0 || link >= layout.Links.Count()) return r;
    const POINT o = Mutable().LayoutOrigin();
    bool first = true;
    for (const html::TRect& part : layout.Links[link].Region) {
        const RECT p{part.Left + o.x, part.Top + o.y, part.Right + o.x, part.Bottom + o.y};
        if (first) r = p;
        else UnionRect(&r, &r, &p);
        first = false;
    }
    MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LONG THtmlLabel::AccessibleIdAt(POINT client) const {
    const POINT o = Mutable().LayoutOrigin();
    return Mutable().Layout().Links.IndexOfLinkAt(client.x - o.x, client.y - o.y) + 1;  // 0: the label itself
}

LONG THtmlLabel::AccessibleFocusedId() const {
    if (!linkKeys_ || focusLink_ < 0 || GetFocus() != hwnd_) return CHILDID_SELF;
    return focusLink_ + 1;
}

bool THtmlLabel::AccessibleTakeFocus(LONG id) {
    const int link = static_cast<int>(id) - 1;
    if (!linkKeys_ || link < 0 || link >= Layout().Links.Count() || !IsWindowVisible(hwnd_)) return false;
    focusLink_ = link;
    SetFocus(hwnd_);
    InvalidateRect(hwnd_, nullptr, FALSE);
    return GetFocus() == hwnd_;
}

void THtmlLabel::AccessibleDoDefaultAction(LONG id) {
    const int link = static_cast<int>(id) - 1;
    if (link < 0 || link >= Layout().Links.Count() || !OnAnchorClick) return;
    const std::string href = layout_.Links[link].Link;  // the handler may change the text
    OnAnchorClick(href);
}

void THtmlLabel::NotifyLinkFocus() const {
    if (const LONG id = AccessibleFocusedId(); id != CHILDID_SELF) NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd_, OBJID_CLIENT, id);
}

}  // namespace quillon::win32
