/*
 * Exercises an owner-drawn popup menu in two stages. The first builds, measures and paints the
 * menu window alone, the painting into a bitmap whose pixels are compared. The second wires the
 * menu to a process grid, so that mouse and keyboard messages run through menu and action into
 * fake process operations. Because the menu blocks while it is open, a thread timer feeds it keys
 * from inside its own message loop. That driver keeps its state in statics, which the fixture sets
 * up before each test; the test names the wanted item before it opens the menu.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "../ui_window/TestWindow.h"
#include "mainwindow/TfmVidazoZ.h"
#include "platform/Locale.h"
#include "ui/actions/GridActions.h"
#include "win32/ui/ActionMenu.h"
#include "win32/ui/ProcessGrid.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {
namespace {

// ---- the menu window on its own ----

std::vector<std::string> MenuNames(const ui::TActionMenu& model, HMENU menu, std::vector<bool>* greyed = nullptr) {
    // Walks the menu by position and maps each entry back to the model through its item data,
    // which is the index into Items. The command id must be kFirstCommand plus that same index, so
    // hiding an item shifts positions but not ids. An index outside the model makes at() throw.
    std::vector<std::string> names;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof(mi);
        mi.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STATE | MIIM_ID;
        EXPECT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi));
        EXPECT_TRUE(mi.fType & MFT_OWNERDRAW);
        EXPECT_EQ(mi.wID, ActionMenuWindow::kFirstCommand + mi.dwItemData);
        names.push_back(model.Items.at(mi.dwItemData).Name);
        if (greyed) greyed->push_back((mi.fState & MFS_GRAYED) != 0);
    }
    return names;
}

TEST(ActionMenuWindow, MenuHoldsTheVisibleItemsOwnerDrawnAndGreyed) {
    ui::TActionMenu model;
    model.EnableForMode(1, false);  // Profi
    model.SetVisible("miCancel", false);
    model.SetVisible("miCancelBreak", false);
    ActionMenuWindow menu(model);
    ASSERT_TRUE(menu.Create());
    unique_hmenu h = menu.BuildMenu();
    ASSERT_TRUE(h);
    std::vector<bool> greyed;
    EXPECT_EQ(MenuNames(model, h.get(), &greyed),
              (std::vector<std::string>{"miBoostAndProtect", "miSupress", "miIgnore", "N1", "miShrink", "N2",
                                        "miSuperBoost", "N3", "miGoogleSuche", "miVirusCheck", "N4", "miSuspend"}));
    // Runs parallel to the names above: positions 1, 6 and 11 are greyed, which are miSupress,
    // miSuperBoost and miSuspend. Hidden items take no position at all.
    EXPECT_EQ(greyed, (std::vector<bool>{false, true, false, false, false, false, true, false, false, false, false, true}));
}

TEST(ActionMenuWindow, ItemSizesFollowTheDpi) {
    ui::TActionMenu model;
    ActionMenuWindow menu(model);
    ASSERT_TRUE(menu.Create());
    const int shrink = 4, separator = 3;  // "Jetzt schrumpfen", N1
    for (UINT dpi : {96u, 192u}) {
        SCOPED_TRACE(dpi);
        const SIZE item = menu.MeasureItem(shrink, dpi);
        const SIZE sep = menu.MeasureItem(separator, dpi);
        // 82 pixels at 96 DPI, 164 at 192. A separator has no caption, so its width is just these
        // bars.
        const int bars = MulDiv(32 + 50, static_cast<int>(dpi), 96);  // side bar and icon bar
        EXPECT_EQ(item.cy, MulDiv(24, static_cast<int>(dpi), 96));
        EXPECT_EQ(sep.cy, MulDiv(7, static_cast<int>(dpi), 96));
        EXPECT_EQ(sep.cx, bars);
        // The item must be wider than 82 + 68 = 150 pixels at 96 DPI and wider than 300 at 192.
        EXPECT_GT(item.cx, bars + MulDiv(28 + 40, static_cast<int>(dpi), 96));  // paddings and some text
    }
    // The text scales with the screen: twice the DPI, about twice the width.
    const double ratio = double(menu.MeasureItem(shrink, 192).cx) / menu.MeasureItem(shrink, 96).cx;
    // Glyph widths are rounded to whole pixels at each font size, so the ratio only comes near 2;
    // anything from 1.85 to 2.15 passes.
    EXPECT_NEAR(ratio, 2.0, 0.15);
    // a longer caption is wider
    EXPECT_GT(menu.MeasureItem(11, 96).cx, menu.MeasureItem(1, 96).cx);  // "Schlafen lassen/Aufwecken", "Zügeln"
    // An index with no item behind it measures as zero width.
    EXPECT_EQ(menu.MeasureItem(99, 96).cx, 0);
}

// Item `index` drawn by the window into a 300 x 24 bitmap; pixel (x, y) as 0xRRGGBB.
std::vector<std::uint32_t> DrawItem(ActionMenuWindow& menu, int index, UINT state) {
    BITMAPINFO bi{};
    // The negative height makes the bitmap top-down, so row 0 comes first in memory. With 32 bits
    // per pixel the rows have no padding, and pixel (x, y) lies at y * 300 + x.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 300, -24, 1, 32, BI_RGB};
    void* bits = nullptr;
    unique_hdc dc(CreateCompatibleDC(nullptr));
    unique_hbitmap bmp(CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Declared after the DC and the bitmap and so destroyed before them; a bitmap cannot be
    // deleted while it is still selected into a DC.
    SelectObjectGuard select(dc.get(), bmp.get());
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_MENU;
    // Id and item data carry the same index, just as MenuNames expects of the entries in a built
    // menu.
    d.itemID = ActionMenuWindow::kFirstCommand + static_cast<UINT>(index);
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = state;
    d.hDC = dc.get();
    d.rcItem = {0, 0, 300, 24};
    d.itemData = static_cast<ULONG_PTR>(index);
    // Sent straight to the window, so no menu has to be open for the drawing to be checked. TRUE
    // is the answer for a handled WM_DRAWITEM.
    EXPECT_EQ(SendMessageW(menu.hwnd(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d)), TRUE);
    // GDI may batch its drawing calls; without the flush the bits could be read before the drawing
    // has reached them.
    GdiFlush();
    const auto* px = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> out(px, px + 300 * 24);
    // The top byte of a 32-bit DIB pixel carries no colour, so it is cleared to make plain
    // comparison with 0xRRGGBB work.
    for (std::uint32_t& p : out) p &= 0xFFFFFF;
    return out;
}

TEST(ActionMenuWindow, DrawsSideBarIconBarAndHighlight) {
    ui::TActionMenu model;
    model.EnableForMode(0, false);
    ActionMenuWindow menu(model);
    ASSERT_TRUE(menu.Create());
    const auto at = [](const std::vector<std::uint32_t>& px, int x, int y) { return px[static_cast<std::size_t>(y * 300 + x)]; };
    const std::vector<std::uint32_t> plain = DrawItem(menu, 4, 0);  // "Jetzt schrumpfen"
    EXPECT_EQ(at(plain, 2, 2), 0xD7E3F4u);    // side bar, 32 pixels
    EXPECT_EQ(at(plain, 31, 20), 0xD7E3F4u);
    EXPECT_EQ(at(plain, 33, 1), 0xFFFFFFu);   // icon bar, white
    EXPECT_EQ(at(plain, 290, 1), 0xFFFFFFu);  // text area
    int ink = 0;  // caption and picture pixels right of the side bar
    for (int y = 0; y < 24; ++y)
        for (int x = 32; x < 300; ++x) ink += at(plain, x, y) != 0xFFFFFFu;
    // A low threshold instead of an exact count, because the number of inked pixels depends on
    // font and smoothing.
    EXPECT_GT(ink, 30);
    const std::vector<std::uint32_t> hot = DrawItem(menu, 4, ODS_SELECTED);
    EXPECT_EQ(at(hot, 290, 12), 0xCCE4FFu);  // highlighted
    const std::vector<std::uint32_t> greyed = DrawItem(menu, 0, ODS_SELECTED | ODS_GRAYED);  // protect, off in Basis
    EXPECT_EQ(at(greyed, 290, 12), 0xFFFFFFu);  // a greyed item is never highlighted
}

TEST(ActionMenuWindow, ListTheTargetIsOnCarriesACheckMark) {
    ui::TActionMenu model;
    model.EnableForMode(2, true);  // Experte with only-protect: the ignore item is greyed
    model.CheckListItem(TListKind::Ignore);
    ActionMenuWindow menu(model);
    ASSERT_TRUE(menu.Create());
    unique_hmenu h = menu.BuildMenu();
    ASSERT_TRUE(h);
    for (int i = 0; i < GetMenuItemCount(h.get()); ++i) {
        const bool checked = (GetMenuState(h.get(), static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0;
        // The mark has to be on this item alone, and the item being greyed must not suppress it.
        EXPECT_EQ(checked, i == 2) << i;  // miIgnore
    }
    // The mark sits in the icon bar left of the picture: ink there only on the checked item.
    const auto inkLeftOfPicture = [&](int index, ui::TColor ink) {
        // ODS_CHECKED is not passed, so the mark cannot come from the draw state. The
        // CheckListItem calls below change the result without a new menu being built.
        const std::vector<std::uint32_t> px = DrawItem(menu, index, model.Items[static_cast<std::size_t>(index)].Enabled ? 0 : ODS_GRAYED);
        int n = 0;
        // Scans columns 34 to 47 and counts only pixels of exactly the given colour, so blended
        // edge pixels do not count.
        for (int y = 0; y < 24; ++y)
            for (int x = 32 + 2; x < 32 + 16; ++x) n += px[static_cast<std::size_t>(y * 300 + x)] == ink;
        return n;
    };
    EXPECT_GT(inkLeftOfPicture(2, 0x9A9A9A), 8) << "greyed item: a grey mark";
    EXPECT_EQ(inkLeftOfPicture(0, 0x15498F), 0) << "protect: not on that list";
    // Choosing another list moves the mark: the protect item gains it and the ignore item loses
    // it, as there is one list at a time.
    model.CheckListItem(TListKind::ProtectAndBoost);
    EXPECT_GT(inkLeftOfPicture(0, 0x15498F), 8);
    EXPECT_EQ(inkLeftOfPicture(2, 0x9A9A9A), 0);
    model.CheckListItem(TListKind::None);
    for (const ui::TActionMenuItem& i : model.Items) EXPECT_FALSE(i.Checked) << i.Name;
}

// ---- right click in the grid -> menu -> action ----

// Processes that exist only here: the handle is the pid.
struct FakeOps final : IProcessOps {
    // Holds the last state set for each pid; reading a pid that was never suspended or resumed
    // with [] yields false.
    std::map<std::uint32_t, bool> suspended;
    std::vector<std::uint32_t> emptied;
    ProcessHandle OpenProcess(std::uint32_t, std::uint32_t pid) override { return pid; }
    std::uint32_t GetPriorityClass(ProcessHandle) override { return priority_class::Normal; }
    bool SetPriorityClass(ProcessHandle, std::uint32_t) override { return true; }
    std::uint64_t GetWorkingSetSize(ProcessHandle) override { return 1 << 20; }
    bool EmptyWorkingSet(ProcessHandle h) override {
        emptied.push_back(static_cast<std::uint32_t>(h));
        return true;
    }
    std::int32_t SuspendProcess(ProcessHandle h) override {
        suspended[static_cast<std::uint32_t>(h)] = true;
        return 0;
    }
    std::int32_t ResumeProcess(ProcessHandle h) override {
        suspended[static_cast<std::uint32_t>(h)] = false;
        return 0;
    }
    std::uint64_t GetCreationTime(ProcessHandle) override { return 0; }
    void CloseHandle(ProcessHandle) override {}
};

struct FakeMonitor final : IProcessListMonitor {
    std::vector<TProcessRecord> records;
    int RecordCount() const override { return static_cast<int>(records.size()); }
    void GetRecord(int i, TProcessRecord& r) const override {
        // An index out of range gives a blank record instead of reading past the vector.
        r = i >= 0 && i < RecordCount() ? records[static_cast<std::size_t>(i)] : TProcessRecord{};
    }
    void GetRecordByPID(std::uint32_t pid, TProcessRecord& r) const override {
        // Cleared first, so an unknown pid leaves a blank record and nothing of the caller's old
        // contents.
        r = {};
        for (const TProcessRecord& x : records)
            if (x.PID == pid) r = x;
    }
};

// The menu is modal: a timer walks the highlight down to the wanted item and presses Enter (or
// Escape after too many steps).
struct MenuDriver {
    static inline ActionMenuWindow* menu = nullptr;
    static inline std::string wanted;
    static inline const ui::TActionMenu* model = nullptr;
    static inline int steps = 0;
    static inline int opened = 0;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        // The timer already runs before a menu opens; those ticks must not count as steps or post
        // keys.
        if (!menu || !menu->ShownMenu()) return;
        if (steps == 0) ++opened;
        // An index into the model's items, negative while nothing is highlighted; in that case the
        // driver presses Down.
        const int h = menu->Highlighted();
        UINT key = VK_DOWN;
        // The 41st tick with an open menu sends Escape, after roughly 1.2 seconds at 30 ms a tick.
        // A hidden item therefore ends the modal loop instead of hanging the test.
        if (++steps > 40) key = VK_ESCAPE;
        else if (h >= 0 && model->Items[static_cast<std::size_t>(h)].Name == wanted) key = VK_RETURN;
        // Posted, not sent: the menu's modal loop takes its keys from the message queue, and a
        // sent message would bypass it.
        PostMessageW(menu->hwnd(), WM_KEYDOWN, key, 0);
        PostMessageW(menu->hwnd(), WM_KEYUP, key, 0xC0000000);
    }
};

// The order of the members matters, since each is built from earlier ones: fm from ops and locale,
// actions from fm and panel, the grid from fm.procGrid, the menu from actions.menu. Destruction
// runs the other way round.
struct RightClickRig : ::testing::Test {
    FakeOps ops;
    FakeMonitor monitor;
    GermanLocale locale;
    TfmVidazoZ fm{TPlatformServices{ops, locale}};
    ui::TLabel panel{"hlblProtectAndIgnore"};
    ui::TGridActions actions{fm, panel};
    uitest::TestWindow parent;
    ProcessGridWindow grid{fm.procGrid};
    ActionMenuWindow menu{actions.menu};
    UINT_PTR timer = 0;
    POINT shownAt{};

    RightClickRig() {
        for (std::uint32_t pid : {100u, 200u, 300u}) {
            TProcessRecord r;
            r.PID = pid;
            // Must equal the pid, because FakeOps takes a handle to be the pid when it records a
            // call.
            r.Handle = ProcessHandleRef(pid);
            r.ImageName = "C:\\Apps\\app" + std::to_string(pid) + ".exe";
            r.Name = "app" + std::to_string(pid) + ".exe";
            r.VMCounters.WorkingSetSize = 1000000u - pid;
            monitor.records.push_back(r);
        }
        // The grid is filled from the process list, so the list is refreshed first.
        fm.RefreshProcList(monitor);
        fm.RefreshProcGrid();
        EXPECT_TRUE(grid.Create(parent.hwnd(), 1, {}, 96));
        SetWindowPos(parent.hwnd(), nullptr, 0, 0, 800, 600, SWP_NOZORDER);
        ShowWindow(parent.hwnd(), SW_SHOW);
        grid.Place({0, 0, 600, 320}, 96, true);
        grid.ModelChanged();
        EXPECT_TRUE(menu.Create());
        // Stands in for the program's own wiring: it places the menu 16 pixels into the clicked
        // cell, keeps the point for the tests and hands back what Show returns.
        actions.ShowMenu = [this](int row, int col) {
            POINT at = grid.CellScreenTopLeft(row, col);
            at.x += 16;
            shownAt = at;
            return menu.Show(at, 96);
        };
        fm.procGrid.OnRightClickCell = [this](int row, int col) { actions.gridProcessesRightClickCell(row, col); };
        MenuDriver::menu = &menu;
        MenuDriver::model = &actions.menu;
        // Statics outlive the fixture, so the counts of the previous test have to be cleared.
        MenuDriver::steps = 0;
        MenuDriver::opened = 0;
        // A timer without a window is dispatched by whichever message loop runs on this thread,
        // the menu's included. The returned id is needed to stop it.
        timer = SetTimer(nullptr, 0, 30, &MenuDriver::Tick);
    }
    ~RightClickRig() override {
        // Runs before the members are destroyed. A tick still waiting in the queue then finds a
        // null menu and returns.
        KillTimer(nullptr, timer);
        MenuDriver::menu = nullptr;
    }
    int RowOf(std::uint32_t pid) {
        // Starts at 1 because row 0 is the header. Returns -1 when no row shows the pid.
        for (int r = 1; r < fm.procGrid.gridProcesses.RowCount(); ++r)
            if (fm.procGrid.gridProcesses.Cell(ui::kColPid, r) == std::to_string(pid)) return r;
        return -1;
    }
    void RightClickRow(int row) {
        // Rows are 32 pixels high at 96 DPI with the header as row 0, so row 2 is hit at y = 74.
        const LPARAM at = MAKELPARAM(150, row * 32 + 10);  // column 2, inside the row
        SendMessageW(grid.hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, at);
        // SendMessageW returns only after the message is handled, and so after the modal menu has
        // closed; the tests can check results right away.
        SendMessageW(grid.hwnd(), WM_RBUTTONUP, 0, at);
    }
};

TEST_F(RightClickRig, ShrinkChosenFromTheMenuReachesTheEngine) {
    MenuDriver::wanted = "miShrink";
    const int row = RowOf(200);
    RightClickRow(row);
    EXPECT_EQ(MenuDriver::opened, 1);
    EXPECT_EQ(fm.pmGridProcesses.Tag, 200);
    EXPECT_EQ(actions.menu.SideBarCaption, "app200.exe");
    // Exactly one entry: the shrink reached the clicked process, once, and no other.
    EXPECT_EQ(ops.emptied, std::vector<std::uint32_t>{200});
    EXPECT_TRUE(fm.OptimizationBusy());
    // the menu opened 16 pixels right of the clicked cell's top-left corner
    const POINT cell = grid.CellScreenTopLeft(row, ui::kColName);
    EXPECT_EQ(shownAt.x, cell.x + 16);
    EXPECT_EQ(shownAt.y, cell.y);
    EXPECT_FALSE(fm.flags.FBlockRefresher);
    EXPECT_FALSE(fm.procGrid.FIamShowingGridPopup);
}

TEST_F(RightClickRig, ListCommandFromTheKeyboardMenu) {
    fm.tbRookieExpoeriencedExpert.Position = 2;
    MenuDriver::wanted = "miIgnore";
    fm.procGrid.SelectRow(RowOf(300));
    // An lParam of -1 is how Windows marks a context menu opened by keyboard. It carries no mouse
    // position, so the selected row has to decide.
    SendMessageW(grid.hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid.hwnd()), -1);  // context-menu key
    EXPECT_EQ(MenuDriver::opened, 1);
    // The list entry is looked up by the full image path, not by the name shown in the grid.
    EXPECT_EQ(fm.lists.GetListKind("C:\\Apps\\app300.exe"), TListKind::Ignore);
}

TEST_F(RightClickRig, ContextMenuKeysOpenTheMenu) {
    MenuDriver::wanted = "miCancel";  // hidden in the grid's menu: the driver gives up with Escape
    fm.procGrid.SelectRow(RowOf(100));
    SendMessageW(grid.hwnd(), WM_KEYDOWN, VK_APPS, 1);
    SendMessageW(grid.hwnd(), WM_KEYUP, VK_APPS, 0xC0000001);  // opens nothing more
    EXPECT_EQ(MenuDriver::opened, 1);
    // Escape chose nothing, yet Tag names the selected row's process.
    EXPECT_EQ(fm.pmGridProcesses.Tag, 100);
}

TEST_F(RightClickRig, GreyedItemCannotBeChosen) {
    fm.tbRookieExpoeriencedExpert.Position = 0;  // Basis: no suspend
    MenuDriver::wanted = "miSuspend";
    RightClickRow(RowOf(100));
    EXPECT_EQ(MenuDriver::opened, 1);
    // The driver presses Enter on the wanted item without looking at its state, so only the
    // greying keeps the call from SuspendProcess.
    EXPECT_FALSE(ops.suspended[100]);
}

}  // namespace
}  // namespace quillon::win32
