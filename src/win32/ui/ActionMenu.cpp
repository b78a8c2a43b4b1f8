/*
 * Shows a popup menu that draws its own items from model_ and returns the chosen item's Name. Show
 * builds a menu from the visible items and blocks in TrackPopupMenuEx; meanwhile the system sends
 * measure, draw, idle and selection messages to the hidden owner window, where HandleMessage
 * serves them from dpi_, shown_ and highlighted_. Command ids and item data carry the index into
 * model_.Items, while accessible ids are menu positions plus one, so the two differ once an item
 * is hidden. Create must have succeeded before Show, and the items must stay as they are while the
 * menu is up.
 */
#include "win32/ui/ActionMenu.h"

#include <algorithm>
#include <cstdlib>

#include "ui/Color.h"
#include "win32/ui/Dpi.h"
#include "win32/ui/Painter.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

constexpr int kItemHeight = 24;       // pixels at 96 DPI
constexpr int kSeparatorHeight = 7;   // pixels at 96 DPI
constexpr int kTextPadding = 8;       // left of the caption, pixels at 96 DPI
constexpr int kRightPadding = 20;     // right of the caption, pixels at 96 DPI
constexpr int kItemFontPx = 12;       // menu text height, pixels at 96 DPI
constexpr int kImageSize = 16;        // picture size of the window's image list, pixels at 96 DPI
constexpr ui::TColor kSideBarColor = 0xD7E3F4;
constexpr ui::TColor kHighlightColor = 0xCCE4FF;
// Also the border around the picture of a checked item.
constexpr ui::TColor kHighlightFrame = 0x87ADD8;
constexpr ui::TColor kMenuBackground = 0xFFFFFF;
constexpr ui::TColor kText = 0x000000;
constexpr ui::TColor kGreyText = 0x9A9A9A;
constexpr ui::TColor kSeparatorLine = 0xC8C8C8;
constexpr ui::TColor kCheckInk = 0x15498F;      // the check mark of the list the target is on
constexpr ui::TColor kCheckedBack = 0xDCEBFF;   // behind the picture of a checked item
constexpr int kCheckLeft = 4;                   // the mark's left edge in the icon bar, pixels at 96 DPI
constexpr int kCheckSize = 10;                  // the mark's width, pixels at 96 DPI

// Leaves the DC's background colour changed, so text drawn later needs TRANSPARENT mode, as
// OnDrawItem sets it.
void Fill(HDC dc, const RECT& r, ui::TColor c) {
    SetBkColor(dc, ToColorRef(c));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);  // a solid fill without a brush
}

// A straight stroke `width` pixels thick from (x0, y0) to (x1, y1), stamped pixel by pixel.
void Stroke(HDC dc, int x0, int y0, int x1, int y1, int width, ui::TColor c) {
    // One step per pixel of the longer axis, so neighbouring stamps touch and the stroke has no
    // gaps. Equal end points give 0 steps: one stamp, and no division by zero below.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const int x = steps ? x0 + (x1 - x0) * i / steps : x0, y = steps ? y0 + (y1 - y0) * i / steps : y0;
        // The stamp extends right and down from its point, so a stroke reaches `width` pixels past
        // x1 and y1; DrawCheck subtracts w at the right end for that reason.
        Fill(dc, RECT{x, y, x + width, y + width}, c);
    }
}

// The check mark: a short stroke down to the right, a long one up to the right.
void DrawCheck(HDC dc, int left, int centreY, UINT dpi, ui::TColor c) {
    // At 96 DPI s is 10 and w is 2. With centreY 12, bottom is 15: the strokes run from (left, 11)
    // to (left + 3, 15) and on to (left + 8, 7), whose stamp ends exactly at left + 10.
    const int s = Scale(kCheckSize, dpi), w = std::max(2, Scale(2, dpi));
    const int bottom = centreY + s * 3 / 10;
    Stroke(dc, left, bottom - s * 4 / 10, left + s * 3 / 10, bottom, w, c);
    Stroke(dc, left + s * 3 / 10, bottom, left + s - w, bottom - s * 8 / 10, w, c);
}

}  // namespace

// The window goes while the members still exist, because messages sent during its destruction can
// reach HandleMessage.
ActionMenuWindow::~ActionMenuWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

// The new handle is only tested here, not stored; `this` travels along as the creation parameter.
// Without WS_VISIBLE and with zero size, the window never appears by itself.
bool ActionMenuWindow::Create() {
    if (!RegisterWindowClass(kClassName, nullptr, nullptr, 0)) return false;
    // A hidden top-level window (not message-only: a popup menu needs a real owner).
    return CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           GetModuleHandleW(nullptr), this) != nullptr;
}

