#pragma once
// The items of the action menu pmGridProcesses: captions, hints, pictures of the window's image
// list, separators, and which items a working mode offers. The menu's tag (the process id the
// next action applies to) stays on the window's TPopupMenu model. UI thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/TreatmentLists.h"
#include "ui/Color.h"

namespace quillon::ui {

struct TActionMenuItem {
    std::string Name;
    std::string Caption;     // "&&" shows as one "&"; a separator has none
    std::string Hint;
    int ImageIndex = -1;     // picture of the window's image list, -1 none
    bool Separator = false;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;    // a check mark: the target is on this item's list
};

// The menu's look: a side bar on the left with the target's file name, an icon bar beside it.
inline constexpr int kActionMenuSideBarWidth = 32;      // pixels at 96 DPI
inline constexpr int kActionMenuIconBarWidth = 50;      // pixels at 96 DPI
inline constexpr int kActionMenuSideBarFontPx = 16;     // Tahoma, bold
inline constexpr const char* kActionMenuSideBarFont = "Tahoma";
inline constexpr TColor kActionMenuSideBarInk = 0x000080;  // navy
inline constexpr TColor kActionMenuIconBarColor = 0xFFFFFF;

class TActionMenu {
public:
    TActionMenu();  // every item enabled and shown, as at start-up

    std::vector<TActionMenuItem> Items;
    // The side bar's caption: the file name of the process the menu was opened for.
    std::string SideBarCaption;

    // The item called `name`, or nullptr.
    TActionMenuItem* Find(std::string_view name);
    const TActionMenuItem* Find(std::string_view name) const;
    bool IsEnabled(std::string_view name) const;
    void SetEnabled(std::string_view name, bool enabled);
    void SetVisible(std::string_view name, bool visible);

    // Enables the items for working mode `mode` (0 Basis, 1 Profi, 2 Experte) and the
    // only-protect-and-boost option.
    void EnableForMode(int mode, bool onlyProtect);
    // Puts the check mark on the item of list `kind` (the list the target is on) and takes it
    // off every other item; None leaves no mark.
    void CheckListItem(TListKind kind);
};

// The menu item that puts an application on list `kind`; empty for None.
std::string_view ListItemName(TListKind kind);

// Whether working mode `mode` with the only-protect option offers item `name`.
bool ItemOfferedInMode(std::string_view name, int mode, bool onlyProtect);

// A caption as the menu shows it: "&&" becomes "&"; a single "&" marks the next letter as the
// item's access key and is dropped.
std::string DisplayCaption(std::string_view caption);

}  // namespace quillon::ui
