#include "win32/ui/WidgetHost.h"

#include "win32/ui/HintTooltip.h"

#include "win32/util/WinString.h"

namespace quillon::win32 {

WidgetHost::~WidgetHost() {
    if (tooltip_ && IsWindow(tooltip_)) DestroyWindow(tooltip_);
}

void WidgetHost::Attach(HWND window, UINT dpi) {
    window_ = window;
    SetDpi(dpi);
    tooltip_ = CreateHintTooltip(window, 400);
}

void WidgetHost::SetDpi(UINT dpi) {
    dpi_ = dpi ? dpi : 96;
    fonts_.SetDpi(dpi_);
}

Widget& WidgetHost::Add(std::unique_ptr<Widget> widget, std::function<ui::TBounds()> bounds,
                        std::function<bool()> visibleWhen) {
    widget->bounds = std::move(bounds);
    widget->visibleWhen = std::move(visibleWhen);
    widgets_.push_back(std::move(widget));
    return *widgets_.back();
}

POINT WidgetHost::ToDesign(POINT client) const {
    return POINT{MulDiv(client.x, 96, static_cast<int>(dpi_)), MulDiv(client.y, 96, static_cast<int>(dpi_))};
}

Widget* WidgetHost::WidgetAt(POINT client) const {
    const POINT d = ToDesign(client);
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
        Widget* w = it->get();
        if (w->Interactive() && w->IsShown() && w->Bounds().Contains(d.x, d.y)) return w;
    }
    return nullptr;
}

void WidgetHost::Invalidate() const {
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

void WidgetHost::PaintTo(HDC dc, const RECT& client, ui::TColor background, const std::function<void(Painter&)>& extra,
                         const RECT* clip) {
    const RECT area = clip ? *clip : client;
    SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    Painter p(dc, dpi_, fonts_);
    SetDCBrushColor(dc, ToColorRef(background));
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    for (auto& w : widgets_) {
        if (!w->IsShown()) continue;
        if (clip) {
            RECT wr = p.R(w->Bounds()), hit{};
            InflateRect(&wr, 2, 2);  // anti-aliased edges reach a pixel beyond the bounds
            if (!IntersectRect(&hit, &wr, clip)) continue;
        }
        WidgetState st;
        st.hot = w.get() == hot_ && (!pressed_ || pressed_ == hot_);
        st.pressed = w.get() == pressed_ && w.get() == hot_;
        w->Paint(p, st);
    }
    if (extra) extra(p);
    p.G().Flush();
    RestoreDC(dc, -1);
}

void WidgetHost::Paint(ui::TColor background, const std::function<void(Painter&)>& extra) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    RECT rc{};
    GetClientRect(window_, &rc);
    if (rc.right > 0 && rc.bottom > 0) {
        if (!buffer_ || rc.right > bufferSize_.cx || rc.bottom > bufferSize_.cy) {
            bufferSize_ = SIZE{std::max<LONG>(rc.right, bufferSize_.cx), std::max<LONG>(rc.bottom, bufferSize_.cy)};
            buffer_.reset(CreateCompatibleBitmap(dc, bufferSize_.cx, bufferSize_.cy));
        }
        unique_hdc mem(CreateCompatibleDC(dc));
        SelectObjectGuard sel(mem.get(), buffer_.get());
        PaintTo(mem.get(), rc, background, extra, &ps.rcPaint);
        BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top,
               mem.get(), ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    }
    EndPaint(window_, &ps);
}

void WidgetHost::UpdateTip(Widget* w, POINT design) {
    const std::string text = w ? w->HintAt(design.x, design.y) : std::string();
    if (!tooltip_ || text == tipText_) return;
    tipText_ = text;
    tipWide_ = ToWide(text);
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = window_;
    ti.uId = reinterpret_cast<UINT_PTR>(window_);
    ti.lpszText = tipWide_.data();
    SendMessageW(tooltip_, TTM_POP, 0, 0);
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tooltip_, TTM_ACTIVATE, text.empty() ? FALSE : TRUE, 0);
}

bool WidgetHost::OnMouseMove(POINT client) {
    if (!tracking_ && window_) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, window_, 0};
        tracking_ = TrackMouseEvent(&tme) != FALSE;
    }
    Widget* w = WidgetAt(client);
    const POINT d = ToDesign(client);
    if (pressed_) pressed_->MouseDrag(d.x, d.y);
    if (w != hot_) {
        hot_ = w;
        Invalidate();
    }
    UpdateTip(w, d);
    if (pressed_) Invalidate();
    return w != nullptr || pressed_ != nullptr;
}

bool WidgetHost::OnLButtonDown(POINT client) {
    Widget* w = WidgetAt(client);
    if (!w) return false;
    pressed_ = w;
    hot_ = w;
    SetCapture(window_);
    const POINT d = ToDesign(client);
    w->MouseDown(d.x, d.y);
    Invalidate();
    return true;
}

bool WidgetHost::OnLButtonUp(POINT client) {
    Widget* w = pressed_;
    if (!w) return false;
    pressed_ = nullptr;
    if (GetCapture() == window_) ReleaseCapture();
    const POINT d = ToDesign(client);
    if (w->IsShown() && w->Bounds().Contains(d.x, d.y)) w->Click(d.x, d.y);
    Invalidate();
    return true;
}

bool WidgetHost::OnLButtonDblClk(POINT client) {
    Widget* w = WidgetAt(client);
    if (!w) return false;
    const POINT d = ToDesign(client);
    w->DoubleClick(d.x, d.y);
    Invalidate();
    return true;
}

void WidgetHost::OnMouseLeave() {
    tracking_ = false;
    if (hot_ && !pressed_) {
        hot_ = nullptr;
        Invalidate();
    }
    UpdateTip(nullptr, POINT{});
}

bool WidgetHost::OnSetCursor(POINT client) const {
    const Widget* w = pressed_ ? pressed_ : WidgetAt(client);
    HCURSOR cursor = w ? w->Cursor() : nullptr;
    if (!cursor) return false;
    SetCursor(cursor);
    return true;
}

void WidgetHost::OnCaptureLost() {
    if (pressed_) {
        pressed_ = nullptr;
        Invalidate();
    }
}

}  // namespace quillon::win32