// Both fonts are cached for one DPI at a time. The returned handle stays owned by this object and
// is deleted by the next call with another DPI, so callers must not keep it.
HFONT ActionMenuWindow::ItemFont(UINT dpi) const {
    if (fontDpi_ != dpi) {
        itemFont_.reset();
        sideFont_.reset();
        fontDpi_ = dpi;
    }
    // A negative height asks for the character height instead of the cell height. If creation
    // fails the cache stays empty and the next call tries again.
    if (!itemFont_)
        itemFont_.reset(CreateFontW(-Scale(kItemFontPx, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                                    L"Segoe UI"));
    return itemFont_.get();
}

// ItemFont has to run first because it holds the DPI check; the test below is just for null and
// would keep a font of the old DPI.
HFONT ActionMenuWindow::SideBarFont(UINT dpi) const {
    ItemFont(dpi);  // drops both fonts when the DPI changed
    if (!sideFont_)
        // Written bottom-up: escapement and orientation of 90 degrees.
        sideFont_.reset(CreateFontW(-Scale(ui::kActionMenuSideBarFontPx, dpi), 0, 900, 900, FW_BOLD, FALSE, FALSE, FALSE,
                                    DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                                    ToWide(ui::kActionMenuSideBarFont).c_str()));
    return sideFont_.get();
}

// `index` counts in model_.Items, not in menu positions; out of range gives a zero size. A
// separator asks for no more width than the two bars, so the captions decide how wide the menu
// gets.
SIZE ActionMenuWindow::MeasureItem(int index, UINT dpi) const {
    if (index < 0 || index >= static_cast<int>(model_.Items.size())) return {0, 0};
    const ui::TActionMenuItem& item = model_.Items[static_cast<std::size_t>(index)];
    const int bars = Scale(ui::kActionMenuSideBarWidth + ui::kActionMenuIconBarWidth, dpi);
    if (item.Separator) return {bars, Scale(kSeparatorHeight, dpi)};
    HDC screen = GetDC(nullptr);
    SIZE text{};
    {
        // The inner block ends the guard before the DC is released, so the guard never touches a
        // DC that is already given back.
        SelectObjectGuard font(screen, ItemFont(dpi));
        const std::wstring caption = ToWide(ui::DisplayCaption(item.Caption));
        GetTextExtentPoint32W(screen, caption.c_str(), static_cast<int>(caption.size()), &text);
    }
    ReleaseDC(nullptr, screen);
    // At 96 DPI a caption 80 wide and 16 high gives bars + 28 + 80 by 24; text taller than the
    // item height makes the item grow.
    return {bars + Scale(kTextPadding + kRightPadding, dpi) + text.cx, std::max<LONG>(Scale(kItemHeight, dpi), text.cy)};
}

// Adds up the same items BuildMenu inserts, so the sum matches the drawn column: at 96 DPI three
// normal items and a separator give 3 * 24 + 7 = 79, if no caption is taller than its row.
int ActionMenuWindow::MenuHeight(UINT dpi) const {
    int h = 0;
    for (std::size_t i = 0; i < model_.Items.size(); ++i)
        if (model_.Items[i].Visible) h += MeasureItem(static_cast<int>(i), dpi).cy;
    return h;
}

unique_hmenu ActionMenuWindow::BuildMenu() const {
    unique_hmenu menu(CreatePopupMenu());
    if (!menu) return menu;
    for (std::size_t i = 0; i < model_.Items.size(); ++i) {
        const ui::TActionMenuItem& item = model_.Items[i];
        if (!item.Visible) continue;
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof(mi);
        mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_STATE;
        // Owner drawing is what makes the system send WM_MEASUREITEM and WM_DRAWITEM to hwnd_.
        // Separators keep their own type as well, so the system still treats them as separators.
        mi.fType = MFT_OWNERDRAW | (item.Separator ? MFT_SEPARATOR : 0);
        mi.fState = (item.Enabled || item.Separator ? MFS_ENABLED : MFS_GRAYED) | (item.Checked ? MFS_CHECKED : 0);
        // Id and data both hold the model index. With item 1 of three hidden, positions 0 and 1
        // carry the indices 0 and 2. kFirstCommand must stay above 0, since a result of 0 means
        // nothing was chosen.
        mi.wID = kFirstCommand + static_cast<UINT>(i);
        mi.dwItemData = i;
        // The caption as the item's text as well, though the item draws itself: the system's
        // menu accessibility names the item (and its access key) from it for screen readers.
        std::wstring text = ToWide(item.Caption);
        if (!item.Separator && !text.empty()) {
            mi.fMask |= MIIM_STRING;
            // `text` is declared outside this block because the pointer must still be valid at
            // InsertMenuItemW, which makes its own copy.
            mi.dwTypeData = text.data();
        }
        InsertMenuItemW(menu.get(), GetMenuItemCount(menu.get()), TRUE, &mi);
    }
    return menu;
}

// Blocks until the menu closes. An empty result means it was dismissed, or the window or menu was
// missing.
std::string ActionMenuWindow::Show(POINT screen, UINT dpi) {
    if (!hwnd_) return {};
    unique_hmenu menu = BuildMenu();
    if (!menu) return {};
    // These must be set before tracking starts: the measure, draw and select messages arrive
    // inside TrackPopupMenuEx and read them.
    dpi_ = dpi;
    shown_ = menu.get();
    highlighted_ = -1;
    chosenByAccess_ = 0;
    UINT cmd = static_cast<UINT>(TrackPopupMenuEx(menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                  screen.x, screen.y, hwnd_, nullptr));
    // A menu closed through EndMenu returns 0, so the command that AccessibleDoDefaultAction left
    // behind takes its place.
    if (cmd == 0) cmd = chosenByAccess_;
    // The subclass holds a raw pointer to this object, so it must not outlast the call. The handle
    // is already null if the menu window was destroyed first.
    if (menuWindow_ && IsWindow(menuWindow_)) RemoveWindowSubclass(menuWindow_, &ActionMenuWindow::MenuWindowProc, 1);
    menuWindow_ = nullptr;
    menuAccess_.reset();  // clients that still hold the menu's object are disconnected
    // The menu itself is destroyed when `menu` goes out of scope; with shown_ cleared, the
    // accessibility methods answer as if empty.
    shown_ = nullptr;
    // Covers 0 and also keeps the unsigned subtraction below from wrapping.
    if (cmd < kFirstCommand) return {};
    const std::size_t index = cmd - kFirstCommand;
    return index < model_.Items.size() ? model_.Items[index].Name : std::string();
}

// Paints in layers: side bar, icon bar and text area, highlight, checked tile, picture, caption.
// Later layers cover earlier ones, so the order matters.
void ActionMenuWindow::OnDrawItem(const DRAWITEMSTRUCT& d) {
    const std::size_t index = static_cast<std::size_t>(d.itemData);
    if (index >= model_.Items.size()) return;
    const ui::TActionMenuItem& item = model_.Items[index];
    HDC dc = d.hDC;
    const RECT r = d.rcItem;
    const int side = Scale(ui::kActionMenuSideBarWidth, dpi_);
    const int icons = Scale(ui::kActionMenuIconBarWidth, dpi_);
    const int saved = SaveDC(dc);

    // Side bar slice of this item, with the part of the bottom-up caption that falls into it.
    const RECT bar{r.left, r.top, r.left + side, r.bottom};
    Fill(dc, bar, kSideBarColor);
    if (!model_.SideBarCaption.empty()) {
        IntersectClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
        SelectObject(dc, SideBarFont(dpi_));
        const std::wstring caption = ToWide(model_.SideBarCaption);
        SIZE ext{};
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &ext);
        // Item rectangles are in the menu window's client coordinates: the caption is centred
        // on the whole menu height, whichever item is drawn.
        const int height = MenuHeight(dpi_);
        // Bottom-up text starts at its lower end. With height 200 and length 120 it starts at 160
        // and ends at 40, leaving 40 on both sides. A length of 260 would give 230, so it is held
        // at 200 and loses its end at the top.
        const int baseline = std::min(height, (height + static_cast<int>(ext.cx)) / 2);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ToColorRef(ui::kActionMenuSideBarInk));
        ExtTextOutW(dc, r.left + (side - ext.cy) / 2, baseline, 0, nullptr, caption.c_str(),
                    static_cast<UINT>(caption.size()), nullptr);
        // Drops the clip to the side bar, which would hide the rest of the item. Saving again puts
        // the state back at the same level, so `saved` stays valid for the later restores.
        RestoreDC(dc, saved);
        SaveDC(dc);
    }
    const RECT iconBar{bar.right, r.top, bar.right + icons, r.bottom};
    const RECT textArea{iconBar.right, r.top, r.right, r.bottom};
    Fill(dc, iconBar, ui::kActionMenuIconBarColor);
    Fill(dc, textArea, kMenuBackground);
    if (item.Separator) {
        const int y = (r.top + r.bottom) / 2;
        Fill(dc, RECT{iconBar.left + Scale(4, dpi_), y, r.right - Scale(4, dpi_), y + std::max(1, Scale(1, dpi_))},
             kSeparatorLine);
        RestoreDC(dc, saved);
        return;
    }
    const bool grey = (d.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    // The highlight starts at the icon bar, leaving the side bar unbroken, and a greyed item gets
    // none. Filling the inner rectangle over the outer one leaves a one-pixel frame.
    if ((d.itemState & ODS_SELECTED) && !grey) {
        const RECT hi{iconBar.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        Fill(dc, hi, kHighlightFrame);
        const RECT inner{hi.left + 1, hi.top + 1, hi.right - 1, hi.bottom - 1};
        Fill(dc, inner, kHighlightColor);
    }
    const int size = Scale(kImageSize, dpi_);
    // Centred in the icon bar and the row: a 16 pixel picture in a 24 pixel row starts 4 below the
    // top.
    const int x = iconBar.left + (icons - size) / 2, y = r.top + (r.bottom - r.top - size) / 2;
    if (item.Checked) {
        const int pad = Scale(2, dpi_);
        const RECT back{x - pad, y - pad, x + size + pad, y + size + pad};
        Fill(dc, back, kHighlightFrame);
        Fill(dc, RECT{back.left + 1, back.top + 1, back.right - 1, back.bottom - 1}, kCheckedBack);
        DrawCheck(dc, iconBar.left + Scale(kCheckLeft, dpi_), (r.top + r.bottom) / 2, dpi_, grey ? kGreyText : kCheckInk);
    }
    if (images_ && item.ImageIndex >= 0) {
        ImageList_DrawEx(images_, item.ImageIndex, dc, x, y, size, size, CLR_NONE, CLR_NONE,
                         ILD_TRANSPARENT | (grey ? ILD_BLEND50 : 0));
    }
    SelectObject(dc, ItemFont(dpi_));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(grey ? kGreyText : kText));
    RECT text = textArea;
    text.left += Scale(kTextPadding, dpi_);
    const std::wstring caption = ToWide(ui::DisplayCaption(item.Caption));
    // Uses the same DisplayCaption text and font as MeasureItem, so the caption fits the measured
    // width; DT_NOPREFIX draws an ampersand as it is.
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RestoreDC(dc, saved);
}

