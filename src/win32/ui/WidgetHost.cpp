#include "win32/ui/WidgetHost.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <tuple>

#include "win32/ui/HintTooltip.h"
#include "win32/ui/html/HtmlLabel.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

struct HhookTraits {
    // SetWindowsHookExW returns null on failure, so a failed installation counts as holding no
    // hook.
    static HHOOK invalid() noexcept { return nullptr; }
    static void close(HHOOK h) noexcept { ::UnhookWindowsHookEx(h); }
};
using unique_hhook = unique_any<HHOOK, HhookTraits>;

// The hosts of this thread that take Tab from their child windows, and the message-filter hook
// they share. IsDialogMessage in the message loop runs the filter (MSGF_DIALOGBOX) before its
// own Tab handling, which knows only child windows, not the controls drawn in the host.
struct KeyboardHosts {
    std::vector<WidgetHost*> hosts;  // not owned; each host removes itself when it goes
    unique_hhook hook;
};

// Created with the first keyboard host of the thread and deleted with the last one, so nothing
// of it is left for thread or process exit.
thread_local KeyboardHosts* threadHosts = nullptr;

// Shared edges count as inside, so a child window exactly as large as a panel is still held by it.
bool Holds(const ui::TBounds& outer, const ui::TBounds& inner) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

// Reading order: a control on the same line reads before another when it starts further left,
// otherwise the one higher up reads first.
bool ReadsBefore(const ui::TBounds& a, const ui::TBounds& b) {
    // Spans of 10 to 30 and 25 to 45 overlap by 5, so the left edges decide. Spans that merely
    // touch overlap by 0 and are ordered by their tops.
    const int overlap = std::min(a.Bottom(), b.Bottom()) - std::max(a.Top, b.Top);
    return overlap > 0 ? a.Left < b.Left : a.Top < b.Top;
}

// A dotted focus rectangle that shows on light and dark faces alike: a white frame `s` device
// pixels wide with black dots of s x s on it, one dot's width apart.
void DrawFocusRing(HDC dc, const RECT& rc, int s) {
    // Two frame sides and a gap between them need three dot widths; a smaller rectangle gets no
    // ring.
    if (rc.right - rc.left < 3 * s || rc.bottom - rc.top < 3 * s) return;
    // The stock DC brush takes its colour from the DC, so two colours need no brush objects that
    // would have to be deleted.
    auto* brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    auto fill = [&](int l, int t, int r, int b, COLORREF c) {
        SetDCBrushColor(dc, c);
        const RECT x{l, t, r, b};
        FillRect(dc, &x, brush);
    };
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    fill(rc.left, rc.top, rc.right, rc.top + s, white);
    fill(rc.left, rc.bottom - s, rc.right, rc.bottom, white);
    fill(rc.left, rc.top, rc.left + s, rc.bottom, white);
    fill(rc.right - s, rc.top, rc.right, rc.bottom, white);
    // With s = 1 and left = 10 the dots fall on 10, 12, 14 and so on; min cuts the last dot at the
    // right edge.
    for (int x = rc.left; x < rc.right; x += 2 * s) {
        fill(x, rc.top, std::min<int>(x + s, rc.right), rc.top + s, black);
        fill(x, rc.bottom - s, std::min<int>(x + s, rc.right), rc.bottom, black);
    }
    // The corner dots belong to the horizontal runs, so the sides start one gap below the top dot
    // and end above the bottom row.
    for (int y = rc.top + 2 * s; y < rc.bottom - s; y += 2 * s) {
        fill(rc.left, y, rc.left + s, std::min<int>(y + s, rc.bottom - s), black);
        fill(rc.right - s, y, rc.right, std::min<int>(y + s, rc.bottom - s), black);
    }
}

}  // namespace

WidgetHost::~WidgetHost() {
    // A host enters the list in EnableKeyboard, so one that never enabled the keyboard has nothing
    // to remove. Without the removal the hook would call into a destroyed host.
    if (keyboard_ && threadHosts) {
        std::vector<WidgetHost*>& hosts = threadHosts->hosts;
        hosts.erase(std::remove(hosts.begin(), hosts.end(), this), hosts.end());
        if (hosts.empty()) {
            delete threadHosts;  // removes the hook
            threadHosts = nullptr;
        }
    }
    // The handle can outlast the tooltip window itself, hence the check before destroying it.
    if (tooltip_ && IsWindow(tooltip_)) DestroyWindow(tooltip_);
}

