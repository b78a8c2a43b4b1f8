#pragma once
// The action menu on screen: a popup menu whose items are drawn by the program (owner-draw) from
// the menu model — a side bar on the left with the target's file name written bottom-up, an icon
// bar with the pictures of the window's image list, captions and separators, all scaled to the
// screen's DPI. A hidden window of its own receives the menu's measure and draw messages, so the
// caller's window procedure needs nothing. While the menu is up, its window answers screen
// readers with the items (name, state, "Ausführen" chooses one). UI thread only.

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "ui/actions/ActionMenu.h"
#include "win32/ui/AccessibleHost.h"
#include "win32/ui/BaseWindow.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

struct HmenuTraits {
    static HMENU invalid() noexcept { return nullptr; }
    static void close(HMENU h) noexcept { ::DestroyMenu(h); }
};
using unique_hmenu = unique_any<HMENU, HmenuTraits>;

class ActionMenuWindow final : public BaseWindow<ActionMenuWindow>, private AccessibleSource {
public:
    static constexpr const wchar_t* kClassName = L"QuillonActionMenu";
    static constexpr UINT kFirstCommand = 100;  // command id of item 0; item i has kFirstCommand + i

    // `model` outlives this object.
    explicit ActionMenuWindow(const ui::TActionMenu& model) : model_(model) {}
    ~ActionMenuWindow();
    ActionMenuWindow(const ActionMenuWindow&) = delete;
    ActionMenuWindow& operator=(const ActionMenuWindow&) = delete;

    bool Create();
    // The window's image list for the pictures (not owned; may change with the DPI).
    void SetImages(HIMAGELIST images) { images_ = images; }

    // Shows the menu at `screen` (its top-left corner), modal, with sizes for `dpi`; returns the
    // name of the chosen item, "" when the menu was dismissed.
    std::string Show(POINT screen, UINT dpi);

    // The size of item `index` of the model at `dpi` (what WM_MEASUREITEM answers).
    SIZE MeasureItem(int index, UINT dpi) const;
    // The popup menu of the visible items, owner-drawn, disabled ones greyed. Item data: the
    // model index; item text: the caption (for screen readers; the item draws itself).
    unique_hmenu BuildMenu() const;

    // ---- the menu while it is up (tests drive it by keys) ----
    HMENU ShownMenu() const { return shown_; }
    // Model index of the highlighted item, -1 none.
    int Highlighted() const { return highlighted_; }
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

private:
    void OnDrawItem(const DRAWITEMSTRUCT& d);
    HFONT ItemFont(UINT dpi) const;
    HFONT SideBarFont(UINT dpi) const;
    int MenuHeight(UINT dpi) const;

    // ---- AccessibleSource for the menu's window: element i + 1 is the item at position i ----
    static LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
    void WatchMenuWindow(HWND menuWindow);
    const ui::TActionMenuItem* ItemAt(LONG id, UINT* command = nullptr) const;
    std::vector<LONG> AccessibleIds() const override;
    bool AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const override;
    RECT AccessibleScreenRect(LONG id) const override;
    LONG AccessibleIdAt(POINT client) const override;
    LONG AccessibleFocusedId() const override;
    bool AccessibleTakeFocus(LONG) override { return false; }
    void AccessibleDoDefaultAction(LONG id) override;
    LONG AccessibleSelfRole() const override { return ROLE_SYSTEM_MENUPOPUP; }
    std::vector<HWND> AccessibleChildWindows() const override { return {}; }

    const ui::TActionMenu& model_;
    HWND menuWindow_ = nullptr;                    // the shown menu's window, while it is up
    std::unique_ptr<AccessibleHost> menuAccess_;  // its accessible object, while it is up
    UINT chosenByAccess_ = 0;                      // an item chosen by its default action
    HIMAGELIST images_ = nullptr;
    UINT dpi_ = 96;
    HMENU shown_ = nullptr;  // while Show runs; owned there
    int highlighted_ = -1;
    mutable unique_hfont itemFont_, sideFont_;
    mutable UINT fontDpi_ = 0;
};

}  // namespace quillon::win32