LRESULT ActionMenuWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_MEASUREITEM: {
            auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            // Messages for other control types go on to DefWindowProcW.
            if (m->CtlType != ODT_MENU) break;
            const SIZE s = MeasureItem(static_cast<int>(m->itemData), dpi_);
            m->itemWidth = static_cast<UINT>(s.cx);
            m->itemHeight = static_cast<UINT>(s.cy);
            return TRUE;
        }
        case WM_DRAWITEM: {
            const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            if (d->CtlType != ODT_MENU) break;
            OnDrawItem(*d);
            return TRUE;
        }
        case WM_ENTERIDLE:
            // The menu's window, once it is up: it answers screen readers from here on.
            if (wp == MSGF_MENU && lp && shown_) WatchMenuWindow(reinterpret_cast<HWND>(lp));
            break;
        case WM_MENUSELECT: {
            const UINT id = LOWORD(wp);
            // 0xFFFF in the high word comes when the menu closes. For an item that opens a submenu
            // the low word is a position, not a command id, so it can't be turned into an index.
            const bool none = HIWORD(wp) == 0xFFFF || (HIWORD(wp) & MF_POPUP) || id < kFirstCommand;
            // A model index, not a menu position; AccessibleFocusedId translates it.
            highlighted_ = none ? -1 : static_cast<int>(id - kFirstCommand);
            return 0;
        }
        default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

