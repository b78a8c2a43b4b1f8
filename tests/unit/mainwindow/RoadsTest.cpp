// The two roads through the window: an automatic optimisation driven by the timers alone, and
// a list command from the action menu to the applied priority.

#include <gtest/gtest.h>

#include "fakes/WindowHarness.h"

namespace quillon {
namespace {

using namespace test;

constexpr std::uint64_t MiB = 1048576;

class RoadsTest : public ::testing::Test, protected WindowHarness {};

TEST_F(RoadsTest, AutomaticOptimisationFromPeriodToResult) {
    AddProcess(100, "C:\\Apps\\big.exe", 300 * MiB);
    AddProcess(200, "C:\\Apps\\small.exe", 100 * MiB);
    Refresh();
    w.cbAutoOptimizeRegistered.Checked = true;
    w.cbAutoOptimizeRegisteredClick();
    sys.cpu = 20;
    sys.SetMemoryLoad(85);

    int calculatePasses = 0;
    w.OnRefreshProcGrid = [&] { ++calculatePasses; };
    std::string ticker;
    w.OnShowTickerText = [&](const std::string& html) { ticker = html; };

    clock.Advance(59999);
    ASSERT_FALSE(w.OptimizationBusy());
    // The end of the 60-second period; a memory tick falls on the same moment, after the run.
    const int passesAtRun = calculatePasses;
    clock.Advance(1);
    ASSERT_TRUE(w.OptimizationBusy());
    ASSERT_EQ(ops.processes[100].workingSet, 0u);
    const std::int64_t runTime = clock.Now();

    // The table is not refreshed and the count stands still until the busy state ends.
    monitor.records.push_back(MakeRecord(300, "C:\\Apps\\new.exe", MiB));
    Refresh();
    EXPECT_EQ(w.FindProcessIndex(300), -1);
    clock.Advance(2999);
    EXPECT_TRUE(w.OptimizationBusy());
    EXPECT_EQ(w.scheduler.FOptimizationTimerCounter, 0);
    clock.Advance(1);
    EXPECT_FALSE(w.OptimizationBusy());
    EXPECT_EQ(clock.Now() - runTime, 3000);
    Refresh();
    EXPECT_NE(w.FindProcessIndex(300), -1);

    ops.processes[100].workingSet = 10 * MiB;
    ops.processes[200].workingSet = 10 * MiB;
    while (w.hlblOptimizationResult.Text.empty() && clock.Now() < runTime + 20000) clock.Advance(100);
    EXPECT_EQ(calculatePasses - passesAtRun, 3);  // shown by the third calculate pass after the run
    EXPECT_EQ(w.amtOptimize.Notes, "Zuletzt: 380,00 MB");
    EXPECT_EQ(ticker, "Optimierung ergab <b>Verbesserung</b> von <b>380,00 MB</b>");
    EXPECT_TRUE(w.amtOptimize.Enabled);
    EXPECT_FALSE(w.TrayIcon1.Animate);
}

TEST_F(RoadsTest, ListCommandFromMenuToAppliedPriority) {
    AddProcess(100, "C:\\Apps\\game.exe");
    SetMode(wmProfi);
    Refresh();
    clock.Advance(5000);  // settled: priorities applied for Profi
    ASSERT_TRUE(w.flags.FFirstOptimizationAfterStartDone);

    w.pmGridProcesses.Tag = 100;  // right click on the row
    dialogs.reactions.push_back(Click(ui::tdbYes));
    w.miBoostAndProtectClick();
    EXPECT_FALSE(w.flags.FFirstOptimizationAfterStartDone);
    EXPECT_EQ(ClassOf(100), kNormal);

    clock.Advance(2500);  // the next memory tick runs the priority pass
    EXPECT_EQ(ClassOf(100), kAboveNormal);
    Refresh();  // the next refresh sees the new priority
    EXPECT_EQ(Row(100).byNewPriority, kPriorityAboveNormal);
    EXPECT_TRUE(Row(100).bBoostAndProtect);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

class FirstRefreshTest : public ::testing::Test, protected test::WindowHarness {};

TEST_F(FirstRefreshTest, OptimiseButtonOpensOnceTheGridHasShownAProcess) {
    EXPECT_FALSE(w.amtOptimize.Enabled);
    clock.Advance(2500);  // a calculate pass over an empty table
    EXPECT_FALSE(w.amtOptimize.Enabled);
    EXPECT_TRUE(w.flags.FProcessListNeedsFirstRefresh);

    AddProcess(100, "C:\\Apps\\app.exe", 1048576);
    Refresh();
    clock.Advance(2500);
    EXPECT_FALSE(w.flags.FProcessListNeedsFirstRefresh);
    EXPECT_TRUE(w.amtOptimize.Enabled);
}

}  // namespace
}  // namespace quillon
