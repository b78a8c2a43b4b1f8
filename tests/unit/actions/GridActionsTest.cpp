#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/WindowHarness.h"
#include "ui/HtmlText.h"
#include "ui/actions/GridActions.h"
#include "ui/grid/GridCells.h"

namespace quillon {
namespace {

using ui::TLinkSender;

// The window logic with three processes (grid rows by memory: 1 Big, 2 Mid, 3 Small) and the
// actions wired to recorders instead of the browser, the virus check and the menu window.
struct GridActions : ::testing::Test {
    test::WindowHarness h;
    ui::TLabel panel{"hlblProtectAndIgnore"};
    ui::TGridActions a{h.w, panel};
    std::vector<std::string> opened;         // addresses given to the browser
    std::vector<std::uint32_t> virusChecks;  // pids
    std::vector<std::string> existingFiles;
    int stopAppDetection = 0;
    std::string choose;  // the item the user picks from the menu
    struct Shown {
        int row, col;
        bool blockRefresher, showingPopup;
        std::int64_t tag;
        std::string sideBar;
        std::vector<std::string> enabled, hidden, checked;
    };
    std::vector<Shown> shown;

    GridActions() {
        h.AddProcess(10, "C:\\Apps\\Big.exe", 3000000);
        h.AddProcess(20, "C:\\Apps\\Mid.exe", 2000000);
        h.AddProcess(30, "C:\\Apps\\Small.exe", 1000);
        h.Refresh();
        h.w.RefreshProcGrid();
        a.monitor = &h.monitor;
        a.OpenUrl = [this](const std::string& url) { opened.push_back(url); };
        a.VirusCheck = [this](std::uint32_t pid) { virusChecks.push_back(pid); };
        a.StopAppDetection = [this] { ++stopAppDetection; };
        a.FileExists = [this](const std::string& p) {
            return std::find(existingFiles.begin(), existingFiles.end(), p) != existingFiles.end();
        };
        a.ShowMenu = [this](int row, int col) {
            Shown s{row, col, h.w.flags.FBlockRefresher, h.w.procGrid.FIamShowingGridPopup, h.w.pmGridProcesses.Tag,
                    a.menu.SideBarCaption, {}, {}};
            for (const ui::TActionMenuItem& i : a.menu.Items) {
                if (!i.Separator && i.Enabled) s.enabled.push_back(i.Name);
                if (!i.Visible) s.hidden.push_back(i.Name);
                if (i.Checked) s.checked.push_back(i.Name);
            }
            shown.push_back(s);
            return choose;
        };
    }
    int RowOf(std::uint32_t pid) {
        for (int r = 1; r < h.w.procGrid.gridProcesses.RowCount(); ++r)
            if (h.w.procGrid.gridProcesses.Cell(ui::kColPid, r) == std::to_string(pid)) return r;
        return -1;
    }
    bool Suspended(std::uint32_t pid) { return h.ops.processes[pid].suspended; }
};

TEST_F(GridActions, RightClickOpensTheMenuForTheRowsProcess) {
    h.SetMode(2);
    h.w.cbOnlyBoostAndProtect.Checked = true;
    a.gridProcessesRightClickCell(RowOf(20), 3);
    ASSERT_EQ(shown.size(), 1u);
    const Shown& s = shown[0];
    EXPECT_EQ(s.row, RowOf(20));
    EXPECT_EQ(s.col, 3);
    EXPECT_EQ(s.tag, 20);
    EXPECT_EQ(s.sideBar, "Mid.exe");
    // the table is not refreshed while the menu is up
    EXPECT_TRUE(s.blockRefresher);
    EXPECT_TRUE(s.showingPopup);
    // Experte with only-protect: suppress, ignore and super-boost are greyed
    EXPECT_EQ(s.enabled, (std::vector<std::string>{"miBoostAndProtect", "miShrink", "miGoogleSuche", "miVirusCheck",
                                                   "miSuspend", "miCancel"}));
    EXPECT_EQ(s.hidden, (std::vector<std::string>{"miCancelBreak", "miCancel"}));
    // closing, whatever was chosen: refresh resumes, the finder ends, the tag stays
    EXPECT_FALSE(h.w.flags.FBlockRefresher);
    EXPECT_FALSE(h.w.procGrid.FIamShowingGridPopup);
    EXPECT_EQ(stopAppDetection, 1);
    EXPECT_EQ(h.w.pmGridProcesses.Tag, 20);
}

TEST_F(GridActions, MenuChecksTheListTheApplicationIsOn) {
    h.SetMode(2);
    h.w.lists.AddToListGrid("C:\\Apps\\Big.exe", h.w.lists.gridIgnore);
    h.w.lists.AddToListGrid("C:\\Apps\\Mid.exe", h.w.lists.gridSuperBoost);
    h.w.lists.AddToListGrid("C:\\Apps\\Mid.exe", h.w.lists.gridSuppress);  // on two lists: super-boost decides
    h.w.lists.ConstructAllStrings();
    const struct {
        std::uint32_t pid;
        std::vector<std::string> checked;
    } cases[] = {{10, {"miIgnore"}}, {20, {"miSuperBoost"}}, {30, {}}, {10, {"miIgnore"}}};
    for (const auto& c : cases) {
        a.gridProcessesRightClickCell(RowOf(c.pid), 2);
        EXPECT_EQ(shown.back().checked, c.checked) << c.pid;
    }
    // After protecting Small from the menu, its next menu shows the mark there.
    choose = "miBoostAndProtect";
    h.dialogs.reactions.push_back(test::Click(ui::tdbYes));  // the warning before protecting
    a.gridProcessesRightClickCell(RowOf(30), 2);
    choose.clear();
    a.gridProcessesRightClickCell(RowOf(30), 2);
    EXPECT_EQ(shown.back().checked, std::vector<std::string>{"miBoostAndProtect"});
    // The only-protect option greys the ignore item; the mark still tells where Big is.
    h.w.cbOnlyBoostAndProtect.Checked = true;
    a.gridProcessesRightClickCell(RowOf(10), 2);
    EXPECT_EQ(shown.back().checked, std::vector<std::string>{"miIgnore"});
}

TEST_F(GridActions, RowWithoutKnownProcessOpensNothing) {
    h.w.procGrid.gridProcesses.SetCell(ui::kColPid, 2, "999");
    a.gridProcessesRightClickCell(2, 1);
    EXPECT_EQ(h.w.pmGridProcesses.Tag, 999);
    h.w.procGrid.gridProcesses.SetCell(ui::kColPid, 3, "<b>x</b>");  // not a number: 0
    a.gridProcessesRightClickCell(3, 1);
    EXPECT_EQ(h.w.pmGridProcesses.Tag, 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(h.w.flags.FBlockRefresher);
}

TEST_F(GridActions, ChosenItemsReachTheEngine) {
    h.SetMode(2);
    choose = "miIgnore";
    a.gridProcessesRightClickCell(RowOf(30), 2);
    EXPECT_EQ(h.w.lists.GetListKind("C:\\Apps\\Small.exe"), TListKind::Ignore);

    choose = "miSuspend";
    h.dialogs.reactions.push_back(test::Click(ui::tdbYes));  // the warning before suspending
    a.gridProcessesRightClickCell(RowOf(20), 2);
    EXPECT_TRUE(Suspended(20));

    choose = "miGoogleSuche";
    a.gridProcessesRightClickCell(RowOf(10), 2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://www.google.de/search?newwindow=1&q=Big.exe");

    choose = "miVirusCheck";
    a.gridProcessesRightClickCell(RowOf(10), 2);
    EXPECT_EQ(virusChecks, std::vector<std::uint32_t>{10});

    choose = "miShrink";
    a.gridProcessesRightClickCell(RowOf(10), 2);
    EXPECT_TRUE(h.w.OptimizationBusy());  // the single-process shrink ran
}

TEST_F(GridActions, GreyedItemsDoNothingAlsoFromLinks) {
    h.SetMode(0);
    choose = "miSuspend";
    a.gridProcessesRightClickCell(RowOf(20), 2);
    EXPECT_FALSE(Suspended(20));
    // The panel's links click the same items: in Basis the protect link does nothing.
    h.w.procGrid.SelectRow(RowOf(30));
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::InfoPanel, "protect");
    EXPECT_TRUE(h.dialogs.shown.empty());
    EXPECT_EQ(h.w.lists.GetListKind("C:\\Apps\\Small.exe"), TListKind::None);
    // Items are only re-enabled by the next opening of the menu, not by the mode alone.
    h.SetMode(2);
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::InfoPanel, "ignore");
    EXPECT_EQ(h.w.lists.GetListKind("C:\\Apps\\Small.exe"), TListKind::None);
}

TEST_F(GridActions, InfoPanelLinksActOnTheSelectedRow) {
    // At start-up every item is enabled.
    h.w.procGrid.SelectRow(RowOf(30));
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::InfoPanel, "ignore");
    EXPECT_EQ(h.w.pmGridProcesses.Tag, 30);
    EXPECT_EQ(h.w.lists.GetListKind("C:\\Apps\\Small.exe"), TListKind::Ignore);
    h.w.procGrid.SelectRow(RowOf(10));
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::InfoPanel, "viruscheck");
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::InfoPanel, "Google");  // letter case counts
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::InfoPanel, "google");
    EXPECT_EQ(virusChecks, std::vector<std::uint32_t>{10});
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.google.de/search?newwindow=1&q=Big.exe"});
}

