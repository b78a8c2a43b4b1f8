#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "TestWindow.h"
#include "engine/ProcessTable.h"
#include "engine/WindowFlags.h"
#include "platform/Locale.h"
#include "ui/grid/GridCells.h"
#include "ui/grid/ProcessGrid.h"
#include "win32/platform/Win32ExplorerShell.h"
#include "win32/ui/ProcessGrid.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {
namespace {

constexpr int kRow = 32;  // row height at 96 DPI

// Stands in for the shell, so that a double click leaves a path to check and no Explorer window
// opens.
struct RecordingExplorer final : IExplorerShell {
    std::vector<std::string> shown;
    bool ShowFileInExplorer(const std::string& path) override {
        shown.push_back(path);
        return true;
    }
};

// Sets the PID both in the entry and in its nested record, and the same memory before and after,
// so a test only has to change the field it is about.
TProcessInfo Entry(std::uint32_t pid, std::string path, std::uint64_t mem) {
    TProcessInfo e;
    e.PID = pid;
    e.ProcessRecord.PID = pid;
    e.processName = std::move(path);
    e.i64MemBefore = e.i64MemAfter = mem;
    e.byNewPriority = kPriorityNormal;
    return e;
}

// A column that is not in the list gives an empty span rather than a failure, so a test that looks
// one up relies on the column being shown.
ui::TGridColumnSpan Span(const std::vector<ui::TGridColumnSpan>& spans, int col) {
    for (const auto& s : spans)
        if (s.Col == col) return s;
    return {};
}

// A grid window of 96 DPI in a top-level test window: 600 x (1 header + 10 rows) pixels.
struct GridRig {
    // The order of the members matters: the model is built from the four above it and the window
    // from the model. Destruction runs backwards, so the grid goes before its parent window and
    // before the model.
    TProcessTable table;
    TWindowFlags flags;
    GermanLocale locale;
    ui::TCheckBox onlyProtect{"cbOnlyBoostAndProtect"};
    ui::TProcessGrid model{table, flags, locale, onlyProtect};
    uitest::TestWindow parent;
    ProcessGridWindow grid{model};
    int events = 0;

    // PIDs count up from 100 and memory falls by one per entry, so no two entries share a value:
    // entry 2 is app2.exe with PID 102 and 999998 bytes, in row 3.
    explicit GridRig(int rows) {
        for (int i = 0; i < rows; ++i)
            table.Append(Entry(static_cast<std::uint32_t>(100 + i), "C:\\Apps\\app" + std::to_string(i) + ".exe",
                               1000000u - static_cast<std::uint64_t>(i)));
        EXPECT_TRUE(grid.Create(parent.hwnd(), 1, {}, 96));
        grid.onModelEvent = [this] { ++events; };
        // The parent starts 600 pixels wide, too narrow for a grid of 600 pixels plus a scroll
        // bar.
        SetWindowPos(parent.hwnd(), nullptr, 0, 0, 800, 600, SWP_NOZORDER);
        const int scrollbar = GetSystemMetrics(SM_CXVSCROLL);
        // 11 * 32 = 352 pixels hold the header and ten rows. The scroll bar's width is added so
        // that 600 pixels are left for the cells when it shows.
        grid.Place({0, 0, 600 + scrollbar, 11 * kRow}, 96, true);
        Rebuild();
    }
    // The model has to be refreshed first, because the window takes its rows from the model when
    // it is told of the change.
    void Rebuild() {
        model.RefreshProcGrid();
        grid.ModelChanged();
    }
    LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
    int ScrollPos() { return GetScrollPos(grid.hwnd(), SB_VERT); }