// The methods that depend on window_ mostly test it for null, so widgets can be added before the
// window exists.
void WidgetHost::Attach(HWND window, UINT dpi) {
    window_ = window;
    SetDpi(dpi);
}

// The tooltip is created lazily, on the first mouse move over a widget that has a hint at that
// point. The same message is then relayed, so the new tooltip sees the move that caused it.
void WidgetHost::RelayToHint(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (!tooltip_ && msg == WM_MOUSEMOVE && window_) {
        // Coordinates can be negative while the mouse is captured. The cast to short turns 0xFFFB
        // into -5, where the bare LOWORD would give 65531.
        const POINT client{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        const POINT d = ToDesign(client);
        try {
            if (Widget* w = WidgetAt(client); w && !w->HintAt(d.x, d.y).empty()) tooltip_ = CreateHintTooltip(window_, 400);
        } catch (...) {
            return;  // no memory for the hint's text: no hint
        }
    }
    RelayToTooltip(tooltip_, window_, msg, wp, lp);
}

void WidgetHost::SetDpi(UINT dpi) {
    // Zero counts as 96, because ToDesign divides by dpi_ and MulDiv answers -1 for a zero
    // divisor.
    dpi_ = dpi ? dpi : 96;
    fonts_.SetDpi(dpi_);
}

// The position in the list has meaning: later widgets paint over earlier ones, win hit tests
// against them and follow them in Tab order. The returned reference survives further additions
// because the vector holds pointers, not the widgets themselves.
Widget& WidgetHost::Add(std::unique_ptr<Widget> widget, std::function<ui::TBounds()> bounds,
                        std::function<bool()> visibleWhen) {
    widget->bounds = std::move(bounds);
    widget->visibleWhen = std::move(visibleWhen);
    widgets_.push_back(std::move(widget));
    return *widgets_.back();
}

POINT WidgetHost::ToDesign(POINT client) const {
    // At 144 DPI the client point 300,150 becomes 200,100; MulDiv rounds to the nearest pixel.
    return POINT{MulDiv(client.x, 96, static_cast<int>(dpi_)), MulDiv(client.y, 96, static_cast<int>(dpi_))};
}

Widget* WidgetHost::WidgetAt(POINT client) const {
    const POINT d = ToDesign(client);
    // Backwards, so that of overlapping widgets the one painted last gets the mouse. Hidden and
    // non-interactive ones let the point through to what lies below.
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
        Widget* w = it->get();
        if (w->Interactive() && w->IsShown() && w->Bounds().Contains(d.x, d.y)) return w;
    }
    return nullptr;
}

Widget* WidgetHost::FindByName(std::string_view name) const {
    // Plain areas have an empty name, so an empty search would otherwise find the first of them.
    if (name.empty()) return nullptr;
    for (const auto& w : widgets_)
        if (w->Name() == name) return w.get();
    return nullptr;
}

