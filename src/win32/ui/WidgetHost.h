#pragma once
// Hosts windowless controls inside one window: double-buffered painting, hit-testing, hot and
// pressed tracking, mouse capture while a control is pressed, one tooltip for the hints, and
// the keyboard focus: Tab and Shift+Tab run through the shown controls that are tab stops and
// the window's own child windows with WS_TABSTOP in one cycle; the focused control gets the
// other keys and shows a focus rectangle once the keyboard has been used.
// The owning window forwards its messages. UI thread only.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/ui/AccessibleHost.h"
#include "win32/ui/HintTooltip.h"
#include "win32/ui/MouseLeave.h"
#include "win32/ui/PaintBuffer.h"
#include "win32/ui/Painter.h"
#include "win32/ui/SystemContrast.h"
#include "win32/ui/Widget.h"

namespace quillon::win32 {

// Accessible child ids are the controls' places in the widget list plus one: the list only
// grows, so an id stays the same control while the window lives.
class WidgetHost final : private AccessibleSource {
public:
    WidgetHost() = default;
    WidgetHost(const WidgetHost&) = delete;
    WidgetHost& operator=(const WidgetHost&) = delete;
    ~WidgetHost();

    // Call once the window exists.
    void Attach(HWND window, UINT dpi);
    void SetDpi(UINT dpi);
    UINT dpi() const { return dpi_; }

    // Controls are painted in order; the last one on top wins the mouse.
    Widget& Add(std::unique_ptr<Widget> widget, std::function<ui::TBounds()> bounds,
                std::function<bool()> visibleWhen = {});
    template <typename W, typename... Args>
    W& Make(std::function<ui::TBounds()> bounds, std::function<bool()> visibleWhen, Args&&... args) {
        auto w = std::make_unique<W>(std::forward<Args>(args)...);
        W& ref = *w;
        Add(std::move(w), std::move(bounds), std::move(visibleWhen));
        return ref;
    }

    // WM_PAINT: fills the client with `background`, paints every shown control into a memory
    // bitmap and copies it once (no flicker). `extra` draws after the controls (may be empty).
    void Paint(ui::TColor background, const std::function<void(Painter&)>& extra = {});
    // Paints into `dc` (a memory DC of the client's size) without BeginPaint: benchmarks, shots.
    // With `clip` (device pixels) only the controls that reach into it are painted; with
    // `region` as well (the update region, inside `clip`) only those that reach into that.
    void PaintTo(HDC dc, const RECT& client, ui::TColor background, const std::function<void(Painter&)>& extra = {},
                 const RECT* clip = nullptr, HRGN region = nullptr);

    // Mouse messages; return true when a control took the message.
    bool OnMouseMove(POINT client);
    bool OnLButtonDown(POINT client);
    bool OnLButtonUp(POINT client);
    bool OnLButtonDblClk(POINT client);
    void OnMouseLeave();
    // WM_SETCURSOR over the client area: true when a control set its cursor.
    bool OnSetCursor(POINT client) const;
    void OnCaptureLost();

    // ---- keyboard ----
    // The window's answer to WM_GETDLGCODE: it handles every key itself, so that
    // IsDialogMessage in the message loop hands Tab, arrows, Enter and Escape to WM_KEYDOWN.
    static LRESULT DialogCode() { return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS; }
    enum class KeyResult {
        Ignored,       // not a key of the controls: let DefWindowProc have it
        Handled,       // the focus moved; no model changed
        ModelChanged,  // the focused control ran its event: refresh from the models
    };
    // WM_KEYDOWN of the host window (`lp`: its lParam, for the repeat flag). The first call of a
    // keyboard forwarder also switches on Tab from the child windows (see MoveFocus).
    KeyResult OnKeyDown(UINT vk, LPARAM lp);
    // WM_SETFOCUS / WM_KILLFOCUS of the host window: the focus rectangle comes and goes.
    void OnSetFocus();
    void OnKillFocus();
    // WM_ACTIVATE: on deactivation remembers the child window that has the focus; on activation
    // gives it back and returns true (the window then skips DefWindowProc, which would focus the
    // window itself). False: let DefWindowProc focus the window (and with it the control).
    bool OnActivate(bool active, bool minimized);
    // WM_UPDATEUISTATE: UISF_HIDEFOCUS hides or shows the focus rectangle.
    void OnUpdateUiState(WPARAM wp);
    // Moves the focus one stop on (`backward`: Shift+Tab), wrapping at the ends. `from` is the
    // child window that has the focus (Tab pressed in it), or null for the host window itself.
    void MoveFocus(bool backward, HWND from = nullptr);
    // The control with the keyboard focus while the host window has it; null otherwise.
    Widget* FocusedWidget() const;
    bool FocusCuesShown() const { return cues_; }

