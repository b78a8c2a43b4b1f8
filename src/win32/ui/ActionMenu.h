#pragma once
// The action menu on screen: a popup menu whose items are drawn by the program (owner-draw) from
// the menu model — a side bar on the left with the target's file name written bottom-up, an icon
// bar with the pictures of the window's image list, captions and separators, all scaled to the
// screen's DPI. A hidden window of its own receives the menu's measure and draw messages, so the
// caller's window procedure needs nothing. UI thread only.

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "ui/actions/ActionMenu.h"
#include "win32/ui/BaseWindow.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

struct HmenuTraits {
    static HMENU invalid() noexcept { return nullptr; }
    static void close(HMENU h) noexcept { ::DestroyMenu(h); }
};
using unique_hmenu = unique_any<HMENU, HmenuTraits>;

class ActionMenuWindow final : public BaseWindow<ActionMenuWindow> {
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

    const ui::TActionMenu& model_;
    HIMAGELIST images_ = nullptr;
    UINT dpi_ = 96;
    HMENU shown_ = nullptr;  // while Show runs; owned there
    int highlighted_ = -1;
    mutable unique_hfont itemFont_, sideFont_;
    mutable UINT fontDpi_ = 0;
};

}  // namespace quillon::win32