void WidgetHost::Invalidate() const {
    // No background erase is requested, since painting fills the background itself and an erase
    // would flicker.
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

// Without `clip` the whole client area is drawn. `clip` limits the background and skips widgets
// outside it, and `region` narrows that further to the parts that really need paint. The caller's
// DC state is saved first and restored at the end.
void WidgetHost::PaintTo(HDC dc, const RECT& client, ui::TColor background, const std::function<void(Painter&)>& extra,
                         const RECT* clip, HRGN region) {
    const RECT area = clip ? *clip : client;
    SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    if (region) ExtSelectClipRgn(dc, region, RGN_AND);
    Painter p(dc, dpi_, fonts_, &pictures_);
    // Kept in a local for the whole paint, because the painter is handed a pointer to the palette.
    const std::optional<ui::access::THighContrastPalette> contrast =
        highContrast ? highContrast() : std::optional<ui::access::THighContrastPalette>();
    if (contrast) p.SetPalette(&*contrast);  // the system's colours instead of the look's
    SetDCBrushColor(dc, ToColorRef(p.C(background)));
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    for (auto& w : widgets_) {
        if (!w->IsShown()) continue;
        if (clip) {
            RECT wr = p.R(w->Bounds()), hit{};
            InflateRect(&wr, 2, 2);  // anti-aliased edges reach a pixel beyond the bounds
            if (!IntersectRect(&hit, &wr, clip)) continue;
            // Two changed gauges at opposite ends give a wide bounding rectangle; a widget between
            // them passes the test above but not this one.
            if (region && !RectInRegion(region, &wr)) continue;
        }
        WidgetState st;
        // During a press no other widget lights up. Press A and drag onto B: neither looks hot and
        // A is drawn released; back over A, it looks hot and pressed again.
        st.hot = w.get() == hot_ && (!pressed_ || pressed_ == hot_);
        st.pressed = w.get() == pressed_ && w.get() == hot_;
        w->Paint(p, st);
    }
    if (extra) extra(p);
    // Pending drawing has to reach the DC before the focus ring, which is drawn straight onto it
    // with GDI.
    p.G().Flush();
    // Focus is checked before the ring is drawn, so a widget hidden or disabled since the last
    // input gets none. The ring comes last and lies over the widgets and the extra drawing.
    ValidateFocus();
    if (Widget* f = FocusedWidget(); f && cues_) DrawFocusRing(dc, p.R(f->FocusBounds()), std::max(1, p.S(1)));
    RestoreDC(dc, -1);
    access_.NotifyChanges(window_);  // what was painted is what a screen reader is told
}

void WidgetHost::Paint(ui::TColor background, const std::function<void(Painter&)>& extra) {
    // Several controls changed apart from each other (two core gauges): only they are painted,
    // not everything in the rectangle round them. The paint DC is clipped to the region, so
    // the copy below leaves the rest of the rectangle alone.
    unique_hrgn update(CreateRectRgn(0, 0, 0, 0));
    // The region must be fetched before BeginPaint, which validates it and leaves it empty. If the
    // region object could not be created, painting falls back to the bounding rectangle.
    const bool complex = update && GetUpdateRgn(window_, update.get(), FALSE) == COMPLEXREGION;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    RECT rc{};
    GetClientRect(window_, &rc);
    // A minimised window has an empty client area. BeginPaint and EndPaint still run then, or
    // Windows would keep sending WM_PAINT.
    if (rc.right > 0 && rc.bottom > 0) {
        if (buffer_.Ensure(dc, rc.right, rc.bottom)) {
            // The buffer covers the whole client area, so widgets draw at their normal coordinates
            // while just the invalid rectangle is drawn and copied.
            PaintTo(buffer_.dc(), rc, background, extra, &ps.rcPaint, complex ? update.get() : nullptr);
            buffer_.CopyTo(dc, ps.rcPaint);
        }
    }
    EndPaint(window_, &ps);
}

void WidgetHost::UpdateTip(Widget* w, POINT design) {
    const std::string text = w ? w->HintAt(design.x, design.y) : std::string();
    // Without a tooltip the text is not remembered, so the first hint still counts as a change
    // once the tooltip exists.
    if (!tooltip_ || text == tipText_) return;
    tipText_ = text;
    tipWide_ = ToWide(text);
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = window_;
    ti.uId = reinterpret_cast<UINT_PTR>(window_);
    ti.lpszText = tipWide_.data();
    // The visible tip is taken down before its text changes; the new one then appears after the
    // usual delay. An empty text switches the tooltip off until the mouse reaches another hint.
    SendMessageW(tooltip_, TTM_POP, 0, 0);
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tooltip_, TTM_ACTIVATE, text.empty() ? FALSE : TRUE, 0);
}

// A change of the lit control repaints the two controls, not the window.
void WidgetHost::SetHot(Widget* w) {
    if (w == hot_) return;
    // The old widget is invalidated before hot_ moves on and the new one after it, so both are
    // repainted with their new looks.
    InvalidateFocus(hot_);
    hot_ = w;
    InvalidateFocus(hot_);
}

bool WidgetHost::OnMouseMove(POINT client) {
    Widget* w = WidgetAt(client);
    leave_.Want(window_, w != nullptr || pressed_ != nullptr);  // the leave matters only then
    const POINT d = ToDesign(client);
    // The pressed widget receives moves wherever the mouse is, also outside its bounds, so a
    // slider can follow a drag that leaves it.
    if (pressed_) pressed_->MouseDrag(d.x, d.y);
    SetHot(w);
    UpdateTip(w, d);
    // A drag may change the model and with it other widgets, so the whole window is repainted
    // rather than the two SetHot marks.
    if (pressed_) Invalidate();
    return w != nullptr || pressed_ != nullptr;
}

bool WidgetHost::OnLButtonDown(POINT client) {
    Widget* w = WidgetAt(client);
    if (!w) return false;
    pressed_ = w;
    // Set directly instead of through SetHot, as the whole window is invalidated below anyway.
    hot_ = w;
    leave_.Want(window_, true);
    if (keyboard_ && w->TabStop()) SetFocusedWidget(w);  // a click focuses, as on a button
    // With the capture the button-up arrives here even when the mouse is released outside the
    // window; without it pressed_ would stay set.
    SetCapture(window_);
    const POINT d = ToDesign(client);
    w->MouseDown(d.x, d.y);
    Invalidate();
    return true;
}

