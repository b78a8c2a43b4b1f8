/*
 * Keeps models and Win32 objects in step, in both directions. Sync carries a model to its control,
 * while OnCommand reads user input back into the model and then runs the change handler. The input
 * controls remember what they last showed, so a Sync with nothing new leaves the window alone, and
 * they raise updating_ while they write to the window, because the notification this causes
 * arrives back in OnCommand before the write returns. Timers work the same way through OnChange
 * and OnTimer. Models are held by reference or pointer and must outlive their bindings.
 */
#include "win32/ui/Bindings.h"

#include <commctrl.h>

#include <algorithm>

#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

// The length excludes the terminator but GetWindowTextW counts it, so the buffer gets one extra
// character that the final resize cuts off. An empty field gives a one-character buffer and an
// empty result.
std::wstring WindowTextW(HWND hwnd) {
    const int len = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
    GetWindowTextW(hwnd, text.data(), len + 1);
    text.resize(static_cast<std::size_t>(len));
    return text;
}

// The child starts hidden (no WS_VISIBLE) at a token 10 x 10 size until Place positions and shows
// it. For a child window the menu parameter carries the control id that WM_COMMAND reports.
// Returns null on failure, so callers test the handle.
HWND MakeChild(HWND parent, int id, const wchar_t* cls, DWORD style, DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 10, 10, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

// ---- timers ----

TimerBinding::~TimerBinding() {
    // The window may already be gone, and its timers with it, hence the IsWindow test. OnChange is
    // cleared in either case, because the timer lives longer than this object and its callback
    // holds `this`.
    for (Entry& e : entries_) {
        if (e.running && IsWindow(window_)) KillTimer(window_, e.id);
        e.timer->OnChange = nullptr;
    }
}

void TimerBinding::Bind(ui::TTimer& timer) {
    entries_.push_back(Entry{&timer, nextId_++, false});
    const std::size_t index = entries_.size() - 1;
    // The callback keeps an index, not a reference: a later Bind may reallocate entries_, which
    // would leave a reference dangling. Entries are not removed while the binding lives, so the
    // index stays right.
    timer.OnChange = [this, index](ui::TTimer&) { Apply(entries_[index]); };
    // A timer that was already enabled before Bind raises no change, so it is started here.
    Apply(entries_.back());
}

void TimerBinding::Apply(Entry& e) {
    // Intervals below 10 ms are raised to 10, so 0 or 3 both run at 10. If SetTimer fails, running
    // stays false and no KillTimer follows.
    if (e.timer->Enabled()) {
        // SetTimer with an existing id restarts it with the new interval.
        e.running = SetTimer(window_, e.id, std::max(10u, e.timer->Interval()), nullptr) != 0;
    } else if (e.running) {
        KillTimer(window_, e.id);
        e.running = false;
    }
}

bool TimerBinding::OnTimer(UINT_PTR id) {
    for (Entry& e : entries_)
        if (e.id == id) {
            // The loop must end after Fire: a handler that binds another timer may reallocate
            // entries_ under it.
            e.timer->Fire();
            return true;
        }
    return false;
}

bool TimerBinding::IsRunning(const ui::TTimer& timer) const {
    for (const Entry& e : entries_)
        if (e.timer == &timer) return e.running;
    return false;
}

// ---- child controls ----

void ChildControl::Place(const ui::TBounds& b, UINT dpi, bool visible) {
    if (!hwnd_) return;
    // Edges are scaled, not widths, so controls that touch in design pixels still touch on screen.
    // At 144 dpi a control from 11 to 22 lands on 17 to 33, and its neighbour at 22 starts at 33;
    // a scaled width of 17 would overlap it by one pixel.
    auto s = [dpi](int v) { return MulDiv(v, static_cast<int>(dpi), 96); };
    const RECT rc{s(b.Left), s(b.Top), s(b.Right()), s(b.Bottom())};
    // Moving a window costs (and repaints it): only when something changed.
    if (placedOnce_ && EqualRect(&rc, &placed_) && visible == placedVisible_) return;
    placedOnce_ = true;
    placed_ = rc;
    placedVisible_ = visible;
    SetWindowPos(hwnd_, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// The control uses the font without owning it, so the caller keeps it alive as long as the control
// shows it.
void ChildControl::SetFont(HFONT font) {
    if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

EditBinding::EditBinding(HWND parent, int id, std::string& text, std::wstring cueBanner, std::function<void()> onChange)
    : text_(text), onChange_(std::move(onChange)) {
    hwnd_ = MakeChild(parent, id, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL);
    if (hwnd_ && !cueBanner.empty()) SendMessageW(hwnd_, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(cueBanner.c_str()));
}

// shownEnabled_ starts at -1, which equals neither state, so the first call goes through. The
// result tells SpinEditBinding whether its up-down control must follow.
bool ChildControl::EnableChanged(bool enabled) {
    if (!hwnd_ || shownEnabled_ == static_cast<int>(enabled)) return false;
    shownEnabled_ = enabled ? 1 : 0;
    EnableWindow(hwnd_, enabled);
    return true;
}

void EditBinding::Sync() {
    if (!hwnd_ || shownText_ == text_) return;
    shownText_ = text_;
    // Rewriting an equal text would still move the caret, so the window's real content is compared
    // as well.
    if (ToUtf8(WindowTextW(hwnd_)) == text_) return;
    updating_ = true;
    SetWindowTextW(hwnd_, ToWide(text_).c_str());
    updating_ = false;
}

bool EditBinding::OnCommand(WORD code) {
    // An EN_CHANGE raised by Sync's own write counts as handled but changes nothing; other codes
    // are left to the caller.
    if (code != EN_CHANGE || updating_) return code == EN_CHANGE;
    text_ = ToUtf8(WindowTextW(hwnd_));
    // Recorded before the handler runs, so a Sync from inside it writes to the field only if the
    // handler altered the text.
    shownText_ = text_;
    if (onChange_) onChange_();
    return true;
}

// Takes two control ids, `id` for the field and `id + 1` for the arrows, so the caller leaves the
// second one free.
SpinEditBinding::SpinEditBinding(HWND parent, int id, ui::TSpinEdit& model, std::function<void()> onChange)
    : model_(model), onChange_(std::move(onChange)) {
    hwnd_ = MakeChild(parent, id, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT, WS_EX_CLIENTEDGE);
    // No buddy: the binding steps the model itself, so a text that is no number or lies outside
    // the range steps the same way on every system.
    updown_ = MakeChild(parent, id + 1, UPDOWN_CLASSW, UDS_NOTHOUSANDS | UDS_HOTTRACK);
    if (updown_) {
        SendMessageW(updown_, UDM_SETRANGE32, static_cast<WPARAM>(model.MinValue), model.MaxValue);  // up raises
    }
    if (hwnd_) SetWindowSubclass(hwnd_, &SpinEditBinding::EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

// The field belongs to the parent and can outlive this object; a subclass left in place would then
// call EditProc with a dangling pointer.
SpinEditBinding::~SpinEditBinding() {
    if (hwnd_ && IsWindow(hwnd_)) RemoveWindowSubclass(hwnd_, &SpinEditBinding::EditProc, 1);
}

bool SpinEditBinding::Step(int steps) {
    // Zero steps come from wheel movements smaller than one notch. They raise no change event, nor
    // does a value that the model refuses to move.
    if (!model_.Enabled || steps == 0 || !model_.Step(steps)) return false;
    Sync();  // shows the new value without a second change event
    if (onChange_) onChange_();
    Sync();  // the handler may have corrected the value
    return true;
}

bool SpinEditBinding::OnNotify(const NMHDR& header, LRESULT& result) {
    if (!updown_ || header.hwndFrom != updown_ || header.code != static_cast<UINT>(UDN_DELTAPOS)) return false;
    Step(reinterpret_cast<const NMUPDOWN&>(header).iDelta);
    // A nonzero answer to UDN_DELTAPOS refuses the control's own position change, while the model
    // has already taken iDelta as its number of steps.
    result = TRUE;  // the up-down keeps no position of its own
    return true;
}

LRESULT CALLBACK SpinEditBinding::EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    auto* binding = reinterpret_cast<SpinEditBinding*>(self);
    switch (msg) {
        case WM_KEYDOWN:
            if (wp == VK_UP || wp == VK_DOWN) {
                binding->Step(wp == VK_UP ? 1 : -1);
                // Not passed on, or the edit field would also move its caret.
                return 0;
            }
            break;
        case WM_MOUSEWHEEL: {
            // Three deltas of 40 give 0, 0 and then 1 step. Division truncates toward zero, so
            // scrolling back works alike: -180 gives -1 step and keeps -60 for the next message.
            binding->wheel_ += GET_WHEEL_DELTA_WPARAM(wp);
            const int steps = binding->wheel_ / WHEEL_DELTA;  // fine-grained wheels add up first
            binding->wheel_ -= steps * WHEEL_DELTA;
            binding->Step(steps);
            return 0;
        }
        case WM_NCDESTROY: RemoveWindowSubclass(hwnd, &SpinEditBinding::EditProc, 1); break;
        default: break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

void SpinEditBinding::Place(const ui::TBounds& b, UINT dpi, bool visible) {
    // The right 18 design pixels go to the arrows: at 96 dpi, bounds from 10 to 90 give the field
    // 10 to 72 and the arrows 72 to 90. Place is not virtual, so it has to be called on the
    // SpinEditBinding itself for the arrows to move too.
    ChildControl::Place({b.Left, b.Top, b.Width - 18, b.Height}, dpi, visible);
    if (!updown_) return;
    auto s = [dpi](int v) { return MulDiv(v, static_cast<int>(dpi), 96); };
    const RECT rc{s(b.Right() - 18), s(b.Top), s(b.Right()), s(b.Bottom())};
    if (updownPlaced_ && EqualRect(&rc, &updownRect_) && visible == updownVisible_) return;
    updownPlaced_ = true;
    updownRect_ = rc;
    updownVisible_ = visible;
    SetWindowPos(updown_, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void SpinEditBinding::Sync() {
    if (!hwnd_) return;
    // The up-down control is a separate window and does not follow the field's enabled state by
    // itself.
    if (EnableChanged(model_.Enabled) && updown_) EnableWindow(updown_, model_.Enabled);
    if (shownText_ == model_.Text) return;
    shownText_ = model_.Text;
    if (ToUtf8(WindowTextW(hwnd_)) == model_.Text) return;
    updating_ = true;
    SetWindowTextW(hwnd_, ToWide(model_.Text).c_str());
    SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(model_.Text.size()), static_cast<LPARAM>(model_.Text.size()));  // caret at the end
    updating_ = false;
}

bool SpinEditBinding::OnCommand(WORD code) {
    if (code != EN_CHANGE) return false;
    if (updating_) return true;
    model_.Text = ToUtf8(WindowTextW(hwnd_));
    shownText_ = model_.Text;
    if (onChange_) onChange_();
    return true;
}

// The key stays in the low byte and the modifiers move to the control's own flags: 0x6041 (Ctrl,
// Shift, A) becomes 0x0341.
WORD HotKeyBinding::ToHotkeyControl(std::uint16_t sc) {
    BYTE mods = 0;
    if (sc & 0x2000) mods |= HOTKEYF_SHIFT;
    if (sc & 0x4000) mods |= HOTKEYF_CONTROL;
    if (sc & 0x8000) mods |= HOTKEYF_ALT;
    return MAKEWORD(static_cast<BYTE>(sc & 0xFF), mods);
}

std::uint16_t HotKeyBinding::FromHotkeyControl(WORD value) {
    const BYTE mods = HIBYTE(value);
    std::uint16_t sc = LOBYTE(value);
    // Modifiers without a key are no combination yet: 0x0200 (Ctrl alone) gives 0. Flags other
    // than the three below are dropped, so they cannot make equal combinations look different.
    if (sc == 0) return 0;
    if (mods & HOTKEYF_SHIFT) sc |= 0x2000;
    if (mods & HOTKEYF_CONTROL) sc |= 0x4000;
    if (mods & HOTKEYF_ALT) sc |= 0x8000;
    return sc;
}

namespace {

// The system's name of a key ("Ctrl", "Umschalt", "F12"), as the hotkey control shows it.
std::wstring KeyName(UINT vk) {
    // GetKeyNameTextW expects a keystroke's lParam, with the scan code from bit 16 and the
    // extended flag in bit 24. Left and number pad 4 share scan code 0x4B; only that flag tells
    // them apart.
    LONG lp = static_cast<LONG>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16);
    switch (vk) {  // keys of the extended block share their scan codes with the number pad
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT:
        case VK_DOWN: case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK: lp |= 1 << 24; break;
        default: break;
    }
    wchar_t name[64] = {};
    const int len = GetKeyNameTextW(lp, name, 64);
    if (len > 0) return std::wstring(name, static_cast<std::size_t>(len));
    // Virtual keys of digits and letters equal their character codes, so they can stand in when
    // the system has no name.
    return vk >= '0' && vk <= 'Z' ? std::wstring(1, static_cast<wchar_t>(vk)) : std::wstring();
}

}  // namespace

// With English key names 0x6041 gives "Ctrl + Shift + A". Modifiers alone end in " + ", and 0
// gives an empty text.
std::wstring HotKeyBinding::CombinationText(std::uint16_t sc) {
    std::wstring text;
    if (sc & 0x4000) text += KeyName(VK_CONTROL) + L" + ";
    if (sc & 0x2000) text += KeyName(VK_SHIFT) + L" + ";
    if (sc & 0x8000) text += KeyName(VK_MENU) + L" + ";
    if (sc & 0xFF) text += KeyName(sc & 0xFF);
    return text;
}

int HotKeyBinding::NeededWidth(std::uint16_t sc) const {
    if (!hwnd_) return 0;
    HDC dc = GetDC(hwnd_);
    if (!dc) return 0;
    int widest = 0;
    {
        // The inner block ends the guard's life before ReleaseDC gives the device context back.
        SelectObjectGuard font(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
        // The combination with every modifier, for the field's key and for a wide letter: the
        // field keeps one width while the user tries combinations.
        for (std::uint16_t key : {static_cast<std::uint16_t>(sc & 0xFF), std::uint16_t{'W'}}) {
            // An empty field has no key, so the wide letter alone sets the width.
            if (key == 0) continue;
            // 0xE000 is Shift, Ctrl and Alt together.
            const std::wstring text = CombinationText(static_cast<std::uint16_t>(key | 0xE000));
            SIZE ext{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &ext);
            widest = std::max(widest, static_cast<int>(ext.cx));
        }
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        widest += 3 * tm.tmAveCharWidth;  // the control's inner margins and the caret
    }
    ReleaseDC(hwnd_, dc);
    RECT frame{0, 0, 0, 0};  // the client edge
    // Growing an empty client rectangle leaves just the borders: a 2 pixel edge makes left -2 and
    // right 2, so 4 is added.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)) & ~WS_CAPTION, FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    return widest + (frame.right - frame.left);
}

HotKeyBinding::HotKeyBinding(HWND parent, int id, ui::THotKeyField& model, std::function<void()> onChange)
    : model_(model), onChange_(std::move(onChange)) {
    hwnd_ = MakeChild(parent, id, HOTKEY_CLASSW, WS_TABSTOP, WS_EX_CLIENTEDGE);
    if (hwnd_) SetWindowSubclass(hwnd_, &HotKeyBinding::FieldProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

HotKeyBinding::~HotKeyBinding() {
    if (hwnd_ && IsWindow(hwnd_)) RemoveWindowSubclass(hwnd_, &HotKeyBinding::FieldProc, 1);
}

LRESULT CALLBACK HotKeyBinding::FieldProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    auto* binding = reinterpret_cast<HotKeyBinding*>(self);
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, &HotKeyBinding::FieldProc, 1);
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
    // The control handles the message first, so onEnter runs after it has taken the focus.
    const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
    if (msg == WM_SETFOCUS) {
        // Entering the field: the focus came from another window of ours. Getting it back when
        // the whole window is activated again is no entering (the focus was here before).
        const HWND from = reinterpret_cast<HWND>(wp);
        if (from && from != hwnd && GetAncestor(from, GA_ROOT) == GetAncestor(hwnd, GA_ROOT) && binding->onEnter)
            binding->onEnter();
    }
    return result;
}

// The extra 1 makes up for rounding: at 168 dpi, 202 device pixels become 115 design pixels, which
// scale back to only 201; 116 give 203.
void HotKeyBinding::Place(const ui::TBounds& b, UINT dpi, bool visible, int maxWidth) {
    // At least as wide as the longest combination of the field's key, in design pixels.
    const int need = MulDiv(NeededWidth(model_.HotKey), 96, static_cast<int>(dpi)) + 1;
    // maxWidth limits the widening, not the given width: with a need of 180 and a limit of 150, a
    // width of 100 becomes 150 but 160 stays 160.
    ChildControl::Place({b.Left, b.Top, std::max(b.Width, std::min(need, maxWidth)), b.Height}, dpi, visible);
}

void HotKeyBinding::Sync() {
    if (!hwnd_) return;
    EnableChanged(model_.Enabled);
    if (model_.Focused) {
        // Focused is a one-time request. It is cleared first because SetFocus runs FieldProc, and
        // perhaps onEnter, before it returns; a Sync from there must not ask for the focus again.
        // Enabling comes earlier since a disabled window cannot take the focus.
        model_.Focused = false;
        SetFocus(hwnd_);
    }
    // Compared as shortcut values: while the user holds only modifiers the control shows them
    // and the model holds no combination yet; setting the control then would drop them.
    if (shownHotKey_ == model_.HotKey) return;
    shownHotKey_ = model_.HotKey;
    if (FromHotkeyControl(static_cast<WORD>(SendMessageW(hwnd_, HKM_GETHOTKEY, 0, 0))) == model_.HotKey) return;
    updating_ = true;
    SendMessageW(hwnd_, HKM_SETHOTKEY, ToHotkeyControl(model_.HotKey), 0);
    updating_ = false;
}

bool HotKeyBinding::OnCommand(WORD code) {
    if (code != EN_CHANGE) return false;
    if (updating_) return true;
    model_.HotKey = FromHotkeyControl(static_cast<WORD>(SendMessageW(hwnd_, HKM_GETHOTKEY, 0, 0)));
    shownHotKey_ = model_.HotKey;
    if (onChange_) onChange_();
    return true;
}

// Only the part of the hint before '|' is shown: "Name|Longer help" gives "Name", and a hint
// without a bar is used whole.
ComboBinding::ComboBinding(HWND parent, int id, ui::TComboBox& model) : model_(model) {
    hwnd_ = MakeChild(parent, id, WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL);
    // The hint shows in the empty box and names it for screen readers (no caption stands beside
    // it). Set on the box's edit part, which shows it.
    const std::string hint = model.Hint.substr(0, model.Hint.find('|'));
    COMBOBOXINFO box{sizeof(box)};
    if (hwnd_ && !hint.empty() && GetComboBoxInfo(hwnd_, &box) && box.hwndItem)
        SendMessageW(box.hwndItem, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(ToWide(hint).c_str()));
}

void ComboBinding::Sync() {
    if (!hwnd_) return;
    EnableChanged(model_.Enabled);
    updating_ = true;
    // CB_RESETCONTENT also empties the edit part, so after a refill the text is checked again even
    // if the model's text is unchanged.
    bool itemsChanged = false;
    if (shownItems_ != model_.Items) {
        SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
        for (const std::string& item : model_.Items)
            SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(item).c_str()));
        shownItems_ = model_.Items;
        itemsChanged = true;
    }
    if (itemsChanged || shownText_ != model_.Text) {
        shownText_ = model_.Text;
        if (ToUtf8(WindowTextW(hwnd_)) != model_.Text) SetWindowTextW(hwnd_, ToWide(model_.Text).c_str());
    }
    updating_ = false;
}

bool ComboBinding::OnCommand(WORD code) {
    if (code != CBN_EDITCHANGE && code != CBN_SELCHANGE) return false;
    if (updating_) return true;
    if (code == CBN_SELCHANGE) {
        const LRESULT sel = SendMessageW(hwnd_, CB_GETCURSEL, 0, 0);
        // At CBN_SELCHANGE the edit part still holds the old text, so the choice is read from the
        // list. Its index fits model_.Items because Sync adds the items in order and the box is
        // not sorted. With no selection the text stays as it was.
        if (sel >= 0 && static_cast<std::size_t>(sel) < model_.Items.size()) model_.Text = model_.Items[static_cast<std::size_t>(sel)];
    } else {
        model_.Text = ToUtf8(WindowTextW(hwnd_));
    }
    // The edit part shows the chosen item once the list closes; the next Sync compares with it.
    shownText_ = model_.Text;
    if (model_.OnChange) model_.OnChange();
    return true;
}

HtmlLabelBinding::HtmlLabelBinding(HWND parent, int id, const ui::TLabel& model, const html::THtmlFont& font,
                                   std::function<ui::TColor()> textColor, ui::TColor background, bool verticalCenter)
    : parent_(parent), id_(id), model_(model), textColor_(std::move(textColor)), background_(background) {
    label_.SetFont(font);
    label_.SetVerticalCenter(verticalCenter);
    // The public handlers are looked up at the time of the click, so they may be set or replaced
    // after construction.
    label_.OnAnchorClick = [this](const std::string& anchor) {
        if (onAnchorClick) onAnchorClick(anchor);
    };
    label_.OnAnchorHint = [this](const std::string& anchor) { return onAnchorHint ? onAnchorHint(anchor) : std::string(); };
    label_.OnPlainClick = [this] {
        if (onPlainClick) onPlainClick();
    };
}

bool HtmlLabelBinding::MakeWindow() {
    // A failed first attempt is not repeated; later calls just report whether the window exists.
    if (madeOnce_) return hwnd_ != nullptr;
    madeOnce_ = true;
    if (!label_.Create(parent_, RECT{0, 0, 10, 10}, id_, false)) return false;
    // Must be set before Sync, which does nothing without a window.
    hwnd_ = label_.hwnd();
    Sync();
    return true;
}


void HtmlLabelBinding::Sync() {
    if (!hwnd_) return;
    // Asked on each Sync, since the colour can change while the text does not. Without a callback
    // the text is black.
    const ui::TColor color = textColor_ ? textColor_() : 0x000000;
    if (color != shownColor_) {
        shownColor_ = color;
        label_.SetColors(color, background_, 0x1E6FC8, 0xFF0000);
    }
    label_.SetText(model_.Text);  // no-op while unchanged
    EnableChanged(model_.Enabled);
}

}  // namespace quillon::win32
