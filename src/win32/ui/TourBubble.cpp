/*
 * Shows one tour step as a shaped popup beside a control and turns clicks on its close button and
 * link into callbacks. Show stores the step and the DPI, refreshes the picture cache, hands the
 * mark-up to the text child and calls Place, which sizes the window, cuts its region and moves the
 * text. Place leaves placed_ and origin_ behind; BodyRect, CloseRect and NextRect derive from them
 * the rectangles that painting, mouse handling and the accessibility answers share. Create must
 * succeed first, as Show returns at once without a window.
 */
#include "win32/ui/TourBubble.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/HtmlText.h"
#include "win32/ui/DrawnIcons.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

constexpr ui::TColor kBack = 0xDAEAFD;
constexpr ui::TColor kNavy = 0x000080;
constexpr ui::TColor kHeaderInk = 0x004080;
constexpr ui::TColor kButton = 0x9FD0FF;
constexpr ui::TColor kLink = 0x0000FF;
constexpr ui::TColor kPanel = 0xFFFFFF;
// Design layout of the body: header row, white panel 300 x 184, footer 10.
constexpr int kHeaderHeight = 28, kPanelLeft = 8, kPanelWidth = 300, kPanelHeight = 184;
// Inside the panel the text ends at 4 + 157 = 161 and NextRect starts at 184 - 22 = 162, so a
// taller text window would cover the link. In width, 8 + 284 leaves another 8 of the panel's 300
// free at the right.
constexpr int kTextLeft = 8, kTextTop = 4, kTextWidth = 284, kTextHeight = 157;
constexpr int kPictureSize = 20;
constexpr int kTextId = 1;

const char* const kPictureNames[] = {"PIE",     "CPUCORE", "settings",  "help",     "expand", "virus",
                                     "google",  "mode",    "quillon",   "selectapp", "tutor", "click-here"};

RECT ToRect(const ui::TBounds& b) { return RECT{b.Left, b.Top, b.Right(), b.Bottom()}; }

}  // namespace

const char* const* TourPictureNames(int& count) {
    count = static_cast<int>(std::size(kPictureNames));
    return kPictureNames;
}