bool WidgetHost::OnLButtonUp(POINT client) {
    Widget* w = pressed_;
    if (!w) return false;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once: OnCaptureLost then
    // finds no press to cancel.
    pressed_ = nullptr;
    if (GetCapture() == window_) ReleaseCapture();
    const POINT d = ToDesign(client);
    // Releasing outside the pressed widget cancels the click, as on a system button. The widget is
    // also skipped if it was hidden during the press.
    if (w->IsShown() && w->Bounds().Contains(d.x, d.y)) w->Click(d.x, d.y);
    Invalidate();
    return true;
}

// Windows sends the second press of a double click as this message instead of a button-down.
// pressed_ therefore stays null and the button-up that follows does nothing, so the action has to
// run here.
bool WidgetHost::OnLButtonDblClk(POINT client) {
    Widget* w = WidgetAt(client);
    if (!w) return false;
    const POINT d = ToDesign(client);
    w->DoubleClick(d.x, d.y);
    Invalidate();
    return true;
}

void WidgetHost::OnMouseLeave() {
    leave_.Left();
    // During a press the hot widget is kept, and OnMouseMove updates it from the captured moves.
    if (!pressed_) SetHot(nullptr);
    UpdateTip(nullptr, POINT{});
}

bool WidgetHost::OnSetCursor(POINT client) const {
    // A pressed widget keeps its cursor while it is dragged beyond its bounds. False leaves the
    // choice of cursor to the caller.
    const Widget* w = pressed_ ? pressed_ : WidgetAt(client);
    HCURSOR cursor = w ? w->Cursor() : nullptr;
    if (!cursor) return false;
    SetCursor(cursor);
    return true;
}

// Losing the capture to another window drops the press without a click.
void WidgetHost::OnCaptureLost() {
    if (pressed_) {
        pressed_ = nullptr;
        Invalidate();
    }
}

}  // namespace quillon::win32

// ---- keyboard ----