// ---- accessibility of the shown menu ----

void ActionMenuWindow::WatchMenuWindow(HWND menuWindow) {
    // WM_ENTERIDLE comes repeatedly while the menu waits, so a window already watched is left
    // alone.
    if (menuWindow_ == menuWindow) return;
    if (menuWindow_ && IsWindow(menuWindow_)) RemoveWindowSubclass(menuWindow_, &ActionMenuWindow::MenuWindowProc, 1);
    menuAccess_ = std::make_unique<AccessibleHost>(static_cast<AccessibleSource&>(*this));
    // If subclassing fails menuWindow_ stays null, and the next WM_ENTERIDLE tries again.
    menuWindow_ = SetWindowSubclass(menuWindow, &ActionMenuWindow::MenuWindowProc, 1, reinterpret_cast<DWORD_PTR>(this))
                      ? menuWindow
                      : nullptr;
}

LRESULT CALLBACK ActionMenuWindow::MenuWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    auto* owner = reinterpret_cast<ActionMenuWindow*>(self);
    // The accessible host sees messages first; whatever it doesn't answer goes on to the menu's
    // own procedure.
    if (LRESULT answer = 0; owner->menuAccess_ && owner->menuAccess_->OnMessage(hwnd, msg, wp, lp, answer)) return answer;
    // The last message a window gets: forgetting the handle here keeps Show and WatchMenuWindow
    // from using a dead one.
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, &ActionMenuWindow::MenuWindowProc, 1);
        owner->menuWindow_ = nullptr;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// The model item at menu position id - 1 (separators have no element); its command id.