    // ---- accessibility (see AccessibleHost.h) ----
    // WM_GETOBJECT and the posted default action of a control. True when the message was one
    // of them (`result`: the answer); after a default action `onAccessibleAction` runs, so that
    // the owner refreshes from the models as after a click.
    // A change of the system's colours or of its high-contrast mode repaints the controls (the
    // message is left to the window as well).
    bool OnAccessibilityMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
        if (IsContrastChange(msg, wp) && window_)
            RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        return window_ && access_.OnMessage(window_, msg, wp, lp, result);
    }
    std::function<void()> onAccessibleAction;
    // Hands the window's mouse messages to the hint tooltip; the window calls it for every message.
    // The tooltip is made when the mouse first moves onto a control with a hint.
    void RelayToHint(UINT msg, WPARAM wp, LPARAM lp) noexcept;
    // The high-contrast palette at paint time (empty result: the look's colours); the system's
    // by default, a fixed one in tests.
    std::function<std::optional<ui::access::THighContrastPalette>()> highContrast = SystemHighContrast;

    Widget* WidgetAt(POINT client) const;
    // The first control whose Name() is `name`; null when there is none.
    Widget* FindByName(std::string_view name) const;
    void Invalidate() const;
    FontCache& fonts() { return fonts_; }

private:
    struct TabStopEntry {
        Widget* widget;  // or
        HWND child;
    };
    POINT ToDesign(POINT client) const;
    void UpdateTip(Widget* w, POINT design);
    bool HasKeyboardFocus() const;
    void EnableKeyboard();
    void ValidateFocus();
    void SetFocusedWidget(Widget* w);
    // Repaints a control with its focus rectangle (null: nothing).
    void InvalidateFocus(const Widget* w) const;
    void SetHot(Widget* w);
    // The tab cycle now: shown tab-stop controls in paint order, child windows placed among
    // the controls of the drawn panel that holds them. `include` (a child window) is placed
    // even when it is no tab stop, so that Tab can go on from it.
    std::vector<TabStopEntry> TabOrder(HWND include) const;
    int ChildSlot(const ui::TBounds& child) const;
    static LRESULT CALLBACK MessageFilter(int code, WPARAM wp, LPARAM lp);
    // ---- AccessibleSource ----
    Widget* AccessibleWidget(LONG id) const;  // null for an id out of range
    RECT DesignToScreen(const ui::TBounds& b) const;
    LONG AccessibleId(const Widget* w) const;
    bool IsExposed(const Widget& w) const;  // shown and described (a role, not hidden)
    std::vector<LONG> AccessibleIds() const override;
    bool AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const override;
    RECT AccessibleScreenRect(LONG id) const override;
    LONG AccessibleIdAt(POINT client) const override;
    LONG AccessibleFocusedId() const override;
    bool AccessibleTakeFocus(LONG id) override;
    void AccessibleDoDefaultAction(LONG id) override;
    std::vector<HWND> AccessibleChildWindows() const override;
    // A field is named by the caption beside it: the nearest text on its left on the same line,
    // else the nearest one just above it (drawn labels and HTML label windows).
    std::string AccessibleChildLabel(HWND child) const override;
    int AccessiblePartCount(LONG id) const override;
    bool AccessiblePartInfo(LONG id, int part, ui::access::TAccessibleInfo& info) const override;
    RECT AccessiblePartScreenRect(LONG id, int part) const override;
    void AccessibleDoPartAction(LONG id, int part) override;

    HWND window_ = nullptr;
    UINT dpi_ = 96;
    FontCache fonts_;
    WidgetList widgets_;
    Widget* hot_ = nullptr;
    Widget* pressed_ = nullptr;
    Widget* focused_ = nullptr;  // the focus control (drawn only while the window has the focus)
    bool keyboard_ = false;      // the owner forwards keyboard and focus messages
    bool cues_ = false;          // focus rectangles are shown (the keyboard has been used)
    HWND savedChild_ = nullptr;  // child window that had the focus when the window was deactivated
    MouseLeaveRequest leave_;    // made while a control is lit or pressed
    HWND tooltip_ = nullptr;  // owned, made for the first hint: destroyed with the host window
    std::string tipText_;
    std::wstring tipWide_;
    PaintBuffer buffer_;  // back buffer, rebuilt only when the client grows
    PictureCache pictures_;  // the controls' steady parts (the dials' faces)
    AccessibleHost access_{static_cast<AccessibleSource&>(*this)};  // after widgets_: goes (and disconnects) before them
};

}  // namespace quillon::win32