TEST_F(GridActions, OnlyProtectLinkAndCheckBoxUpdateGridsAndPanel) {
    h.SetMode(2);
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::InfoPanel, "onlyprotect");
    EXPECT_TRUE(h.w.cbOnlyBoostAndProtect.Checked);
    EXPECT_FALSE(h.w.lists.gridIgnore.Enabled);
    EXPECT_FALSE(h.w.lists.gridSuppress.Enabled);
    EXPECT_FALSE(h.w.lists.gridSuperBoost.Enabled);
    EXPECT_TRUE(h.w.lists.gridProtectAndBoost.Enabled);
    EXPECT_EQ(panel.Text, ui::BuildActionPanelHTML(2, true));
    h.w.cbOnlyBoostAndProtect.Checked = false;  // the user unticks the box
    a.cbOnlyBoostAndProtectClick();
    EXPECT_TRUE(h.w.lists.gridIgnore.Enabled);
    EXPECT_EQ(panel.Text, ui::BuildActionPanelHTML(2, false));
}

TEST_F(GridActions, TopConsumerLinksActOnTheLabelsProcess) {
    h.SetMode(2);
    ASSERT_EQ(h.w.lblMostMem.Tag, 10);
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::MostMem, "google");
    EXPECT_EQ(h.w.pmGridProcesses.Tag, 10);
    EXPECT_EQ(opened.size(), 1u);
    // ids of 4 or lower do nothing
    for (std::int64_t id : {0, 4}) {
        h.w.lblMostCPUNeeded.Tag = id;
        a.hlblProtectAndIgnoreAnchorClick(TLinkSender::MostCPU, "google");
    }
    EXPECT_EQ(opened.size(), 1u);
    h.w.lblMostCPUNeeded.Tag = 30;
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::MostCPU, "shrinknow");
    EXPECT_TRUE(h.w.OptimizationBusy());
}