const ui::TActionMenuItem* ActionMenuWindow::ItemAt(LONG id, UINT* command) const {
    // Ids start at 1 because 0 is CHILDID_SELF. Without a shown menu there are no items, so late
    // calls end here.
    if (!shown_ || id < 1 || id > GetMenuItemCount(shown_)) return nullptr;
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIIM_DATA | MIIM_ID;
    // The lookup goes by position, and the item data leads back to the model index, which skips
    // over hidden items.
    if (!GetMenuItemInfoW(shown_, static_cast<UINT>(id - 1), TRUE, &mi) || mi.dwItemData >= model_.Items.size()) return nullptr;
    const ui::TActionMenuItem& item = model_.Items[mi.dwItemData];
    if (item.Separator) return nullptr;
    if (command) *command = mi.wID;
    return &item;
}

// Ids can have gaps: an item, a separator and an item give 1 and 3.
std::vector<LONG> ActionMenuWindow::AccessibleIds() const {
    std::vector<LONG> ids;
    for (LONG id = 1; shown_ && id <= GetMenuItemCount(shown_); ++id)
        if (ItemAt(id)) ids.push_back(id);
    return ids;
}

bool ActionMenuWindow::AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const {
    const ui::TActionMenuItem* item = ItemAt(id);
    if (!item) return false;
    info = {};
    info.Name = ui::DisplayCaption(item->Caption);
    info.Role = ui::access::TRole::MenuItem;
    info.State = (item->Enabled ? ui::access::kFocusable : ui::access::kUnavailable) |
                 (item->Checked ? ui::access::kChecked : 0u) | (AccessibleFocusedId() == id ? ui::access::kFocused : 0u);
    info.DefaultAction = ui::access::kActionExecute;
    return true;
}

RECT ActionMenuWindow::AccessibleScreenRect(LONG id) const {
    RECT r{};
    // With a null window the system finds the popup's own window. The rectangle stays empty when
    // no menu is shown.
    if (shown_) GetMenuItemRect(nullptr, shown_, static_cast<UINT>(id - 1), &r);
    return r;
}

LONG ActionMenuWindow::AccessibleIdAt(POINT client) const {
    if (!shown_ || !menuWindow_) return CHILDID_SELF;
    ClientToScreen(menuWindow_, &client);
    const int pos = MenuItemFromPoint(nullptr, shown_, client);
    // MenuItemFromPoint gives -1 outside the items; that and a separator both yield CHILDID_SELF.
    return pos >= 0 && ItemAt(pos + 1) ? pos + 1 : CHILDID_SELF;
}

LONG ActionMenuWindow::AccessibleFocusedId() const {
    for (LONG id = 1; shown_ && id <= GetMenuItemCount(shown_); ++id) {
        UINT command = 0;
        // Compared by command id because highlighted_ is a model index. With model item 1 hidden,
        // highlighted_ 2 matches the item at position 1, so the answer is id 2.
        if (ItemAt(id, &command) && highlighted_ >= 0 && command == kFirstCommand + static_cast<UINT>(highlighted_)) return id;
    }
    return CHILDID_SELF;
}

// The action runs from a posted message, so the menu may have closed by then; ItemAt returns null
// in that case and nothing happens. Disabled items are ignored too.
void ActionMenuWindow::AccessibleDoDefaultAction(LONG id) {
    UINT command = 0;
    const ui::TActionMenuItem* item = ItemAt(id, &command);
    if (!item || !item->Enabled) return;
    // The menu closes as on a click; Show returns the item.
    chosenByAccess_ = command;
    EndMenu();
}

}  // namespace quillon::win32