namespace quillon::win32 {

bool WidgetHost::HasKeyboardFocus() const { return window_ && GetFocus() == window_; }

// focused_ is remembered while the window lacks the keyboard focus, so it can come back later;
// until then this returns null and no ring is drawn and no key delivered.
Widget* WidgetHost::FocusedWidget() const {
    if (!focused_ || !HasKeyboardFocus() || !focused_->IsShown() || !focused_->TabStop()) return nullptr;
    return focused_;
}

// Called from the focus, key and activation handlers, so it must be cheap to repeat: after the
// first call it returns at once.
void WidgetHost::EnableKeyboard() {
    if (keyboard_) return;
    keyboard_ = true;
    if (!threadHosts) threadHosts = new KeyboardHosts;
    KeyboardHosts& k = *threadHosts;
    k.hosts.push_back(this);
    // One hook serves all hosts of the thread. If installing it fails, the next host to enable the
    // keyboard tries again.
    if (!k.hook) k.hook.reset(SetWindowsHookExW(WH_MSGFILTER, &WidgetHost::MessageFilter, nullptr, GetCurrentThreadId()));
}

void WidgetHost::InvalidateFocus(const Widget* w) const {
    if (!w || !window_) return;
    // The focus rectangle may reach beyond the bounds, so the union of both is repainted, with 2
    // device pixels more for rounding and soft edges.
    const ui::TBounds a = w->Bounds(), f = w->FocusBounds();
    const int l = std::min(a.Left, f.Left), t = std::min(a.Top, f.Top);
    const int r = std::max(a.Right(), f.Right()), b = std::max(a.Bottom(), f.Bottom());
    const int d = static_cast<int>(dpi_);
    RECT rc{MulDiv(l, d, 96) - 2, MulDiv(t, d, 96) - 2, MulDiv(r, d, 96) + 2, MulDiv(b, d, 96) + 2};
    InvalidateRect(window_, &rc, FALSE);
}

// A focused control that was hidden (page change) or disabled loses the focus for good.
void WidgetHost::ValidateFocus() {
    if (!focused_ || (focused_->IsShown() && focused_->TabStop())) return;
    if (focused_->IsShown()) InvalidateFocus(focused_);  // disabled: its rectangle must go
    focused_ = nullptr;
}

void WidgetHost::SetFocusedWidget(Widget* w) {
    const bool changed = w != focused_;
    if (changed) InvalidateFocus(focused_);
    focused_ = w;
    InvalidateFocus(w);
    // Announced here only if the window already has the focus. Otherwise OnSetFocus announces the
    // widget when the focus arrives, so a screen reader is not told too early.
    if (changed && w && HasKeyboardFocus()) NotifyWinEvent(EVENT_OBJECT_FOCUS, window_, OBJID_CLIENT, AccessibleId(w));
}

// Returns an odd sort key that fits a child window between the widgets, whose keys are twice their
// index. If the child follows widget 3 and precedes widget 4, the result is 7, between 6 and 8.
int WidgetHost::ChildSlot(const ui::TBounds& child) const {
    const int n = static_cast<int>(widgets_.size());
    // The drawn panel that holds the child: the smallest shown area that is no tab stop.
    int panel = -1;
    long long panelArea = LLONG_MAX;
    for (int i = 0; i < n; ++i) {
        const Widget& w = *widgets_[static_cast<std::size_t>(i)];
        if (!w.IsShown() || w.TabStop()) continue;
        const ui::TBounds b = w.Bounds();
        const long long area = static_cast<long long>(b.Width) * b.Height;
        // With equal areas the later panel wins, since it is painted on top. Empty panels are
        // ignored.
        if (area > 0 && area <= panelArea && Holds(b, child)) {
            panel = i;
            panelArea = area;
        }
    }
    // Among the panel's controls (painted after it) the child follows the last one that reads
    // before it; with none, it leads them; in a panel without controls it takes the panel's place.
    int after = -1, before = -1;
    for (int i = panel + 1; i < n; ++i) {
        const Widget& w = *widgets_[static_cast<std::size_t>(i)];
        if (!w.IsShown() || !w.TabStop()) continue;
        const ui::TBounds b = w.Bounds();
        // Without a panel, all shown tab stops of the window are candidates.
        if (panel >= 0 && !Holds(widgets_[static_cast<std::size_t>(panel)]->Bounds(), b)) continue;
        if (ReadsBefore(b, child)) after = i;
        else if (before < 0) before = i;
    }
    if (after >= 0) return 2 * after + 1;
    if (before >= 0) return 2 * before - 1;
    // With neither panel nor controls the key is 2n + 1, beyond the key of the last widget.
    return 2 * (panel >= 0 ? panel : n) + 1;
}

std::vector<WidgetHost::TabStopEntry> WidgetHost::TabOrder(HWND include) const {
    struct Keyed {
        int slot, top, left;  // controls: slot 2 * paint index; child windows: odd slots between
        TabStopEntry entry;
    };
    std::vector<Keyed> items;
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        Widget* w = widgets_[i].get();
        // Widget keys are even and unique, so top and left can stay 0; they decide only between
        // child windows that share an odd key.
        if (w->IsShown() && w->TabStop()) items.push_back({2 * static_cast<int>(i), 0, 0, {w, nullptr}});
    }
    if (window_)
        for (HWND c = GetWindow(window_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            const bool stop = (GetWindowLongPtrW(c, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(c) && IsWindowEnabled(c);
            // The child that holds the focus is listed even if it is no tab stop, so that
            // MoveFocus can continue from its place.
            if (!stop && c != include) continue;
            RECT rc{};
            GetWindowRect(c, &rc);
            // A RECT is passed as two points, which turns screen coordinates into client
            // coordinates in one call.
            MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rc), 2);
            const POINT tl = ToDesign(POINT{rc.left, rc.top}), br = ToDesign(POINT{rc.right, rc.bottom});
            const ui::TBounds b{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
            items.push_back({ChildSlot(b), b.Top, b.Left, {nullptr, c}});
        }
    std::stable_sort(items.begin(), items.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.slot, a.top, a.left) < std::tie(b.slot, b.top, b.left);
    });
    std::vector<TabStopEntry> order;
    order.reserve(items.size());
    for (const Keyed& k : items) order.push_back(k.entry);
    return order;
}

