/*
 * Drives the process grid and its event handlers through a window harness. Data moves in two
 * steps: h.Refresh() carries the monitor's records into the sorted process table, and Rebuild()
 * writes that table into the cells. Between the two, cells and table can disagree, which the
 * double-click test uses. Row 0 is the header, so the first process sits in row 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/WindowHarness.h"
#include "ui/grid/ProcessGrid.h"

namespace quillon {
namespace {

struct FakeExplorer final : IExplorerShell {
    std::vector<std::string> shown;
    bool ShowFileInExplorer(const std::string& path) override {
        shown.push_back(path);
        return true;
    }
};

// The window logic with three processes in the table (sorted by memory: big, mid, small).
struct ProcessGridModel : ::testing::Test {
    // h has to stay ahead of grid: members are initialised in declaration order, and grid refers
    // to an object inside h.
    test::WindowHarness h;
    FakeExplorer explorer;
    ui::TProcessGrid& grid = h.w.procGrid;

    // Ends with the table filled but the grid not yet built, so a test that reads cells calls
    // Rebuild() first.
    ProcessGridModel() {
        h.SetMode(2);
        auto& big = h.AddProcess(10, "C:\\Apps\\Big.exe", 3000000);
        big.VersionInfo.Description = "Großes Programm";
        big.CommandLine = "\"C:\\Apps\\Big.exe\" -x";
        big.Performance.CPUUsage = 2.5;
        big._ImageIndex = 4;
        h.AddProcess(20, "C:\\Apps\\Mid.exe", 2000000, test::kHigh);
        h.AddProcess(30, "C:\\Apps\\Small.exe", 1000, test::kIdle);
        h.Refresh();
        grid.SetExplorer(&explorer);
    }
    void Rebuild() { h.w.RefreshProcGrid(); }
    // Column first, then row. The right-click handler takes them the other way round.
    const std::string& Cell(int c, int r) { return grid.gridProcesses.Cell(c, r); }
};

TEST_F(ProcessGridModel, RebuildWritesOneRowPerTableEntryInTableOrder) {
    Rebuild();
    ASSERT_EQ(grid.gridProcesses.RowCount(), 4);
    EXPECT_EQ(Cell(0, 0), "#");
    EXPECT_EQ(Cell(3, 0), "Urspr. belegt");
    EXPECT_EQ(Cell(0, 1), "1");
    EXPECT_EQ(Cell(6, 1), "10");
    EXPECT_EQ(Cell(2, 1), "<img src=\"ssys:4\">Big.exe");
    // 3000000 / 1048576 = 2.861 gives 2,86 MB; in row 3, Small's 1000 / 1024 = 0.977 gives 0,98
    // KB.
    EXPECT_EQ(Cell(3, 1), "2,86 MB");
    EXPECT_EQ(Cell(4, 1), "2,86 MB");
    EXPECT_EQ(Cell(5, 1), "[ 2,50% ] <br>Großes Programm");
    EXPECT_EQ(Cell(1, 2), "<IMG src=\"idx:2\">");  // high priority
    EXPECT_EQ(Cell(6, 3), "30");
    EXPECT_EQ(Cell(3, 3), "0,98 KB");
}

// The first rebuild that finds a process also selects row 1, which fills status panel 1. Flag and
// button are set by hand so that both changes show.
TEST_F(ProcessGridModel, FirstRebuildWithAProcessEnablesOptimiseAndSelectsForTheStatusBar) {
    h.w.flags.FProcessListNeedsFirstRefresh = true;
    h.w.amtOptimize.Enabled = false;
    Rebuild();
    EXPECT_TRUE(h.w.amtOptimize.Enabled);
    EXPECT_FALSE(h.w.flags.FProcessListNeedsFirstRefresh);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.StatusBar.Panels[1], "Auswahl: C:\\Apps\\Big.exe");
}

TEST_F(ProcessGridModel, EmptyTableKeepsOptimiseDisabled) {
    // The fixture already holds three processes, so this needs a harness of its own. The flag
    // stays set, which leaves the first-time work to a later rebuild that has a process.
    test::WindowHarness empty;
    empty.w.RefreshProcGrid();
    EXPECT_EQ(empty.w.procGrid.gridProcesses.RowCount(), 1);
    EXPECT_FALSE(empty.w.amtOptimize.Enabled);
    EXPECT_TRUE(empty.w.flags.FProcessListNeedsFirstRefresh);
    EXPECT_EQ(empty.w.procGrid.StatusBar.Panels[1], "");
}

TEST_F(ProcessGridModel, CurrentRowKeepsItsIndexAcrossRebuildsAndShrinksWithTheGrid) {
    Rebuild();
    // The selection is a row number, not a process. Small at 9000000 bytes sorts first, giving
    // Small, Big, Mid, so row 3 turns into Mid and the status text must follow.
    grid.SelectRow(3);
    EXPECT_EQ(grid.StatusBar.Panels[1], "Auswahl: C:\\Apps\\Small.exe");
    // Small grows past everything: after the re-sort row 3 shows another process.
    h.monitor.records[2].VMCounters.WorkingSetSize = 9000000;
    h.Refresh();
    Rebuild();
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.StatusBar.Panels[1], "Auswahl: C:\\Apps\\Mid.exe");
    // Dropping the last two records leaves Big alone: two rows with the header, so row 3 no longer
    // exists and the selection falls back to 1.
    h.monitor.records.pop_back();
    h.monitor.records.pop_back();
    h.Refresh();
    Rebuild();
    EXPECT_EQ(grid.gridProcesses.RowCount(), 2);
    EXPECT_EQ(grid.Row(), 1);
}

TEST_F(ProcessGridModel, BalloonsPerColumnAndNoneOutsideTheTable) {
    h.List(TListKind::ProtectAndBoost, "C:\\Apps\\Big.exe");
    h.Refresh();
    Rebuild();
    auto b = grid.gridProcessesCellBalloon(0, 1);
    EXPECT_EQ(b.Title, "Schützen und Beschleunigen");
    EXPECT_EQ(b.Text, " -- Geschwindigkeit: Normal");
    EXPECT_EQ(grid.gridProcessesCellBalloon(1, 1).Text,
              "Geschützter und beschleunigter Prozess - Darf Speicher beliebig verwenden und mehr erhält mehr CPU-Zeit");
    EXPECT_EQ(grid.gridProcessesCellBalloon(2, 1).Text, "C:\\Apps\\Big.exe");
    EXPECT_EQ(grid.gridProcessesCellBalloon(3, 1).Text, "");
    EXPECT_EQ(grid.gridProcessesCellBalloon(5, 1).Text, " -- Kommandozeile: \"C:\\Apps\\Big.exe\" -x");
    EXPECT_EQ(grid.gridProcessesCellBalloon(0, 3).Title, "Bei Bedarf schrumpfen");
    EXPECT_EQ(grid.gridProcessesCellBalloon(0, 3).Text, " -- Geschwindigkeit: Leerlauf");
    // The header, the row just past the last entry, a far one and a negative one: a row number
    // needs checking at both ends before it can index the table.
    for (int row : {0, 4, 99, -1}) {
        const auto none = grid.gridProcessesCellBalloon(2, row);
        EXPECT_EQ(none.Title, "") << row;
        EXPECT_EQ(none.Text, "") << row;
    }
}

TEST_F(ProcessGridModel, CellColoursUseTheLookAndKeepTheProposalOutsideTheTable) {
    grid.HeaderColors = [] { return ui::TGridHeaderColors{0x010101, 0x020202, 0x030303}; };
    Rebuild();
    EXPECT_EQ(grid.gridProcessesGetCellGradient(2, 0, 0x123456), 0x010101u);
    EXPECT_EQ(grid.gridProcessesGetCellGradient(3, 1, 0x123456), 0x020202u);
    EXPECT_EQ(grid.gridProcessesGetCellGradient(2, 1, 0x123456), 0xFFFFFFu);
    EXPECT_EQ(grid.gridProcessesGetCellGradient(2, 7, 0x123456), 0x123456u);
}

TEST_F(ProcessGridModel, DoubleClickShowsTheRowsExecutableInExplorer) {
    Rebuild();
    grid.gridProcessesDblClickCell(2);
    ASSERT_EQ(explorer.shown.size(), 1u);
    EXPECT_EQ(explorer.shown[0], "c:\\apps\\mid.exe");  // lower-cased path
    grid.gridProcessesDblClickCell(0);  // header
    grid.gridProcessesDblClickCell(9);  // no entry
    // The table changed under the grid: row 1 now names a process the cell does not show.
    h.monitor.records[1].VMCounters.WorkingSetSize = 9000000;
    h.Refresh();
    // Mid now leads the table while the cell still reads Big.exe. The click is dropped, because
    // opening the table's path would show a file the user did not pick.
    grid.gridProcessesDblClickCell(1);
    EXPECT_EQ(explorer.shown.size(), 1u);
    grid.SetExplorer(nullptr);
    // Cells and table agree again after this, so the missing Explorer is what stops the next
    // click.
    Rebuild();
    grid.gridProcessesDblClickCell(1);  // no Explorer bound: nothing happens
}

TEST_F(ProcessGridModel, StatusBarDoubleClickShowsThePathWithoutItsPrefix) {
    Rebuild();
    grid.StatusBarPanelDblClick(0);
    EXPECT_TRUE(explorer.shown.empty());
    // The prefix is recognised in a different letter case and cut off; the path behind it goes to
    // Explorer as written.
    grid.StatusBar.Panels[1] = "AUSWAHL: C:\\Apps\\Big.exe";
    grid.StatusBarPanelDblClick(1);
    ASSERT_EQ(explorer.shown.size(), 1u);
    EXPECT_EQ(explorer.shown[0], "C:\\Apps\\Big.exe");  // no lower-casing here
    grid.StatusBar.Panels[1].clear();
    grid.StatusBarPanelDblClick(1);
    EXPECT_EQ(explorer.shown.size(), 1u);
}

TEST_F(ProcessGridModel, SearchSelectsTheFirstMatchingRowAndColoursTheText) {
    Rebuild();
    grid.edtSearch.Text = "SMALL";
    grid.edtSearchChange();
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.edtSearch.FontColor, ui::kSearchFoundColor);
    EXPECT_EQ(grid.StatusBar.Panels[1], "Auswahl: C:\\Apps\\Small.exe");
    grid.edtSearch.Text = "midx";
    grid.edtSearchChange();
    EXPECT_EQ(grid.edtSearch.FontColor, ui::kSearchNotFoundColor);
    EXPECT_EQ(grid.Row(), 3);  // no match: the selection stays
    // Row 2 lies above the current row 3, so a search is not limited to the rows below the
    // selection.
    grid.edtSearch.Text = "mid";
    grid.edtSearchChange();
    EXPECT_EQ(grid.edtSearch.FontColor, ui::kSearchFoundColor);
    EXPECT_EQ(grid.Row(), 2);
    grid.edtSearch.Text = "30";  // the hidden process-id column is searched too
    grid.edtSearchChange();
    EXPECT_EQ(grid.Row(), 3);
    grid.edtSearch.Text = "ssys";  // mark-up is not what the user sees
    grid.edtSearchChange();
    EXPECT_EQ(grid.edtSearch.FontColor, ui::kSearchNotFoundColor);
}

TEST_F(ProcessGridModel, MouseOverTheGridBlocksTheTableRefreshUnlessTheMenuIsUp) {
    grid.gridProcessesMouseEnter();
    EXPECT_TRUE(h.w.flags.FBlockRefresher);
    // With the menu flag up, leaving the grid keeps the block. Clearing the flag does not lift it;
    // that takes another leave event.
    grid.FIamShowingGridPopup = true;
    grid.gridProcessesMouseLeave();
    EXPECT_TRUE(h.w.flags.FBlockRefresher);
    grid.FIamShowingGridPopup = false;
    grid.gridProcessesMouseLeave();
    EXPECT_FALSE(h.w.flags.FBlockRefresher);
}

TEST_F(ProcessGridModel, RightClickGoesToTheMenuSeamWhenBound) {
    grid.gridProcessesRightClickCell(1, 2);  // nothing bound: harmless
    std::vector<std::pair<int, int>> clicks;
    grid.OnRightClickCell = [&](int row, int col) { clicks.emplace_back(row, col); };
    grid.gridProcessesRightClickCell(2, 5);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(2, 5));
}

}  // namespace
}  // namespace quillon