TEST_F(GridActions, NameLinkSelectsTheProcessNotARowNumber) {
    // Four more processes so that row 7's number equals a process id further down.
    h.AddProcess(5, "C:\\Apps\\a.exe", 900);
    h.AddProcess(6, "C:\\Apps\\b.exe", 800);
    h.AddProcess(8, "C:\\Apps\\c.exe", 700);
    h.AddProcess(9, "C:\\Apps\\d.exe", 600);
    h.AddProcess(7, "C:\\Apps\\e.exe", 10);
    h.AddProcess(11, "C:\\Apps\\f.exe", 5);
    h.Refresh();
    h.w.RefreshProcGrid();
    ASSERT_GT(RowOf(7), 7);
    h.w.lblMostMem.Tag = 7;
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::MostMem, "7");
    EXPECT_EQ(h.w.procGrid.Row(), RowOf(7));
    // a file name matches a whole cell's text, letter case ignored
    h.w.procGrid.gridProcesses.SetCell(ui::kColInfo, RowOf(20), "Mittel");
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::MostMem, "MITTEL");
    EXPECT_EQ(h.w.procGrid.Row(), RowOf(20));
}

TEST_F(GridActions, TopConsumerThatLeftTheTableAsksTheMonitor) {
    h.w.lblMostCPUNeeded.Tag = 77;  // in the monitor's snapshot, not in the table
    h.monitor.records.push_back(test::MakeRecord(77, "C:\\Neu\\Späť & co.exe"));
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::MostCPU, "google");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://www.google.de/search?newwindow=1&q=Sp%C3%A4%C5%A5%20%26%20co.exe");
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::MostCPU, "viruscheck");
    EXPECT_TRUE(virusChecks.empty());  // no file there
    existingFiles.push_back("C:\\Neu\\Späť & co.exe");
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::MostCPU, "viruscheck");
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::MostCPU, "shrinknow");  // other anchors do nothing
    EXPECT_EQ(virusChecks, std::vector<std::uint32_t>{77});
    EXPECT_FALSE(h.w.OptimizationBusy());
    h.w.lblMostCPUNeeded.Tag = 78;  // gone everywhere
    a.hlblProtectAndIgnoreAnchorClick(TLinkSender::MostCPU, "google");
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(GridActions, HostileFileNameStaysPlainAndInsideTheSearch) {
    h.AddProcess(40, "C:\\x\\a&amp;b&q=evil#frag %41+;'.exe", 5000000);
    h.Refresh();
    h.w.RefreshProcGrid();
    choose = "miGoogleSuche";
    a.gridProcessesRightClickCell(RowOf(40), 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].sideBar, "a&amp;b&q=evil#frag %41+;'.exe");  // the name as it is, not decoded twice
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://www.google.de/search?newwindow=1&q=a%26amp%3Bb%26q%3Devil%23frag%20%2541%2B%3B%27.exe");
}