// Moves the focus one stop on, round the ends, through widgets and child windows alike. `from` is
// the window the key was meant for; null means the one that has the focus now.
void WidgetHost::MoveFocus(bool backward, HWND from) {
    if (!window_) return;
    EnableKeyboard();
    ValidateFocus();
    if (!from) from = GetFocus();
    // The direct child of the host that holds the focus window (a combo box holds an edit).
    HWND child = nullptr;
    for (HWND h = from; h && h != window_; h = GetParent(h))
        if (GetParent(h) == window_) {
            child = h;
            break;
        }
    const std::vector<TabStopEntry> order = TabOrder(child);
    const int n = static_cast<int>(order.size());
    if (n == 0) return;
    int current = -1;
    for (int i = 0; i < n && current < 0; ++i)
        if (child ? order[static_cast<std::size_t>(i)].child == child
                  : order[static_cast<std::size_t>(i)].widget && order[static_cast<std::size_t>(i)].widget == focused_)
            current = i;
    // Adding n - 1 steps back without going negative: with 4 stops, from 0 the result is 3. If the
    // current place is not in the list, Tab starts at the first stop and Shift+Tab at the last.
    const int next = current < 0 ? (backward ? n - 1 : 0) : (current + (backward ? n - 1 : 1)) % n;
    const TabStopEntry target = order[static_cast<std::size_t>(next)];
    // Using Tab makes the focus ring visible from now on, even if Windows had asked to hide it.
    if (!cues_) {
        cues_ = true;
        InvalidateFocus(focused_);
    }
    if (target.widget) {
        // The widget is chosen before the window takes the focus, so OnSetFocus already finds and
        // announces the new one.
        SetFocusedWidget(target.widget);
        if (GetFocus() != window_) SetFocus(window_);
        return;
    }
    // Cleared so that no drawn control still counts as focused when the child window has the
    // keyboard.
    SetFocusedWidget(nullptr);
    SetFocus(target.child);
    // An edit field shows its whole text selected, as a dialog does.
    if (SendMessageW(target.child, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target.child, EM_SETSEL, 0, -1);
}

WidgetHost::KeyResult WidgetHost::OnKeyDown(UINT vk, LPARAM lp) {
    EnableKeyboard();
    ValidateFocus();
    if (vk == VK_TAB) {
        // Ctrl+Tab and Alt+Tab are left to the caller and to Windows.
        if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return KeyResult::Ignored;
        MoveFocus(GetKeyState(VK_SHIFT) < 0);
        return KeyResult::Handled;
    }
    Widget* w = FocusedWidget();
    // Bit 30 of lParam says the key was already down, which marks auto-repeat.
    const bool repeat = (lp & (1L << 30)) != 0;
    if (!w || !w->KeyDown(vk, repeat)) return KeyResult::Ignored;
    cues_ = true;
    InvalidateFocus(w);  // the control shows its new state (and its focus, if it keeps it)
    ValidateFocus();     // the event may have hidden it (page change)
    return KeyResult::ModelChanged;
}

void WidgetHost::OnSetFocus() {
    EnableKeyboard();
    ValidateFocus();
    InvalidateFocus(focused_);
    if (focused_) NotifyWinEvent(EVENT_OBJECT_FOCUS, window_, OBJID_CLIENT, AccessibleId(focused_));
}

void WidgetHost::OnKillFocus() { InvalidateFocus(focused_); }

bool WidgetHost::OnActivate(bool active, bool minimized) {
    EnableKeyboard();
    if (!active) {
        HWND f = GetFocus();
        // Remembers the focused child, or a window inside it, while the host is inactive. A focus
        // on the host itself needs no note, as focused_ keeps the widget.
        savedChild_ = f && f != window_ && IsChild(window_, f) ? f : nullptr;
        return false;
    }
    // Taken out at once, so a saved child is used for one activation at most. It may have been
    // destroyed, hidden or disabled meanwhile, which the next line checks. True tells the caller
    // that the focus is already placed.
    HWND c = std::exchange(savedChild_, nullptr);
    if (minimized || !c || !IsWindow(c) || !IsChild(window_, c) || !IsWindowVisible(c) || !IsWindowEnabled(c)) return false;
    SetFocus(c);
    return true;
}

void WidgetHost::OnUpdateUiState(WPARAM wp) {
    if (!(HIWORD(wp) & UISF_HIDEFOCUS)) return;
    const WORD action = LOWORD(wp);
    if (action != UIS_SET && action != UIS_CLEAR) return;
    // The flag means "hide focus", so clearing it shows the ring and setting it hides the ring.
    const bool show = action == UIS_CLEAR;
    if (show == cues_) return;
    cues_ = show;
    InvalidateFocus(focused_);
}

LRESULT CALLBACK WidgetHost::MessageFilter(int code, WPARAM wp, LPARAM lp) {
    if (code == MSGF_DIALOGBOX && lp) {
        const MSG* m = reinterpret_cast<const MSG*>(lp);
        if (m->message == WM_KEYDOWN && m->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
            try {
                if (!threadHosts) return CallNextHookEx(nullptr, code, wp, lp);
                const std::vector<WidgetHost*> hosts = threadHosts->hosts;  // a focus change may add one
                for (WidgetHost* h : hosts) {
                    // Tab pressed in the host window itself is not taken here; it goes on to
                    // OnKeyDown. The hook serves child windows at any depth.
                    if (!h->window_ || m->hwnd == h->window_ || !IsChild(h->window_, m->hwnd)) continue;
                    // The child is asked with the message itself, as IsDialogMessage does, so a
                    // control that needs Tab can claim it.
                    const LRESULT wants = SendMessageW(m->hwnd, WM_GETDLGCODE, m->wParam, lp);
                    if (wants & (DLGC_WANTTAB | DLGC_WANTMESSAGE)) break;  // the child uses Tab itself
                    h->MoveFocus(GetKeyState(VK_SHIFT) < 0, m->hwnd);
                    return TRUE;  // IsDialogMessage: handled
                }
            } catch (...) {
                // nothing crosses into Windows; IsDialogMessage handles the key its own way
            }
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace quillon::win32

// ---- accessibility ----

namespace quillon::win32 {

Widget* WidgetHost::AccessibleWidget(LONG id) const {
    // Ids are index plus 1, because 0 is CHILDID_SELF, the window itself. Ids outside the list
    // give null.
    if (id < 1 || id > static_cast<LONG>(widgets_.size())) return nullptr;
    return widgets_[static_cast<std::size_t>(id - 1)].get();
}

LONG WidgetHost::AccessibleId(const Widget* w) const {
    for (std::size_t i = 0; i < widgets_.size(); ++i)
        if (widgets_[i].get() == w) return static_cast<LONG>(i) + 1;
    return CHILDID_SELF;
}

bool WidgetHost::IsExposed(const Widget& w) const { return w.IsShown() && ui::access::Exposed(w.Accessible()); }

std::vector<LONG> WidgetHost::AccessibleIds() const {
    std::vector<LONG> ids;
    for (std::size_t i = 0; i < widgets_.size(); ++i)
        if (IsExposed(*widgets_[i])) ids.push_back(static_cast<LONG>(i) + 1);
    return ids;
}

bool WidgetHost::AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const {
    const Widget* w = AccessibleWidget(id);
    if (!w) return false;
    info = w->Accessible();
    if (info.Role == ui::access::TRole::None) return false;
    if (!w->IsShown()) info.State |= ui::access::kInvisible;
    // The model may call itself focusable while the widget is no tab stop at the moment; the
    // reader is told what Tab really does.
    if (!w->TabStop()) info.State &= ~static_cast<unsigned>(ui::access::kFocusable);
    if (w == FocusedWidget()) info.State |= ui::access::kFocused;
    return true;
}

int WidgetHost::AccessiblePartCount(LONG id) const {
    const Widget* w = AccessibleWidget(id);
    return w ? w->AccessiblePartCount() : 0;
}

bool WidgetHost::AccessiblePartInfo(LONG id, int part, ui::access::TAccessibleInfo& info) const {
    const Widget* w = AccessibleWidget(id);
    // Parts count from 1, so 0 and numbers above the count are refused before the widget is asked.
    if (!w || part < 1 || part > w->AccessiblePartCount()) return false;
    info = w->AccessiblePart(part);
    if (!w->IsShown()) info.State |= ui::access::kInvisible;
    return info.Role != ui::access::TRole::None;
}

RECT WidgetHost::AccessiblePartScreenRect(LONG id, int part) const {
    const Widget* w = AccessibleWidget(id);
    return DesignToScreen(w ? w->PartBounds(part) : ui::TBounds{});
}

void WidgetHost::AccessibleDoPartAction(LONG id, int part) {
    Widget* w = AccessibleWidget(id);
    if (!w) return;
    w->DoPartAction(part);
    Invalidate();
    // The action did not come through the window's input, so the optional callback is how the
    // owner learns that the model may have changed.
    if (onAccessibleAction) onAccessibleAction();
}

RECT WidgetHost::DesignToScreen(const ui::TBounds& b) const {
    const int d = static_cast<int>(dpi_);
    // Edges are scaled, not sizes, so neighbours stay flush. At 144 DPI, left 1 and width 1 give
    // edges 2 and 3; scaling the width by itself would give 2 and put the right edge at 4.
    RECT r{MulDiv(b.Left, d, 96), MulDiv(b.Top, d, 96), MulDiv(b.Right(), d, 96), MulDiv(b.Bottom(), d, 96)};
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT WidgetHost::AccessibleScreenRect(LONG id) const {
    const Widget* w = AccessibleWidget(id);
    return DesignToScreen(w ? w->Bounds() : ui::TBounds{});
}

LONG WidgetHost::AccessibleIdAt(POINT client) const {
    const POINT d = ToDesign(client);
    // Topmost first, as in WidgetAt, but static texts count too, since a screen reader can point
    // at them.
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it)
        if (IsExposed(**it) && (*it)->Bounds().Contains(d.x, d.y)) return AccessibleId(it->get());
    return CHILDID_SELF;
}

LONG WidgetHost::AccessibleFocusedId() const {
    const Widget* f = FocusedWidget();
    return f ? AccessibleId(f) : CHILDID_SELF;
}

bool WidgetHost::AccessibleTakeFocus(LONG id) {
    Widget* w = AccessibleWidget(id);
    if (!window_ || !w || !w->IsShown() || !w->TabStop()) return false;
    EnableKeyboard();
    // The window takes the focus first, so that SetFocusedWidget sees it and announces the change.
    if (GetFocus() != window_) SetFocus(window_);
    SetFocusedWidget(w);
    return true;
}

void WidgetHost::AccessibleDoDefaultAction(LONG id) {
    Widget* w = AccessibleWidget(id);
    if (!w) return;
    w->DoDefaultAction();
    Invalidate();
    if (onAccessibleAction) onAccessibleAction();
}

std::vector<HWND> WidgetHost::AccessibleChildWindows() const {
    std::vector<HWND> children;
    if (!window_) return children;
    for (HWND c = GetWindow(window_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c) && c != tooltip_) children.push_back(c);
    return children;
}

// Finds a name for a child window from the texts around it. Captions are drawn static texts and
// visible HTML label windows; one on the left in the same line is preferred to one above, and the
// nearest wins. Without a match the result is empty.
std::string WidgetHost::AccessibleChildLabel(HWND child) const {
    if (!window_) return {};
    RECT field{};
    GetWindowRect(child, &field);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&field), 2);
    struct Caption {
        RECT rect;  // client pixels
        std::string text;
    };
    std::vector<Caption> captions;
    const int d = static_cast<int>(dpi_);
    for (const auto& w : widgets_) {
        if (!IsExposed(*w)) continue;
        ui::access::TAccessibleInfo info = w->Accessible();
        if (info.Role != ui::access::TRole::StaticText) continue;
        const ui::TBounds b = w->Bounds();
        captions.push_back({RECT{MulDiv(b.Left, d, 96), MulDiv(b.Top, d, 96), MulDiv(b.Right(), d, 96), MulDiv(b.Bottom(), d, 96)},
                            std::move(info.Name)});
    }
    for (HWND c = GetWindow(window_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        GetClassNameW(c, cls, 32);
        if (c == child || !IsWindowVisible(c) || wcscmp(cls, THtmlLabel::kClassName) != 0) continue;
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
        const int len = GetWindowTextLengthW(c);
        std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
        // The buffer has room for the terminator and is then cut to the number of characters
        // really copied.
        text.resize(static_cast<std::size_t>(GetWindowTextW(c, text.data(), len + 1)));
        if (!text.empty()) captions.push_back({r, ToUtf8(text)});
    }
    // The limits grow with the DPI: 240 and 30 pixels at 96 DPI become 360 and 45 at 144.
    const int reach = MulDiv(240, d, 96), gap = MulDiv(30, d, 96);
    const int middle = (field.top + field.bottom) / 2;
    const Caption* best = nullptr;
    int bestDistance = 0;
    for (const Caption& c : captions) {  // on the left, on the field's line
        const int distance = field.left - c.rect.right;
        // A caption ending at 192 beside a field starting at 200 is 8 away and fits if the field's
        // middle lies within its height. Down to -2 is accepted, so a slight overlap from rounding
        // does not rule it out.
        if (distance < -2 || distance > reach || middle < c.rect.top || middle > c.rect.bottom) continue;
        if (!best || distance < bestDistance) best = &c, bestDistance = distance;
    }
    if (best) return best->text;
    for (const Caption& c : captions) {  // just above, overlapping it sideways
        const int distance = field.top - c.rect.bottom;
        // A caption ending at 84 over a field starting at 100 is 16 away and fits at 96 DPI. It
        // must share some width with the field; touching at a side edge is not enough.
        if (distance < -2 || distance > gap || c.rect.right <= field.left || c.rect.left >= field.right) continue;
        if (!best || distance < bestDistance) best = &c, bestDistance = distance;
    }
    return best ? best->text : std::string();
}

}  // namespace quillon::win32