    // The whole client painted into a 32-bit bitmap; pixel (x, y) as 0xRRGGBB.
    std::vector<std::uint32_t> Paint(int& width) {
        RECT rc{};
        GetClientRect(grid.hwnd(), &rc);
        width = rc.right;
        BITMAPINFO bi{};
        // The negative height makes the bitmap top-down. With 32 bits a pixel there is no padding
        // between rows, so pixel (x, y) lies at index y * width + x.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), rc.right, -rc.bottom, 1, 32, BI_RGB};
        void* bits = nullptr;
        unique_hdc dc(CreateCompatibleDC(nullptr));
        unique_hbitmap bmp(CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        HGDIOBJ old = SelectObject(dc.get(), bmp.get());
        grid.PaintTo(dc.get());
        // GDI may batch its drawing, so it is flushed before the bits are read directly.
        GdiFlush();
        std::vector<std::uint32_t> px(static_cast<const std::uint32_t*>(bits),
                                      static_cast<const std::uint32_t*>(bits) + rc.right * rc.bottom);
        // The bitmap must be out of the DC before it is deleted, and bmp is destroyed before dc.
        SelectObject(dc.get(), old);
        // The top byte is not part of the colour and would spoil comparisons with 0xRRGGBB values.
        for (auto& p : px) p &= 0xFFFFFF;
        return px;
    }
};

TEST(ProcessGridWindow, ScrollPositionSurvivesRefreshesAndFollowsWheelBarAndKeys) {
    GridRig rig(200);
    EXPECT_EQ(rig.grid.PageRows(), 10);
    EXPECT_EQ(rig.grid.TopRow(), 1);
    // A negative delta turns the wheel towards the user, which scrolls down; this is two notches.
    // The distance is not fixed here, and the checks that follow are relative to where it ended.
    SendMessageW(rig.grid.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA * 2)), rig.At(10, 100));
    const int afterWheel = rig.grid.TopRow();
    EXPECT_GT(afterWheel, 1);
    EXPECT_EQ(rig.ScrollPos(), afterWheel);
    rig.Rebuild();
    rig.Rebuild();
    EXPECT_EQ(rig.grid.TopRow(), afterWheel) << "a refresh does not jump";
    SendMessageW(rig.grid.hwnd(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(rig.grid.TopRow(), afterWheel + 10);
    SendMessageW(rig.grid.hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
    // With 200 rows and 10 to a page, the last top row is 200 - 10 + 1 = 191.
    EXPECT_EQ(rig.grid.TopRow(), 191);  // the last row at the bottom, no empty space
    SendMessageW(rig.grid.hwnd(), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(rig.model.Row(), 1);
    EXPECT_EQ(rig.grid.TopRow(), 1) << "the selection is brought into view";
    SendMessageW(rig.grid.hwnd(), WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(rig.model.Row(), 200);
    EXPECT_EQ(rig.grid.TopRow(), 191);
    EXPECT_EQ(rig.model.StatusBar.Panels[1], "Auswahl: C:\\Apps\\app199.exe");
    EXPECT_GT(rig.events, 0);
    // The table shrinks under a scrolled grid: the top row is pulled back only as far as needed.
    for (int i = 0; i < 150; ++i) rig.table.Delete(rig.table.Count() - 1);
    rig.Rebuild();
    // The selection was on row 200, which is gone, so it moves to the new last row. The top row
    // follows the same sum as before: 50 - 10 + 1 = 41.
    EXPECT_EQ(rig.model.Row(), 50);
    EXPECT_EQ(rig.grid.TopRow(), 41);
}

TEST(ProcessGridWindow, MouseSelectsOpensAndReportsEnterAndLeave) {
    GridRig rig(30);
    RecordingExplorer explorer;
    rig.model.SetExplorer(&explorer);
    std::vector<std::pair<int, int>> rightClicks;
    rig.model.OnRightClickCell = [&](int row, int col) { rightClicks.emplace_back(row, col); };

    // y = 3 * 32 + 5 = 101 lies five pixels into row 3, since the header takes the first 32.
    SendMessageW(rig.grid.hwnd(), WM_MOUSEMOVE, 0, rig.At(200, kRow * 3 + 5));
    EXPECT_TRUE(rig.flags.FBlockRefresher);
    EXPECT_EQ(rig.grid.HoverRow(), 3);
    SendMessageW(rig.grid.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, rig.At(200, kRow * 3 + 5));
    EXPECT_EQ(rig.model.Row(), 3);
    EXPECT_EQ(rig.model.StatusBar.Panels[1], "Auswahl: C:\\Apps\\app2.exe");
    SendMessageW(rig.grid.hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, rig.At(200, kRow * 2 + 5));
    ASSERT_EQ(explorer.shown.size(), 1u);
    // The path reaches the shell in lower case, while the status bar above keeps the case of the
    // entry.
    EXPECT_EQ(explorer.shown[0], "c:\\apps\\app1.exe");
    SendMessageW(rig.grid.hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, rig.At(200, 5));  // header
    EXPECT_EQ(explorer.shown.size(), 1u);
    // Right click: the row is selected first, then the menu seam gets row and column.
    SendMessageW(rig.grid.hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, rig.At(120, kRow * 5 + 5));
    SendMessageW(rig.grid.hwnd(), WM_RBUTTONUP, 0, rig.At(120, kRow * 5 + 5));
    EXPECT_EQ(rig.model.Row(), 5);
    ASSERT_EQ(rightClicks.size(), 1u);
    EXPECT_EQ(rightClicks[0], std::make_pair(5, 2));
    rig.model.FIamShowingGridPopup = true;  // the menu is up: leaving keeps the table still
    SendMessageW(rig.grid.hwnd(), WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(rig.flags.FBlockRefresher);
    rig.model.FIamShowingGridPopup = false;
    // With the menu flag off again, the same leave message now releases the refresh block and
    // clears the hover row.
    SendMessageW(rig.grid.hwnd(), WM_MOUSEMOVE, 0, rig.At(200, kRow * 3 + 5));
    SendMessageW(rig.grid.hwnd(), WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(rig.flags.FBlockRefresher);
    EXPECT_EQ(rig.grid.HoverRow(), -1);
}

TEST(ProcessGridWindow, PaintsListColoursSelectionAndHostileNamesInTheirRows) {
    GridRig rig(0);
    TProcessInfo ignored = Entry(10, "C:\\a\\ignored.exe", 3000);
    ignored.bIgnore = true;
    // Markup characters and a very long run of letters: the name must neither act as markup nor
    // spill into other rows.
    TProcessInfo hostile = Entry(11, "C:\\a\\<b>&amp;\"" + std::string(10000, 'W') + "<br>.exe", 2000);
    TProcessInfo plain = Entry(12, "C:\\a\\plain.exe", 1000);
    rig.table.Append(ignored);
    rig.table.Append(hostile);
    rig.table.Append(plain);
    rig.model.HeaderColors = [] { return ui::TGridHeaderColors{0x638EBF, 0x87ADD8, 0xB6D0EE}; };
    rig.Rebuild();
    // The selection is made on the model directly, so the window has to be told before it is
    // painted.
    rig.model.SelectRow(3);
    rig.grid.ModelChanged();
    EXPECT_EQ(rig.model.gridProcesses.Cell(ui::kColName, 2).find("<b>"), std::string::npos) << "escaped";
    int w = 0;
    const auto px = rig.Paint(w);
    // Sample near the right end of column 3, away from the text (the columns fit their content).
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; };
    const ui::TGridColumnSpan col3 = Span(rig.grid.Columns(), ui::kColMemBefore);
    // Four pixels in from the column's right edge. The y values below sit three pixels into their
    // row, for example 2 * 32 + 3 = 67 for row 2.
    const int x3 = col3.Left + col3.Width - 4;
    EXPECT_EQ(at(x3, 3), 0x87ADD8u) << "header of column 3 in the look's colour";
    EXPECT_EQ(at(x3, kRow + 3), 0xFEF1BCu) << "ignored process";
    EXPECT_EQ(at(x3, 2 * kRow + 3), 0x87ADD8u) << "hostile name: its own row, ordinary colours";
    EXPECT_EQ(at(x3, 3 * kRow + 3), ui::kGridSelectionColor) << "the selected row";
    EXPECT_EQ(at(x3, 4 * kRow + 3), 0xFFFFFFu) << "nothing below the last row";
    // The status column stays white even for a listed process.
    EXPECT_EQ(at(44 + 28, kRow + 3), 0xFFFFFFu);
}

// The priority disc is drawn once per kind and background and then copied: each copy must be
// what drawing it in its place gives.
TEST(ProcessGridWindow, PriorityDiscsAreCopiesOfWhatDrawingThemInPlaceGives) {
    GridRig rig(0);
    // Rows 1 and 4 are both normal over white and share one picture. Row 2 is normal but selected
    // and row 3 is idle, which makes three pictures for four discs.
    const int priorities[] = {kPriorityNormal, kPriorityNormal, kPriorityIdle, kPriorityNormal};
    for (int i = 0; i < 4; ++i) {
        TProcessInfo e = Entry(static_cast<std::uint32_t>(20 + i), "C:\\a\\p" + std::to_string(i) + ".exe",
                               4000u - static_cast<std::uint64_t>(i));
        e.byNewPriority = priorities[i];
        rig.table.Append(e);
    }
    rig.Rebuild();
    rig.model.SelectRow(2);  // a normal disc over the selection colour
    rig.grid.ModelChanged();
    int w = 0;
    const auto px = rig.Paint(w);
    EXPECT_EQ(rig.grid.KeptPictureCount(), 3u) << "normal over white, normal selected, idle over white";

    const ui::TGridColumnSpan number = Span(rig.grid.Columns(), ui::kColNumber);
    FontCache fonts(96);
    for (int row = 1; row <= 4; ++row) {
        const int y = row * kRow;
        // The 14 pixel disc is centred in the 32 pixel row: (32 - 14) / 2 = 9, so in row 1 it runs
        // from y = 41 to 55.
        const ui::TBounds disc{number.Left + 4, y + (kRow - 14) / 2, 14, 14};
        // Taken from the painted grid at a point outside the disc, so the reference gets the row's
        // real background, selected or not.
        const std::uint32_t back = px[static_cast<std::size_t>((y + 2) * w + number.Left + 1)];
        // The reference: the disc drawn straight onto a cell of that colour.
        BITMAPINFO bi{};
        // Same width and origin as the painted grid, so the disc is drawn at the same coordinates
        // and one index fits both pixel arrays. The height only needs to reach the end of this
        // row.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -(y + kRow), 1, 32, BI_RGB};
        void* bits = nullptr;
        unique_hdc dc(CreateCompatibleDC(nullptr));
        unique_hbitmap bmp(CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        HGDIOBJ old = SelectObject(dc.get(), bmp.get());
        {
            // The inner block ends the painter's life before the bits are read and the bitmap is
            // taken out of the DC.
            Painter p(dc.get(), 96, fonts);
            p.Fill({0, 0, w, y + kRow}, back);
            const auto pie = ui::PriorityPie(priorities[row - 1]);
            ASSERT_TRUE(pie);
            p.Ellipse(disc, 0xE6E6E6);
            p.PieSlice(disc, -90, 360.0 * pie->Percent / 100.0, pie->Color);
            p.G().Flush();
        }
        GdiFlush();
        const auto* ref = static_cast<const std::uint32_t*>(bits);
        int differing = 0, drawn = 0;
        // Compares one pixel beyond the disc's box on each side too, so a copy that is too large
        // or shifted is noticed.
        for (int yy = disc.Top - 1; yy < disc.Bottom() + 1; ++yy)
            for (int xx = disc.Left - 1; xx < disc.Right() + 1; ++xx) {
                const std::uint32_t want = ref[yy * w + xx] & 0xFFFFFF;
                differing += px[static_cast<std::size_t>(yy * w + xx)] != want;
                drawn += want != back;
            }
        SelectObject(dc.get(), old);
        // Without this check, a blank reference and a blank grid would agree. A disc 14 pixels
        // across covers about 154 of the 256 pixels compared.
        EXPECT_GT(drawn, 100) << "row " << row << ": the reference shows a disc";
        EXPECT_EQ(differing, 0) << "row " << row;
    }
}

TEST(ProcessGridWindow, RebuildRepaintsOnlyRowsThatChanged) {
    GridRig rig(40);
    rig.grid.TakeInvalidatedRowCount();
    rig.Rebuild();
    EXPECT_EQ(rig.grid.TakeInvalidatedRowCount(), 0) << "same table: nothing to repaint";
    TProcessInfo e = rig.table.Get(4);
    e.i64MemAfter = 5;
    rig.table.Set(4, e);
    TProcessInfo outOfView = rig.table.Get(30);  // out of view
    outOfView.i64MemAfter = 5;
    rig.table.Set(30, outOfView);
    rig.Rebuild();
    EXPECT_EQ(rig.grid.TakeInvalidatedRowCount(), 1);

    // Two changed rows apart: both strips are asked for (in one region), the row between not.
    ShowWindow(rig.parent.hwnd(), SW_SHOWNOACTIVATE);  // a hidden window keeps no update region
    UpdateWindow(rig.parent.hwnd());
    ValidateRect(rig.grid.hwnd(), nullptr);
    for (int i : {4, 7}) {
        TProcessInfo changed = rig.table.Get(i);
        changed.i64MemAfter = 9;
        rig.table.Set(i, changed);
    }
    rig.Rebuild();
    EXPECT_EQ(rig.grid.TakeInvalidatedRowCount(), 2);
    unique_hrgn update(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetUpdateRgn(rig.grid.hwnd(), update.get(), FALSE), ERROR);
    const int x = 300;
    const auto rowShows = [&](int row) {  // row 0 is the header; table row i is grid row i + 1
        const int y = (row + 1) * kRow + kRow / 2;
        return PtInRegion(update.get(), x, y) != FALSE;
    };
    EXPECT_TRUE(rowShows(4));
    EXPECT_TRUE(rowShows(7));
    EXPECT_FALSE(rowShows(5));
    EXPECT_FALSE(rowShows(2));
}

// For screen readers a row object stays with its process when the rows move, and answers
// "disconnected" once its process has gone.
TEST(ProcessGridWindow, RowObjectsStayWithTheirProcess) {
    // The accessibility objects need COM on this thread. The inner block makes sure the rig is
    // gone before CoUninitialize.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        GridRig rig(3);
        IAccessible* table = nullptr;
        ASSERT_EQ(AccessibleObjectFromWindow(rig.grid.hwnd(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&table)),
                  S_OK);
        VARIANT kids[3];
        LONG got = 0;
        ASSERT_EQ(AccessibleChildren(table, 0, 3, kids, &got), S_OK);
        ASSERT_EQ(got, 3);
        ASSERT_EQ(kids[0].vt, VT_DISPATCH);
        IAccessible* first = nullptr;
        // The query adds a reference of its own, so first is released separately from the variants
        // in kids.
        ASSERT_EQ(kids[0].pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&first)), S_OK);
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        // Gives an empty string when the call fails. The caller owns the returned BSTR, and
        // SysFreeString accepts null.
        auto name = [&](IAccessible* row) {
            BSTR b = nullptr;
            std::string s = row->get_accName(self, &b) == S_OK && b ? ToUtf8(b) : std::string();
            SysFreeString(b);
            return s;
        };
        EXPECT_EQ(name(first), "app0.exe");

        // Both entries are copied before either is written back, so the swap loses nothing.
        const TProcessInfo a = rig.table.Get(0), b = rig.table.Get(1);
        rig.table.Set(0, b);
        rig.table.Set(1, a);
        rig.Rebuild();
        ASSERT_NE(rig.model.gridProcesses.Cell(ui::kColName, 1).find("app1.exe"), std::string::npos) << "the rows moved";
        EXPECT_EQ(name(first), "app0.exe") << "the object follows its process to the second row";

        // After the swap app0 is at index 1, so this removes the process that first stands for.
        rig.table.Delete(1);  // app0 ends
        rig.Rebuild();
        BSTR gone = nullptr;
        EXPECT_EQ(first->get_accName(self, &gone), RPC_E_DISCONNECTED);
        SysFreeString(gone);
        first->Release();
        for (LONG i = 0; i < got; ++i) VariantClear(&kids[i]);
        table->Release();
    }
    CoUninitialize();
}

TEST(ProcessGridWindow, InfoTextWithoutDescriptionSitsInTheMiddleOfItsRow) {
    GridRig rig(1);  // row 1 holds the selection; row 2 is drawn in plain colours
    TProcessInfo e = Entry(200, "C:\\Apps\\busy.exe", 1000);
    e.ProcessRecord.Performance.CPUUsage = 1.5;  // "[ 1,50% ] <br>" and no description
    rig.table.Append(e);
    rig.Rebuild();
    // A precondition for the measurement: one visible line followed by a break. If the empty line
    // after the break counted towards the height, the text would sit too high.
    ASSERT_EQ(rig.model.gridProcesses.Cell(ui::kColInfo, 2), "[ 1,50% ] <br>");
    int width = 0;
    const std::vector<std::uint32_t> px = rig.Paint(width);
    const ui::TGridColumnSpan info = Span(rig.grid.Columns(), ui::kColInfo);
    int top = -1, bottom = -1;
    for (int y = 2 * kRow + 1; y < 3 * kRow - 1; ++y)
        for (int x = info.Left + 2; x < info.Left + info.Width - 2; ++x) {
            const std::uint32_t c = px[static_cast<std::size_t>(y * width + x)];
            // Only pixels with all three channels below 0x80 count as text, which leaves out the
            // background and the pale edges of letters.
            if (((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80) {
                if (top < 0) top = y;
                bottom = y;
            }
        }
    ASSERT_GE(top, 0) << "no text in the Info cell";
    const int middle = (top + bottom) / 2;
    // Row 2 spans y = 64 to 96, so its middle is 80; three pixels either way allow for the shape
    // of the glyphs.
    EXPECT_NEAR(middle, 2 * kRow + kRow / 2, 3) << "text from " << top << " to " << bottom;
}

TEST(ProcessGridWindow, ColumnsFitNamesAndHeadersAndKeepWidthsTheUserSet) {
    GridRig rig(0);
    rig.table.Append(Entry(100, "C:\\Apps\\a_rather_long_application_name.exe", 123456789));
    rig.table.Append(Entry(101, "C:\\Apps\\b.exe", 1000));
    rig.Rebuild();
    const ui::TStringGrid& g = rig.model.gridProcesses;
    // Before, every column kept its design width: names and "Urspr. belegt" were cut while
    // Info stood wide and empty.
    EXPECT_GT(g.ColWidth(ui::kColName), 99 + 80) << "the long name fits";
    EXPECT_GT(g.ColWidth(ui::kColMemBefore), 64) << "the header fits";
    EXPECT_GT(g.ColWidth(ui::kColMemAfter), 64);
    EXPECT_GE(Span(rig.grid.Columns(), ui::kColInfo).Width, 80) << "Info keeps room";

    // The user drags the name column's right edge 50 pixels to the left.
    const ui::TGridColumnSpan name = Span(rig.grid.Columns(), ui::kColName);
    const int edge = name.Left + name.Width;
    // The drag is played as the mouse would do it: move onto the edge, press, move with the button
    // held, release. y = 10 keeps it inside the header.
    SendMessageW(rig.grid.hwnd(), WM_MOUSEMOVE, 0, rig.At(edge, 10));
    SendMessageW(rig.grid.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, rig.At(edge, 10));
    SendMessageW(rig.grid.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, rig.At(edge - 50, 10));
    SendMessageW(rig.grid.hwnd(), WM_LBUTTONUP, 0, rig.At(edge - 50, 10));
    const int userWidth = g.ColWidth(ui::kColName);
    EXPECT_EQ(userWidth, name.Width - 50);
    // This name is longer than the first, so a column still fitted to its content would grow again
    // here.
    rig.table.Append(Entry(102, "C:\\Apps\\an_even_longer_application_name_here.exe", 500));
    rig.Rebuild();
    EXPECT_EQ(g.ColWidth(ui::kColName), userWidth) << "the user's width is remembered";
}

TEST(Win32ExplorerShell, StartsExplorerOnlyForAnExistingFile) {
    struct Call {
        std::wstring verb, file, parameters;
    };
    std::vector<Call> calls;
    // The callback takes the place of the real launch and reports success, so the test sees the
    // exact command without starting anything.
    Win32ExplorerShell shell(nullptr, [&](HWND, const std::wstring& verb, const std::wstring& file, const std::wstring& parameters) {
        calls.push_back({verb, file, parameters});
        return true;
    });
    // The running test program is a file that is sure to exist.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_TRUE(shell.ShowFileInExplorer(ToUtf8(self)));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, L"OPEN");
    EXPECT_EQ(calls[0].file, L"explorer.exe");
    EXPECT_EQ(calls[0].parameters, L"/select, \"" + std::wstring(self) + L"\"");

    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_FALSE(shell.ShowFileInExplorer(ToUtf8(windows))) << "a folder";
    EXPECT_FALSE(shell.ShowFileInExplorer("C:\\nicht\\da.exe"));
    EXPECT_FALSE(shell.ShowFileInExplorer(""));
    // A quote inside the path would close the quoted argument early and turn the rest into further
    // parameters, so such a path is refused.
    EXPECT_FALSE(shell.ShowFileInExplorer(ToUtf8(self) + "\" /root,C:\\"));
    EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
}  // namespace quillon::win32