void DrawTourPicture(Painter& p, const std::string& name, const ui::TBounds& b) {
    // For a 20 x 20 box at 0, 0 both cx and cy are 10 and r is 20 / 2 - 1 = 9, so the circle spans
    // 1 to 19 and keeps one unit clear at each edge. An unknown name matches no branch and draws
    // nothing.
    const int cx = b.Left + b.Width / 2, cy = b.Top + b.Height / 2, r = std::min(b.Width, b.Height) / 2 - 1;
    const ui::TBounds circle{cx - r, cy - r, 2 * r, 2 * r};
    constexpr ui::TColor ink = 0x15498F;
    if (name == "PIE") {
        p.PieSlice(circle, 0, 360, 0xD7EBFF);
        // The slices take a start angle and a sweep: this one runs from -90 to 140, the next from
        // 140 to 180, and the disc drawn first stays visible in the remaining quarter.
        p.PieSlice(circle, -90, 230, 0x203653);
        p.PieSlice(circle, 140, 40, 0x749DCD);
    } else if (name == "CPUCORE") {
        p.Arc({cx - r + 1, cy - r + 1, 2 * r - 2, 2 * r - 2}, 135, 270, 0x344E6D, 3.0);
        p.Arc({cx - r + 1, cy - r + 1, 2 * r - 2, 2 * r - 2}, 135, 110, 0xFF4242, 3.0);
        p.Line(cx, cy, cx - r / 2, cy - r / 2, ink, 1.5);
    } else if (name == "settings") {
        p.Arc({cx - 5, cy - 5, 10, 10}, 0, 360, ink, 2.5);
        for (int k = 0; k < 8; ++k) {
            // Eight spokes 45 degrees apart, from radius 6 to radius 9. For k = 1 the offsets are
            // 6 * 0.707 = 4.24, rounded to 4, and 9 * 0.707 = 6.36, rounded to 6.
            const double a = k * 3.14159265 / 4;
            p.Line(cx + static_cast<int>(std::lround(6 * std::cos(a))), cy + static_cast<int>(std::lround(6 * std::sin(a))),
                   cx + static_cast<int>(std::lround(9 * std::cos(a))), cy + static_cast<int>(std::lround(9 * std::sin(a))), ink,
                   2.2);
        }
    } else if (name == "help") {
        p.Ellipse(circle, ink);
        p.Text(b, "?", FontSpec{14, true}, 0xFFFFFF, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else if (name == "expand") {
        p.RoundFill(b, 3, ink, ink);
        for (int k : {-4, 2}) {
            p.Line(cx + k - 3, cy - 5, cx + k + 2, cy, 0xFFFFFF, 1.5);
            p.Line(cx + k + 2, cy, cx + k - 3, cy + 5, 0xFFFFFF, 1.5);
        }
    } else if (name == "virus" || name == "google") {
        const auto icon = MakeWindowImage(name == "virus" ? 7 : 8, p.S(b.Width));
        if (icon) p.Icon(icon.get(), b);
    } else if (name == "mode") {
        p.Line(b.Left + 2, cy, b.Right() - 2, cy, 0x87ADD8, 2.0);
        const ui::TColor ticks[] = {0x008000, 0xFEBC76, 0xFF0000};
        for (int i = 0; i < 3; ++i) {
            const int x = b.Left + 3 + i * (b.Width - 6) / 2;
            p.Ellipse({x - 3, cy - 3, 7, 7}, ticks[i]);
        }
    } else if (name == "quillon") {
        const auto icon = MakeTrayIcon(2, p.S(b.Width));
        if (icon) p.Icon(icon.get(), b);
    } else if (name == "selectapp") {
        p.Arc({cx - 7, cy - 7, 14, 14}, 0, 360, ink, 1.4);
        p.Line(cx, cy - 10, cx, cy + 10, ink, 1.2);
        p.Line(cx - 10, cy, cx + 10, cy, ink, 1.2);
    } else if (name == "tutor") {
        p.RoundFill({b.Left + 1, b.Top + 2, b.Width - 2, b.Height - 8}, 4, 0xFFF2BF, ink);
        p.Line(b.Left + 6, b.Bottom() - 6, b.Left + 4, b.Bottom() - 1, ink, 1.4);
        p.Line(b.Left + 4, b.Bottom() - 1, b.Left + 10, b.Bottom() - 6, ink, 1.4);
        p.Text({b.Left, b.Top + 1, b.Width, b.Height - 8}, "i", FontSpec{12, true}, ink,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else if (name == "click-here") {
        // a mouse pointer with a click mark
        const int x = b.Left + 6, y = b.Top + 4;
        p.Line(x, y, x, y + 13, ink, 1.6);
        p.Line(x, y, x + 9, y + 9, ink, 1.6);
        p.Line(x + 9, y + 9, x + 5, y + 9, ink, 1.6);
        p.Line(x + 5, y + 9, x + 8, y + 15, ink, 1.6);
        p.Line(x, y + 13, x + 3, y + 10, ink, 1.6);
        p.Line(b.Left + 2, b.Top + 2, b.Left + 4, b.Top + 4, 0xFF4242, 1.4);
        p.Line(b.Left + 1, b.Top + 8, b.Left + 4, b.Top + 8, 0xFF4242, 1.4);
    }
}

TourBubble::~TourBubble() {
    // The members are destroyed only after this body, so text_, fonts_ and access_ still exist
    // while DestroyWindow sends its last messages.
    if (hwnd_) DestroyWindow(hwnd_);
}

bool TourBubble::Create(HWND owner) {
    owner_ = owner;
    if (!RegisterWindowClass(kClassName, nullptr, nullptr, CS_DROPSHADOW)) return false;
    // The result is only tested: `this` travels as the creation parameter, and hwnd_ must have
    // been set through it before text_.Create uses it as the parent. If a later step fails, the
    // destructor still destroys the popup.
    if (!CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, L"Quillon", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                         kWidth, kHeight, owner, nullptr, GetModuleHandleW(nullptr), this))
        return false;
    if (!text_.Create(hwnd_, RECT{0, 0, kTextWidth, kTextHeight}, kTextId)) return false;
    html::THtmlFont font;
    font.Face = "Tahoma";
    font.SizePt = 10;  // 13 pixels at 96 DPI
    text_.SetFont(font);
    text_.SetColors(0x000000, kPanel);
    text_.HighContrast = [this] { return Contrast(); };
    text_.SetScrollable(true);
    text_.SetLinkKeys(true);
    // OnAnchor is looked up at click time, so it can be set or replaced after Create. The captured
    // `this` stays valid because the class cannot be copied and text_ is its member.
    text_.OnAnchorClick = [this](const std::string& anchor) {
        if (OnAnchor) OnAnchor(anchor);
    };
    return true;
}

std::optional<ui::access::THighContrastPalette> TourBubble::Contrast() const {
    return HighContrast ? HighContrast() : std::nullopt;
}

void TourBubble::MakePictures(const std::optional<ui::access::THighContrastPalette>& contrast) {
    // The pictures depend only on the DPI and the palette, so OnPaint can call this at each paint
    // at little cost. picturesDpi_ starts at 0, which makes the first call draw.
    if (picturesDpi_ == dpi_ && picturesContrast_ == contrast) return;
    picturesDpi_ = dpi_;
    picturesContrast_ = contrast;
    const int px = S(kPictureSize);
    int count = 0;
    const char* const* names = TourPictureNames(count);
    for (int i = 0; i < count; ++i) {
        // Drawn on the panel's white: the pictures need no transparency.
        auto bitmap = std::make_unique<Gdiplus::Bitmap>(px, px, PixelFormat32bppRGB);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), px, -px, 1, 32, BI_RGB};
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ReleaseDC(nullptr, screen);
        if (dib && dc) {
            HGDIOBJ old = SelectObject(dc, dib);
            {
                // Here the painter scales by dpi_ itself, so the drawing uses design units 0 to
                // 20; at 144 DPI they fill the 30 pixel bitmap. OnPaint works the other way, with
                // a 96 DPI painter and lengths already scaled by S.
                FontCache fonts(dpi_);
                Painter p(dc, dpi_, fonts);
                p.SetPalette(contrast ? &*contrast : nullptr);
                p.Fill({0, 0, kPictureSize, kPictureSize}, kPanel);
                DrawTourPicture(p, names[i], {0, 0, kPictureSize, kPictureSize});
            }
            // GDI may still hold batched calls; they must reach the DIB, and the DIB must leave
            // dc, before its pixels are copied into the GDI+ bitmap. After that copy the DIB can
            // be deleted.
            GdiFlush();
            SelectObject(dc, old);
            bitmap.reset(Gdiplus::Bitmap::FromHBITMAP(dib, nullptr));
        }
        if (dc) DeleteDC(dc);
        if (dib) DeleteObject(dib);
        // Ownership of the bitmap moves to the text. When no DC or DIB could be made, the blank
        // bitmap from above is registered instead.
        text_.SetNamedPicture(names[i], std::move(bitmap));
    }
}

void TourBubble::Show(const std::string& header, const std::string& markup, const RECT& control,
                      ui::TPopupDirection direction, UINT dpi) {
    if (!hwnd_) return;
    header_ = header;
    direction_ = direction;
    // MakePictures and Place both scale with dpi_, so it is stored ahead of them. MoveTo later
    // reuses this DPI and direction_, so a control that changed DPI needs a new Show.
    dpi_ = dpi;  // the painter draws in window pixels (its fonts stay at 96)
    MakePictures(Contrast());
    text_.SetText(markup);
    text_.ScrollTo(0);
    SetWindowTextW(text_.hwnd(), ToWide(HTMLToPlainText(markup)).c_str());  // read by screen readers
    // The last step's hover and press must not carry over: the bubble may now lie elsewhere, and
    // the next mouse move works out the hover afresh.
    hotClose_ = hotNext_ = pressedClose_ = pressedNext_ = false;
    SetWindowTextW(hwnd_, ToWide(header).c_str());  // for screen readers and tests
    // Placed before it is shown, so a hidden bubble appears at once in its final position and
    // shape. One that is already visible is moved in place, and the InvalidateRect below repaints
    // it with the new header.
    Place(control);
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void TourBubble::MoveTo(const RECT& control) {
    if (IsShowing()) Place(control);
}

void TourBubble::Hide() {
    if (hwnd_ && IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
}

void TourBubble::Place(const RECT& control) {
    MONITORINFO mi{sizeof(mi)};
    GetMonitorInfoW(MonitorFromRect(&control, MONITOR_DEFAULTTONEAREST), &mi);
    const RECT& w = mi.rcWork;
    placed_ = ui::PlaceBubble({control.left, control.top, control.right - control.left, control.bottom - control.top},
                              S(kWidth), S(kHeight), direction_, {w.left, w.top, w.right - w.left, w.bottom - w.top},
                              S(kArrow));
    // The window holds the body and the arrow.
    RECT all = ToRect(placed_.bubble);
    // The window rectangle is grown to take in the arrow tip; right and bottom are exclusive,
    // hence the + 1 below. Example at 96 DPI: a body at (100, 200) and a tip at (258, 184) give a
    // window from y 184 to 422, so the body starts 16 pixels down inside it.
    all.left = std::min<LONG>(all.left, placed_.tipX);
    all.top = std::min<LONG>(all.top, placed_.tipY);
    all.right = std::max<LONG>(all.right, placed_.tipX + 1);
    all.bottom = std::max<LONG>(all.bottom, placed_.tipY + 1);
    origin_ = {all.left, all.top};
    SetWindowPos(hwnd_, nullptr, all.left, all.top, all.right - all.left, all.bottom - all.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    // Shape: the rounded body and the arrow's triangle.
    const RECT body = BodyRect();
    HRGN region = CreateRoundRectRgn(body.left, body.top, body.right + 1, body.bottom + 1, S(10), S(10));
    const int half = S(9);
    // The arrow's base lies on the body's top or bottom edge when the arrow points up or down; its
    // two base corners then spread along x, otherwise along y. With half = 9 and a base at x 158
    // they are at 149 and 167.
    const bool vertical = placed_.baseY == placed_.bubble.Top || placed_.baseY == placed_.bubble.Bottom();
    POINT tri[3];
    const int bx = placed_.baseX - origin_.x, by = placed_.baseY - origin_.y;
    tri[0] = {placed_.tipX - origin_.x, placed_.tipY - origin_.y};
    if (vertical) {
        tri[1] = {bx - half, by};
        tri[2] = {bx + half, by};
    } else {
        tri[1] = {bx, by - half};
        tri[2] = {bx, by + half};
    }
    HRGN arrow = CreatePolygonRgn(tri, 3, WINDING);
    CombineRgn(region, region, arrow, RGN_OR);
    DeleteObject(arrow);
    SetWindowRgn(hwnd_, region, TRUE);  // the window owns the region now

    const int left = body.left + S(kPanelLeft) + S(kTextLeft), top = body.top + S(kHeaderHeight) + S(kTextTop);
    SetWindowPos(text_.hwnd(), nullptr, left, top, S(kTextWidth), S(kTextHeight), SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT TourBubble::BodyRect() const {
    return RECT{placed_.bubble.Left - origin_.x, placed_.bubble.Top - origin_.y, placed_.bubble.Right() - origin_.x,
                placed_.bubble.Bottom() - origin_.y};
}

RECT TourBubble::CloseRect() const {
    const RECT b = BodyRect();
    return RECT{b.right - S(28), b.top + S(5), b.right - S(8), b.top + S(23)};
}

// At 96 DPI and with the body at 0, 0 this is x 158 to 300 and y 190 to 208. The words are drawn
// right-aligned in it, so the clickable area reaches further left than they do.
RECT TourBubble::NextRect() const {
    const RECT b = BodyRect();
    const int panelTop = b.top + S(kHeaderHeight);
    return RECT{b.left + S(kPanelLeft + 150), panelTop + S(kPanelHeight - 22), b.left + S(kPanelLeft + kPanelWidth - 8),
                panelTop + S(kPanelHeight - 4)};
}

void TourBubble::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client{};
    GetClientRect(hwnd_, &client);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bmp);
    {
        // In high contrast the system's colours stand for the look's (the pictures in the text too).
        const std::optional<ui::access::THighContrastPalette> contrast = Contrast();
        MakePictures(contrast);
        // Drawn in window pixels: the painter works at 96 DPI units = pixels here.
        Painter p(mem, 96, fonts_);
        p.SetPalette(contrast ? &*contrast : nullptr);
        const RECT b = BodyRect();
        auto px = [](const RECT& r) { return ui::TBounds{r.left, r.top, r.right - r.left, r.bottom - r.top}; };
        p.Fill({0, 0, client.right, client.bottom}, kBack);
        // GetWindowRgn copies into an existing region, so an empty one is made for it. A popup
        // without borders has the same window and client coordinates, so the copy can be framed as
        // it is, outlining body and arrow in one line.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        if (GetWindowRgn(hwnd_, region) != ERROR) {
            HBRUSH navy = CreateSolidBrush(ToColorRef(p.C(kNavy)));
            FrameRgn(mem, region, navy, 1, 1);
            DeleteObject(navy);
        }
        DeleteObject(region);
        // header
        FontSpec headerFont{S(13), true};
        p.Text({b.left + S(10), b.top + S(3), b.right - b.left - S(44), S(kHeaderHeight) - S(4)}, header_, headerFont,
               kHeaderInk);
        // close button
        const RECT c = CloseRect();
        ui::TColor face = pressedClose_ ? 0x7FB8F0 : hotClose_ ? 0xC4E3FF : kButton, cross = kNavy;
        if (contrast) {
            // Both blues would become the highlight colour: a text-coloured cross on the window
            // colour, the highlight colour under the mouse.
            const bool lit = pressedClose_ || hotClose_;
            face = lit ? kLink : kPanel;
            cross = lit ? kPanel : 0x000000;
        }
        p.RoundFill(px(c), S(3), face, kNavy);
        const int ccx = (c.left + c.right) / 2, ccy = (c.top + c.bottom) / 2, k = S(4);
        p.Line(ccx - k, ccy - k, ccx + k, ccy + k, cross, S(2) * 0.75);
        p.Line(ccx + k, ccy - k, ccx - k, ccy + k, cross, S(2) * 0.75);
        // the white panel with its inner border
        const ui::TBounds panel{b.left + S(kPanelLeft), b.top + S(kHeaderHeight), S(kPanelWidth), S(kPanelHeight)};
        p.Fill(panel, kPanel);
        p.Frame({panel.Left - 1, panel.Top - 1, panel.Width + 2, panel.Height + 2}, kNavy);
        // "Weiter >"
        const RECT n = NextRect();
        p.Text(px(n), "Weiter >", FontSpec{S(11), false, true}, hotNext_ ? 0xFF0000 : kLink,
               DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top, mem,
           ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    EndPaint(hwnd_, &ps);
}

bool TourBubble::AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const {
    if (id != 1 && id != 2) return false;
    info = {};
    if (id == 1) {
        info.Name = "Schließen";
        info.Role = ui::access::TRole::PushButton;
        info.DefaultAction = ui::access::kActionPress;
        info.Shortcut = "Esc";
    } else {
        info.Name = "Weiter >";
        info.Role = ui::access::TRole::Link;
        info.DefaultAction = ui::access::kActionJump;
    }
    if (!IsShowing()) info.State |= ui::access::kInvisible;
    return true;
}

RECT TourBubble::AccessibleScreenRect(LONG id) const {
    RECT r = id == 1 ? CloseRect() : NextRect();
    MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LONG TourBubble::AccessibleIdAt(POINT client) const {
    const RECT c = CloseRect(), n = NextRect();
    if (PtInRect(&c, client)) return 1;
    if (PtInRect(&n, client)) return 2;
    return CHILDID_SELF;
}

void TourBubble::AccessibleDoDefaultAction(LONG id) {
    // As a click: the handlers may show the next step or hide the bubble.
    if (id == 1 && OnClose) OnClose();
    else if (id == 2 && OnNext) OnNext();
}

std::vector<HWND> TourBubble::AccessibleChildWindows() const {
    if (text_.hwnd() && IsWindowVisible(text_.hwnd())) return {text_.hwnd()};
    return {};
}

LRESULT TourBubble::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (LRESULT r = 0; access_.OnMessage(hwnd_, msg, wp, lp, r)) return r;  // screen readers
    if (IsContrastChange(msg, wp)) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    switch (msg) {
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        // OnPaint covers the whole client area, so erasing first would only flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: OnPaint(); return 0;
        case WM_MOUSEMOVE: {
            const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            const RECT c = CloseRect(), n = NextRect();
            const bool hc = PtInRect(&c, pt) != FALSE, hn = PtInRect(&n, pt) != FALSE;
            if (hc != hotClose_ || hn != hotNext_) {
                hotClose_ = hc;
                hotNext_ = hn;
                InvalidateRect(hwnd_, nullptr, FALSE);
            }
            if (!tracking_) {
                TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, hwnd_, 0};
                // Windows sends one WM_MOUSELEAVE per request and then forgets it, so tracking_ is
                // cleared there and the next move asks again. A failed request is retried on the
                // next move as well.
                tracking_ = TrackMouseEvent(&t) != FALSE;
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            tracking_ = false;
            if (hotClose_ || hotNext_) {
                hotClose_ = hotNext_ = false;
                InvalidateRect(hwnd_, nullptr, FALSE);
            }
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lp) == HTCLIENT && hotNext_) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN: {
            const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            const RECT c = CloseRect(), n = NextRect();
            pressedClose_ = PtInRect(&c, pt) != FALSE;
            pressedNext_ = PtInRect(&n, pt) != FALSE;
            if (pressedClose_ || pressedNext_) {
                // Capture brings the button-up here even when the mouse is let go outside the
                // bubble, so that the press can end.
                SetCapture(hwnd_);
                InvalidateRect(hwnd_, nullptr, FALSE);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            const RECT c = CloseRect(), n = NextRect();
            // A click counts when press and release hit the same part. Both results are taken
            // first, because the flags are cleared next and ReleaseCapture also sends
            // WM_CAPTURECHANGED, which clears them again. The callback runs last, after the press
            // state is settled.
            const bool close = pressedClose_ && PtInRect(&c, pt);
            const bool next = pressedNext_ && PtInRect(&n, pt);
            pressedClose_ = pressedNext_ = false;
            if (GetCapture() == hwnd_) ReleaseCapture();
            InvalidateRect(hwnd_, nullptr, FALSE);
            // The handlers may show the next step or hide the bubble.
            if (close && OnClose) OnClose();
            else if (next && OnNext) OnNext();
            return 0;
        }
        case WM_KEYDOWN:
            if (wp == VK_ESCAPE) {
                if (OnClose) OnClose();
                return 0;
            }
            break;
        case WM_CAPTURECHANGED:
            // Losing the capture to another window cancels the press, so a later button-up
            // triggers nothing.
            pressedClose_ = pressedNext_ = false;
            return 0;
        default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace quillon::win32