TEST_F(GridActions, ItemsOfAProcessThatLeftDoNothing) {
    h.SetMode(2);
    choose = "miSuspend";
    a.ShowMenu = [this](int, int) {
        h.monitor.records.erase(h.monitor.records.begin() + 1);  // Mid ends while the menu is up
        h.w.flags.FBlockRefresher = false;
        h.Refresh();
        return choose;
    };
    a.gridProcessesRightClickCell(RowOf(20), 2);
    EXPECT_FALSE(Suspended(20));
}

TEST_F(GridActions, HelpOpensThePageOfTheShowingPage) {
    a.acHelpExecute(ui::TQuillonMode::qnmSettingsLists);
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.velmora.de/quillon-hilfe/einstellungen.html#behandlung-anwendungen"});
}

TEST_F(GridActions, HelpOpensTheInstalledCopyWhenThereIsOne) {
    std::vector<std::string> local;
    bool installed = true;
    a.OpenLocalHelp = [&](const std::string& page) {
        local.push_back(page);
        return installed;
    };
    a.acHelpExecute(ui::TQuillonMode::qnmVirus);
    EXPECT_EQ(local, std::vector<std::string>{"virus-check-google-suche.html"});
    EXPECT_TRUE(opened.empty());
    installed = false;  // the page is missing beside the program: online
    a.acHelpExecute(ui::TQuillonMode::qnmHome);
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.velmora.de/quillon-hilfe/bedienoberflaeche.html"});
}

}  // namespace
}  // namespace quillon
