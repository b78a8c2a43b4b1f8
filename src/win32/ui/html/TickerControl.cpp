/*
 * Draws a moving marquee of items in a child window, from a multimedia timer that ticks on its own
 * thread. The model decides positions, timing and links; this code renders each item once into a
 * bitmap, composes the bitmaps in a back buffer and copies that to the window. Ticks and WM_PAINT
 * share the back buffer, the window's own DC and the item bitmaps, so both work under the model's
 * lock. A tick does not run the wrap and deactivation handling itself but posts a message, so that
 * this happens on the UI thread. The timer must be stopped before the buffers or the window go
 * away.
 */
#include "win32/ui/html/TickerControl.h"

#include <mmsystem.h>

#include <cstdlib>
#include <shellapi.h>
#include <windowsx.h>

#include "ui/html/HtmlLayout.h"
#include "ui/html/MiniHtml.h"
#include "ui/ticker/TickerResult.h"
#include "util/Text.h"
#include "win32/ui/Dpi.h"
#include "win32/ui/html/GdiPlusCanvas.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

// Private messages that OnTimerTick posts to its own window; HandleMessage answers them on the UI
// thread.
constexpr UINT kMsgWrap = WM_APP + 1;
constexpr UINT kMsgDeactivated = WM_APP + 2;
constexpr UINT kMsgCursor = WM_APP + 3;

// The model's colours hold red in the high byte, a COLORREF holds it in the low one: 0xFF0000
// becomes RGB(255, 0, 0), which is 0x0000FF.
COLORREF ToColorRef(html::TColorRGB rgb) { return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); }

ticker::TTimerCaps SystemTimerCaps() {
    TIMECAPS tc{};
    // If the system does not report its limits, the model is given a range of 1 to 1000000 ms to
    // work with.
    if (timeGetDevCaps(&tc, sizeof(tc)) != MMSYSERR_NOERROR) return {1, 1000000};
    return {tc.wPeriodMin, tc.wPeriodMax};
}

// The rendered picture of an item.
class TItemBitmap : public ticker::TMarqueeItemImage {
public:
    // Takes ownership of the bitmap, which is deleted with this object.
    explicit TItemBitmap(HBITMAP bitmap) : bitmap_(bitmap) {}
    HBITMAP Get() const noexcept { return bitmap_.get(); }

private:
    unique_hbitmap bitmap_;
};

// Only web addresses are handed to the shell: an item's link must not start programs.
bool IsWebLink(const std::string& link) {
    // rfind from position 0 can match only at the very start, so this is a prefix test. Letter
    // case counts.
    const auto starts = [&](const char* p) { return link.rfind(p, 0) == 0; };
    return starts("https://") || starts("http://");
}

}  // namespace

// GDI+ has to be started before PrepareItem makes its first Graphics object.
TTickerControl::TTickerControl() : model_(this, SystemTimerCaps()) { EnsureGdiplus(); }

TTickerControl::~TTickerControl() {
    // No tick may run while the window and the buffers are taken down. DestroyWindow then sends
    // WM_DESTROY while the object is still whole, and the second StopTimer covers a timer started
    // in between; without a timer the call only tells the model so.
    StopTimer();
    if (hwnd_) DestroyWindow(hwnd_);
    StopTimer();
    ReleaseBackBuffer();
}

bool TTickerControl::Create(HWND parent, const RECT& rect, bool visible) {
    // Own DC: the tick takes the window's DC a hundred times a second.
    if (!RegisterWindowClass(kClassName, nullptr, nullptr, CS_DBLCLKS | CS_OWNDC)) return false;
    // Ticks draw straight into the window's DC, so WS_CLIPSIBLINGS is needed to keep them from
    // painting over siblings that lie above.
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0);
    HWND h = CreateWindowExW(0, kClassName, L"", style, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent, nullptr, GetModuleHandleW(nullptr), this);
    if (h) SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return h != nullptr;
}

void TTickerControl::SetImages(HIMAGELIST images, int designDpi) {
    // A tick on the timer thread may be in PrepareItem, which reads the list and its DPI together;
    // the lock keeps it from seeing a new list with the old DPI.
    model_.Lock();
    images_ = images;
    imagesDpi_ = designDpi;
    model_.Reset();
    model_.Unlock();
}

html::TSize TTickerControl::ClientSize() const { return model_.ClientSize(); }

void TTickerControl::Invalidate() {
    // The flag is cleared even without a window, so that the next paint or tick renders the whole
    // area instead of scrolling stale pixels.
    backValid_ = false;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// ---- timer ------------------------------------------------------------------------------

void TTickerControl::UpdateTimer(bool restart) {
    // The period of a running multimedia timer is fixed, so a new interval needs `restart`: the
    // old timer is stopped, which clears timerId_, and the second test then starts a new one.
    const bool wanted = model_.TimerWanted();
    if (timerId_ && (!wanted || restart)) StopTimer();
    if (wanted && !timerId_) StartTimer();
}

void TTickerControl::StartTimer() {
    // The resolution is kept in a field because timeEndPeriod must later be given the same value
    // as timeBeginPeriod.
    timerResolution_ = model_.TimerResolution();
    timeBeginPeriod(timerResolution_);
    timerId_ = timeSetEvent(model_.Interval(), timerResolution_, &TTickerControl::TimerProc,
                            reinterpret_cast<DWORD_PTR>(this),
                            TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
    // With no timer StopTimer returns early and would not undo the period, so a failed start has
    // to undo it here.
    if (!timerId_) timeEndPeriod(timerResolution_);
    model_.SetTimerRunning(timerId_ != 0);
}

void TTickerControl::StopTimer() {
    model_.SetTimerRunning(false);
    if (!timerId_) return;
    // Synchronous kill: waits for a tick in progress (which never waits for this thread).
    timeKillEvent(timerId_);
    timeEndPeriod(timerResolution_);
    timerId_ = 0;
}

void CALLBACK TTickerControl::TimerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) noexcept {
    try {
        reinterpret_cast<TTickerControl*>(user)->OnTimerTick();
    } catch (...) {
        // nothing may cross into the timer thread's caller
    }
}

// Timer thread (or the UI thread via TickNow).
void TTickerControl::OnTimerTick() {
    HWND hwnd = hwnd_;
    // A tick that finds the lock taken is dropped, not delayed. Waiting here could deadlock with a
    // UI thread that holds the lock while StopTimer waits for this tick to end.
    if (!hwnd || !model_.TryLock()) return;
    const ticker::TTickResult r = model_.Tick();
    if (r.Ran) {
        const html::TSize size = model_.ClientSize();  // kept current by WM_SIZE
        const RECT client{0, 0, size.Width, size.Height};
        if (EnsureBackBuffer(client.right, client.bottom) && client.right > 0 && client.bottom > 0) {
            HDC dc = GetDC(hwnd);
            if (!backValid_ || GetUpdateRect(hwnd, nullptr, FALSE)) {
                RenderArea(client);  // a repaint is pending anyway: the whole area
                if (dc) BitBlt(dc, 0, 0, client.right, client.bottom, backDc_.get(), 0, 0, SRCCOPY);
            } else {
                // Scroll the window's pixels (and the back buffer's) by the step; render and copy
                // only the strip that was uncovered.
                const int s = std::min<int>(r.Scrolled, std::max(client.right, client.bottom));
                // Example: in a client area of 200 x 20 that moves left by 2, dx is -2 and the
                // strip is x 198 to 200. The back buffer copies 198 columns from x = 2 to x = 0,
                // then only the strip is rendered.
                int dx = 0, dy = 0;
                RECT strip = client;
                if (model_.Orientation() == ticker::moVertical) {
                    dy = -s;
                    strip.top = client.bottom - s;
                } else if (model_.RightToLeft()) {
                    dx = s;
                    strip.right = s;
                } else {
                    dx = -s;
                    strip.left = client.right - s;
                }
                BitBlt(backDc_.get(), std::max(0, dx), std::max(0, dy), client.right - std::abs(dx),
                       client.bottom - std::abs(dy), backDc_.get(), std::max(0, -dx), std::max(0, -dy), SRCCOPY);
                RenderArea(strip);
                if (dc) {
                    RECT uncovered{};
                    // ScrollDC moves what is on the screen and reports the parts it could not
                    // fill. The back buffer has already been moved and completed, so these parts
                    // can be copied from it.
                    ScrollDC(dc, dx, dy, &client, &client, nullptr, &uncovered);
                    // Also what the scroll could not bring (parts that were covered).
                    UnionRect(&uncovered, &uncovered, &strip);
                    BitBlt(dc, uncovered.left, uncovered.top, uncovered.right - uncovered.left,
                           uncovered.bottom - uncovered.top, backDc_.get(), uncovered.left, uncovered.top, SRCCOPY);
                }
            }
            if (dc) ReleaseDC(hwnd, dc);
        }
    }
    const bool inside = model_.MouseIsInside();
    model_.Unlock();
    // Posted after the unlock and not sent: SendMessage would wait for the UI thread, which may
    // itself be waiting in StopTimer for this tick.
    if (r.Ran && inside) PostMessageW(hwnd, kMsgCursor, 0, 0);
    if (r.Wrapped) PostMessageW(hwnd, kMsgWrap, 0, 0);
    if (r.Deactivated) PostMessageW(hwnd, kMsgDeactivated, 0, 0);
}

// ---- painting ---------------------------------------------------------------------------

// Under the model's lock: the off-screen copy of the client area, kept between ticks so that
// a tick only moves pixels and renders the uncovered strip.
bool TTickerControl::EnsureBackBuffer(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // The buffer is reused only at exactly the same size; any other size builds a new one, whose
    // content counts as invalid until a full render.
    if (backDc_ && backSize_.cx == width && backSize_.cy == height) return true;
    ReleaseBackBuffer();
    HDC screen = GetDC(nullptr);
    // Made from the screen's DC, because a fresh memory DC holds a monochrome bitmap and a bitmap
    // compatible with it would have no colours.
    backBitmap_.reset(CreateCompatibleBitmap(screen, width, height));
    ReleaseDC(nullptr, screen);
    backDc_.reset(CreateCompatibleDC(nullptr));
    itemDc_.reset(CreateCompatibleDC(nullptr));
    if (!backBitmap_ || !backDc_ || !itemDc_) {
        ReleaseBackBuffer();
        return false;
    }
    backOld_ = SelectObject(backDc_.get(), backBitmap_.get());
    backSize_ = {width, height};
    backValid_ = false;
    return true;
}

void TTickerControl::ReleaseBackBuffer() noexcept {
    if (backDc_ && backOld_) SelectObject(backDc_.get(), backOld_);  // the bitmap must be out of the DC to be freed
    backOld_ = nullptr;
    backDc_.reset();
    itemDc_.reset();
    backBitmap_.reset();
    brush_.reset();
    backSize_ = {0, 0};
    backValid_ = false;
}

// Under the model's lock. Fills `area` of the back buffer with the control's colour and copies
// the items that meet it.
void TTickerControl::RenderArea(const RECT& area) {
    if (area.right <= area.left || area.bottom <= area.top || !backDc_) return;
    // The brush is cached by the colour as shown, so a change of the model's colour or of the
    // contrast palette makes a new one.
    if (!brush_ || brushColor_ != Shown(model_.Color())) {
        brushColor_ = Shown(model_.Color());
        brush_.reset(CreateSolidBrush(ToColorRef(brushColor_)));
    }
    ::FillRect(backDc_.get(), &area, brush_.get());
    const html::TRect clip{area.left, area.top, area.right, area.bottom};
    for (const ticker::TPlacedItem& p : model_.PaintPlan()) {
        if (!p.Rect.Intersects(clip)) continue;
        // An item without a picture, for instance after a failed PrepareItem, leaves just the
        // background in its place.
        const auto* bitmap = static_cast<const TItemBitmap*>(model_.Items()[p.Index].Image());
        if (!bitmap || !bitmap->Get()) continue;
        // Only the part inside the area is copied.
        const int left = std::max(p.Rect.Left, clip.Left), top = std::max(p.Rect.Top, clip.Top);
        const int right = std::min(p.Rect.Right, clip.Right), bottom = std::min(p.Rect.Bottom, clip.Bottom);
        SelectObjectGuard select(itemDc_.get(), bitmap->Get());
        // The source offset skips the part cut off: an item at Left = -30 in an area from 0 is
        // copied to x = 0 from its own column 30.
        BitBlt(backDc_.get(), left, top, right - left, bottom - top, itemDc_.get(), left - p.Rect.Left,
               top - p.Rect.Top, SRCCOPY);
    }
    // Only a render of the whole buffer makes it valid; a strip alone says nothing about the rest.
    if (area.left == 0 && area.top == 0 && area.right >= backSize_.cx && area.bottom >= backSize_.cy) backValid_ = true;
}

// Under the model's lock, UI thread. Items rendered in other colours than the palette's now are
// rendered again (same sizes: the scrolling goes on where it is).
void TTickerControl::RefreshContrast() {
    // Without a handler there is no palette and the items keep their own colours.
    std::optional<ui::access::THighContrastPalette> now = HighContrast ? HighContrast() : std::nullopt;
    if (now == contrast_) return;
    contrast_ = now;
    for (int i = 0; i < model_.Items().Count(); ++i) model_.Items()[i].Unprepare();
    backValid_ = false;
}

// Under the model's lock.
html::TColorRGB TTickerControl::Shown(html::TColorRGB look) const {
    return contrast_ ? ui::access::HighContrastColor(look, *contrast_) : look;
}

void TTickerControl::OnPaint() {
    // The lock spans BeginPaint..EndPaint: the window's own DC is shared with the tick.
    model_.Lock();
    RefreshContrast();  // a change of the system's colours repaints the window
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    // A valid buffer is copied as it is. If no buffer can be made nothing is drawn, but EndPaint
    // still ends the paint request.
    if (EnsureBackBuffer(rc.right, rc.bottom)) {
        if (!backValid_) RenderArea(rc);
        BitBlt(dc, 0, 0, rc.right, rc.bottom, backDc_.get(), 0, 0, SRCCOPY);
    }
    EndPaint(hwnd_, &ps);
    model_.Unlock();
}

// Under the model's lock, on either thread: renders the item once into a bitmap.
void TTickerControl::PrepareItem(ticker::TMarqueeItem& item) {
    // An item may be prepared before the window exists; 96 DPI is used then.
    const int dpi = hwnd_ ? static_cast<int>(WindowDpi(hwnd_)) : 96;
    const html::TSize client = model_.ClientSize();
    const bool vertical = model_.Orientation() == ticker::moVertical;
    unique_hdc dc(CreateCompatibleDC(nullptr));
    if (!dc) return;
    HDC screen = GetDC(nullptr);

    if (item.Style() == ticker::msOwnerDraw) {
        // An owner-drawn item is as large as the client area, at least 1 x 1 pixel, and has no
        // links.
        SIZE size{std::max(1, client.Width), std::max(1, client.Height)};
        unique_hbitmap bmp(CreateCompatibleBitmap(screen, size.cx, size.cy));
        ReleaseDC(nullptr, screen);
        if (!bmp) return;
        {
            SelectObjectGuard select(dc.get(), bmp.get());
            unique_hbrush brush(CreateSolidBrush(ToColorRef(Shown(model_.Color()))));
            RECT all{0, 0, size.cx, size.cy};
            ::FillRect(dc.get(), &all, brush.get());
            if (OnDrawItem) OnDrawItem(item, dc.get(), size);
        }
        // The inner block has ended, so the bitmap is out of `dc`. This matters because a bitmap
        // can be selected into only one DC at a time and RenderArea selects it into itemDc_.
        item.SetPrepared(size.cx, size.cy, {}, std::make_unique<TItemBitmap>(bmp.release()));
        return;
    }

    // The font's average character width pads the item: half of it on each side.
    const html::THtmlFont& font = model_.Font();
    int avgChar = 0;
    {
        // A negative height asks for the character height without internal leading: 9 points at 96
        // DPI give -12.
        unique_hfont hfont(CreateFontW(-MulDiv(font.SizePt, dpi, 72), 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL,
                                       font.Italic, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                                       ToWide(font.Face).c_str()));
        SelectObjectGuard select(dc.get(), hfont.get());
        TEXTMETRICW tm{};
        GetTextMetricsW(dc.get(), &tm);
        avgChar = tm.tmAveCharWidth;
    }

    std::string markup = item.Text();
    if (item.Style() == ticker::msText) {
        // Plain text as literal text; lines of a wrapped vertical item aligned by Alignment.
        markup = HtmlEscape(markup);
        if (vertical) {
            const char* align = item.Alignment() == ticker::maLeftOrTop       ? "left"
                                : item.Alignment() == ticker::maRightOrBottom ? "right"
                                                                              : "center";
            markup = std::string("<p align=\"") + align + "\">" + markup + "</p>";
        }
    }
    const html::TMiniHTML doc(markup);  // a text that does not parse is drawn as far as it was parsed
    html::TLayoutOptions options;
    options.Font = font;
    options.TextColor = model_.FontColor();
    options.LinkColor = model_.FontColor();
    options.RightToLeft = model_.RightToLeft();
    // Room for the padding is taken off the wrap width: a client width of 200 and avgChar 7 wrap
    // at 193, and the padded bitmap is at most 200 wide if the text keeps to that width.
    options.MaxWidth = vertical ? std::max(1, client.Width - avgChar) : 0;
    const THtmlImageSources sources{FixedImages(images_), &SystemSmallImageList, &fileImages_, imagesDpi_};
    html::THtmlLayout layout;
    {
        Gdiplus::Graphics g(dc.get());
        TGdiPlusCanvas canvas(g, dpi, sources);
        layout = html::LayoutHtml(doc, canvas, options);
    }
    // The layout was measured without a bitmap, and its size now fixes the bitmap's. With avgChar
    // 7 the text starts at x = 3, leaving 4 pixels on the right.
    const int width = std::max(1, layout.Width + avgChar);
    const int height = std::max(1, layout.Height);
    unique_hbitmap bmp(CreateCompatibleBitmap(screen, width, height));
    ReleaseDC(nullptr, screen);
    if (!bmp) return;
    {
        SelectObjectGuard select(dc.get(), bmp.get());
        unique_hbrush brush(CreateSolidBrush(ToColorRef(Shown(model_.Color()))));
        RECT all{0, 0, width, height};
        ::FillRect(dc.get(), &all, brush.get());
        Gdiplus::Graphics g(dc.get());
        TGdiPlusCanvas canvas(g, dpi, sources);
        canvas.SetPalette(contrast_ ? &*contrast_ : nullptr);
        html::DrawHtmlLayout(layout, canvas, avgChar / 2, 0);
    }
    // The links move by the same amount as the drawn text, otherwise the clickable areas would lie
    // left of the words.
    layout.Links.Offset(avgChar / 2, 0);
    item.SetPrepared(width, height, std::move(layout.Links), std::make_unique<TItemBitmap>(bmp.release()));
}

// ---- mouse ------------------------------------------------------------------------------

void TTickerControl::UpdateCursor() {
    // Asks for the pointer's real position, because this also runs from kMsgCursor: the items move
    // under a pointer at rest, so a link can come or go without a mouse message.
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(hwnd_, &p);
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    const bool inside = PtInRect(&rc, p) != FALSE;
    const bool link = model_.UpdateActiveLink(p.x, p.y, inside);
    // While a window of this thread has the mouse captured, the cursor is left to it.
    if (inside && IsWindowEnabled(hwnd_) && GetCapture() == nullptr)
        SetCursor(LoadCursorW(nullptr, link ? IDC_HAND : IDC_ARROW));
}

LRESULT TTickerControl::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: {
        RECT rc{};
        GetClientRect(hwnd_, &rc);
        // The model gets its size before it is told that the window exists, so that its first work
        // with the window has real dimensions.
        model_.Resize({rc.right, rc.bottom});
        model_.SetHandleAllocated(true);
        return 0;
    }
    case WM_DESTROY:
        model_.SetHandleAllocated(false);  // stops the timer
        StopTimer();
        // Taken after the timer has stopped, so the buffers are not released under a drawing tick.
        model_.Lock();
        ReleaseBackBuffer();
        model_.Unlock();
        return 0;
    case WM_SIZE:
        model_.Resize({LOWORD(lp), HIWORD(lp)});
        return 0;
    case WM_DPICHANGED_AFTERPARENT:
        // The item pictures were rendered for the old DPI.
        model_.Reset();
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased: OnPaint covers the whole client area, and erasing first
        // would flicker.
        return 1;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT) {
            UpdateCursor();
            // TRUE keeps the default handling from setting the cursor again.
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        // A tracking request ends with the WM_MOUSELEAVE it delivers, so the flag is cleared there
        // and the next move asks again.
        if (!trackingMouse_) {
            TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd_, 0};
            trackingMouse_ = TrackMouseEvent(&tme) != FALSE;
        }
        model_.UpdateActiveLink(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), true);
        return 0;
    case WM_MOUSELEAVE:
        trackingMouse_ = false;
        model_.UpdateActiveLink(0, 0, false);
        return 0;
    case WM_LBUTTONUP: {
        // The items may have moved since the last mouse message, so the link is looked up again at
        // the point of release before it is clicked.
        model_.UpdateActiveLink(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), true);
        const std::string link = model_.ClickActiveLink();
        if (!link.empty() && IsWebLink(link))
            ShellExecuteW(hwnd_, L"open", ToWide(link).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return 0;
    }
    case kMsgCursor:
        // The pointer may have left between the tick's post and now.
        if (model_.MouseIsInside()) UpdateCursor();
        return 0;
    case kMsgWrap:
        model_.RaiseWrap();
        return 0;
    case kMsgDeactivated:
        model_.CompleteDeactivation();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

std::unique_ptr<TTickerControl> CreateResultTicker(HWND parent, const RECT& buttonRect) {
    auto t = std::make_unique<TTickerControl>();
    const int height = Scale(20, WindowDpi(parent));
    // The ticker sits directly on top of the button and is as wide: with a height of 30 and a
    // button top of 100 it spans y 70 to 100. It is created hidden, the caller owns it and must
    // show it, and the result is null if the window cannot be made.
    const RECT rect{buttonRect.left, buttonRect.top - height, buttonRect.right, buttonRect.top};
    if (!t->Create(parent, rect, false)) return nullptr;
    ticker::ConfigureResultTicker(t->Model());
    return t;
}

}  // namespace quillon::win32
