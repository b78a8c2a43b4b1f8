/*
 * Follows a memory optimisation from the trimming of working sets to the end of its feedback in
 * the window. RunOptimization(true) measures and trims the rows; RunOptimization(false) is the
 * calculate pass, and the third one after a run compares the sums before and after and shows the
 * gain. Independently of that, a timer ends the busy state after 3000 ms on the fake clock, and it
 * also ends the feedback when no result is pending. These passes share the process table and its
 * lock, so a pass that finds the lock held or the window busy has to leave the table alone.
 */
#include <gtest/gtest.h>

#include "engine/OptimizationRun.h"
#include "fakes/WindowHarness.h"

namespace quillon {
namespace {

using namespace test;

constexpr std::uint64_t MiB = 1048576;

class OptimizationRunTest : public ::testing::Test, protected WindowHarness {
protected:
    // Three processes: one on each protecting list and one unlisted.
    void ThreeProcesses(int mode) {
        // The sizes differ so that a sum shows which rows went into it: 10 + 20 + 30 = 60 MiB
        // before a run.
        AddProcess(100, "C:\\Apps\\plain.exe", 10 * MiB);
        AddProcess(200, "C:\\Apps\\boosted.exe", 20 * MiB);
        AddProcess(300, "C:\\Apps\\suppressed.exe", 30 * MiB);
        List(TListKind::ProtectAndBoost, "C:\\Apps\\boosted.exe");
        List(TListKind::Suppress, "C:\\Apps\\suppressed.exe");
        SetMode(mode);
        Refresh();
    }
    // The fake marks a trimmed process by a working set of 0, which is why the processes here
    // start with a size above 0.
    bool Trimmed(std::uint32_t pid) { return ops.processes[pid].workingSet == 0; }
    // Whether anything of the run's feedback is still showing.
    bool FeedbackShowing() {
        // One leftover is enough to count as showing. False therefore means that all four are
        // finished, including the button being enabled again.
        return w.TrayIcon1.Animate || w.piTitleBar.Visible || w.tmrAnimate.Enabled() || !w.amtOptimize.Enabled;
    }
};

TEST_F(OptimizationRunTest, TrimmingPerWorkingMode) {
    struct Case {
        int mode;
        bool onlyProtect;
        bool plain, boosted, suppressed;
    } cases[] = {
        {wmBasis, false, true, true, true},      // Basis: every row, listed or not
        {wmProfi, false, true, false, true},     // suppression protects nothing
        {wmExperte, false, true, false, true},
        {wmProfi, true, false, false, false},    // only-protect outside Basis: nothing
        {wmBasis, true, true, true, true},
    };
    for (const auto& c : cases) {
        // A new window for each case, since trimmed working sets and list entries would otherwise
        // carry over into the next one.
        WindowHarness h;
        h.AddProcess(100, "C:\\Apps\\plain.exe", 10 * MiB);
        h.AddProcess(200, "C:\\Apps\\boosted.exe", 20 * MiB);
        h.AddProcess(300, "C:\\Apps\\suppressed.exe", 30 * MiB);
        h.List(TListKind::ProtectAndBoost, "C:\\Apps\\boosted.exe");
        h.List(TListKind::Suppress, "C:\\Apps\\suppressed.exe");
        h.SetMode(c.mode);
        h.w.cbOnlyBoostAndProtect.Checked = c.onlyProtect;
        h.Refresh();
        h.w.RunOptimization(true);
        EXPECT_EQ(h.ops.processes[100].workingSet == 0, c.plain) << c.mode << c.onlyProtect;
        EXPECT_EQ(h.ops.processes[200].workingSet == 0, c.boosted) << c.mode << c.onlyProtect;
        EXPECT_EQ(h.ops.processes[300].workingSet == 0, c.suppressed) << c.mode << c.onlyProtect;
        // Every visited row is measured, trimmed or not.
        EXPECT_EQ(h.Row(200).i64MemCurrent, 20 * MiB);
    }
}

TEST_F(OptimizationRunTest, ResultAppearsOnTheThirdCalculatePassAndEndsTheFeedback) {
    ThreeProcesses(wmBasis);
    w.RunOptimization(true);
    EXPECT_TRUE(w.TrayIcon1.Animate);
    EXPECT_TRUE(w.piTitleBar.Visible);
    EXPECT_TRUE(w.OptimizationBusy());
    EXPECT_FALSE(w.amtOptimize.Enabled);
    EXPECT_FALSE(w.flags.FOptimizeTimerFired);
    EXPECT_TRUE(w.tmrAfterOptimization.Enabled());
    EXPECT_EQ(pump.calls, 3);  // once per row
    ops.processes[300].workingSet = 5 * MiB;  // grew back a little: gain 55 MiB

    std::string ticker;
    w.OnShowTickerText = [&](const std::string& html) { ticker = html; };
    // The first two passes only count down and must leave the result text empty; the third one
    // computes.
    w.RunOptimization(false);
    w.RunOptimization(false);
    EXPECT_TRUE(w.hlblOptimizationResult.Text.empty());
    w.RunOptimization(false);
    // Before the run 60 MiB were measured; now the rows hold 0, 0 and 5 MiB. 60 - 5 = 55, written
    // with a decimal comma.
    EXPECT_EQ(w.hlblOptimizationResult.Text,
              "<P align=\"center\"><b>Letzte Optimierung:</b><br><FONT color=\"#008080\"><b>+ 55,00 MB</b></FONT></p>");
    EXPECT_EQ(w.amtOptimize.Notes, "Zuletzt: 55,00 MB");
    EXPECT_EQ(ticker, "Optimierung ergab <b>Verbesserung</b> von <b>55,00 MB</b>");
    EXPECT_FALSE(w.TrayIcon1.Animate);
    EXPECT_EQ(w.TrayIcon1.IconIndex, 2);
    EXPECT_EQ(w.Image1.PictureIndex, -1);
    EXPECT_EQ(w.Image1.Tag, 2);
    EXPECT_FALSE(FeedbackShowing());
    // -1 means that no result is pending, so later calculate passes skip the computation.
    EXPECT_EQ(w.optimizer.FDoCalculateMemory, -1);

    // Emptied by hand so that a fourth pass that showed the result again would be noticed.
    w.hlblOptimizationResult.Text.clear();
    w.RunOptimization(false);  // nothing pending any more
    EXPECT_TRUE(w.hlblOptimizationResult.Text.empty());
}

TEST_F(OptimizationRunTest, NoImprovementTexts) {
    const auto none = OptimizationResultTexts(0, ',');
    EXPECT_EQ(none.result,
              "<P align=\"center\"><b>Letzte Optimierung:</b><br><FONT color=\"#ff0000\"><b>keine Verbesserung</b></FONT></p>");
    EXPECT_EQ(none.buttonNote, "Zuletzt: keine Verbesserung");
    EXPECT_EQ(none.ticker, "Optimierung ergab <b>keine Verbesserung</b>");
    // A loss is worded like a gain of 0, so a negative number never reaches the user. One byte
    // already counts as an improvement.
    EXPECT_EQ(OptimizationResultTexts(-5, ',').result, none.result);
    EXPECT_EQ(OptimizationResultTexts(1, ',').buttonNote, "Zuletzt: 1,00 B");
}

TEST_F(OptimizationRunTest, SumsCountAnEndedProcessOnlyBefore) {
    ThreeProcesses(wmBasis);
    w.RunOptimization(true);
    ops.processes.erase(300);  // ended: cannot be opened any more
    ops.processes[100].workingSet = 1 * MiB;
    // Before: 10 + 20 + 30 = 60 MiB, taken from the measurements stored in the rows. After: 1 MiB
    // for process 100, 0 for 200, and nothing for 300, which can no longer be opened.
    EXPECT_EQ(w.SumWorkingSets(), std::make_pair(std::int64_t(60 * MiB), std::int64_t(1 * MiB)));
}

TEST_F(OptimizationRunTest, LockHeldWhenTheResultIsDueShowsNoImprovement) {
    ThreeProcesses(wmBasis);
    w.RunOptimization(true);
    // Taking the lock on the test's own thread is enough, because a second attempt to enter fails
    // even there. The sums then come back as 0 and 0, which reads as a gain of 0.
    ASSERT_TRUE(w.engine.FProcessCriticalSection.TryEnter());
    EXPECT_EQ(w.SumWorkingSets(), std::make_pair(std::int64_t(0), std::int64_t(0)));
    w.ShowOptimizationResult();
    w.engine.FProcessCriticalSection.Leave();
    EXPECT_NE(w.hlblOptimizationResult.Text.find("keine Verbesserung"), std::string::npos);
}

TEST_F(OptimizationRunTest, RunThatTrimsNothingStillEndsItsFeedback) {
    ThreeProcesses(wmProfi);
    // Only-protect outside Basis trims no row, so no countdown is started. The feedback is on all
    // the same, and with no result to end it the timer has to.
    w.cbOnlyBoostAndProtect.Checked = true;
    w.RunOptimization(true);
    EXPECT_EQ(w.optimizer.FDoCalculateMemory, -1);
    ASSERT_TRUE(FeedbackShowing());
    clock.Advance(3000);  // the after-optimisation timer
    EXPECT_FALSE(FeedbackShowing());
    EXPECT_FALSE(w.OptimizationBusy());
    EXPECT_TRUE(w.flags.FOptimizeTimerFired);
    EXPECT_FALSE(w.tmrAfterOptimization.Enabled());
    EXPECT_TRUE(w.hlblOptimizationResult.Text.empty());  // there is no result to show
}

TEST_F(OptimizationRunTest, EmptyTableBeforeTheFirstRefreshLeavesTheButtonDisabled) {
    // Refresh was never called, so there are no rows. The timer still takes the feedback down but
    // must not enable the button before a first refresh.
    w.RunOptimization(true);
    clock.Advance(3000);
    EXPECT_FALSE(w.TrayIcon1.Animate);
    EXPECT_FALSE(w.piTitleBar.Visible);
    EXPECT_FALSE(w.amtOptimize.Enabled);
}

TEST_F(OptimizationRunTest, BusyOrLockedRunDoesNothingAtAll) {
    ThreeProcesses(wmBasis);
    // The busy flag and the held lock are tried one after the other, each alone. A refused run
    // must leave no trace: nothing trimmed, no animation and no timer started.
    w.SetOptimizationBusy(true);
    w.RunOptimization(true);
    w.SetOptimizationBusy(false);
    ASSERT_TRUE(w.engine.FProcessCriticalSection.TryEnter());
    w.RunOptimization(true);
    w.engine.FProcessCriticalSection.Leave();
    EXPECT_FALSE(Trimmed(100));
    EXPECT_FALSE(w.TrayIcon1.Animate);
    EXPECT_FALSE(w.tmrAfterOptimization.Enabled());
}

TEST_F(OptimizationRunTest, HandlersArrivingDuringTheRunKeepOffTheTable) {
    ThreeProcesses(wmExperte);
    int refused = 0;
    // The run pumps messages after each row while it holds the table. The handler imitates what
    // could arrive at that moment: a priority pass, a second run, a calculate pass and a refresh.
    pump.onPump = [&] {
        refused += !w.ApplyPriorities();
        w.RunOptimization(true);   // a second run (hotkey) does nothing
        w.RunOptimization(false);  // the calculate pass finds the lock held
        Refresh();
    };
    bool gridRefreshed = false;
    w.OnRefreshProcGrid = [&] { gridRefreshed = true; };
    w.RunOptimization(true);
    // Three rows mean three pumps and three refused priority passes. A nested run that really
    // started would pump as well and push the count higher.
    EXPECT_EQ(refused, 3);
    EXPECT_FALSE(gridRefreshed);
    EXPECT_EQ(w.engine.FProcessInfoList.Count(), 3);
    EXPECT_FALSE(w.engine.FProcessCriticalSection.IsHeld());
}

TEST_F(OptimizationRunTest, AfterOptimizationTimerEndsTheBusyStateOnce) {
    ThreeProcesses(wmBasis);
    w.Screen.Cursor = ui::TCursor::crHourGlass;
    w.RunOptimization(true);
    // One millisecond short of the interval the run is still busy; the next one fires the timer.
    clock.Advance(2999);
    EXPECT_TRUE(w.OptimizationBusy());
    clock.Advance(1);
    EXPECT_FALSE(w.OptimizationBusy());
    EXPECT_TRUE(w.flags.FOptimizeTimerFired);
    EXPECT_EQ(w.Screen.Cursor, ui::TCursor::crDefault);
    EXPECT_FALSE(w.tmrAfterOptimization.Enabled());
    EXPECT_TRUE(w.TrayIcon1.Animate);  // a result is pending: its display ends the feedback
}

TEST_F(OptimizationRunTest, SingleShrinkReportsThatProcessOwnGain) {
    ThreeProcesses(wmBasis);
    // A run long ago left stale measurements in every row.
    w.RunOptimization(true);
    // Uses up the first run's pending result. The timer on the next line must also have fired,
    // since a shrink is ignored while the window is busy.
    for (int i = 0; i < 3; ++i) w.RunOptimization(false);
    clock.Advance(3000);
    ops.processes[100].workingSet = 50 * MiB;
    ops.processes[200].workingSet = 70 * MiB;  // grew; not shrunk now
    ops.processes[300].workingSet = 1 * MiB;

    w.pmGridProcesses.Tag = 100;
    w.miShrinkClick();
    EXPECT_TRUE(Trimmed(100));
    EXPECT_TRUE(w.OptimizationBusy());
    EXPECT_TRUE(w.tmrAnimate.Enabled());
    // Counts 2, 1, 0 and then -1, which makes the third calculate pass the one that shows the
    // gain.
    EXPECT_EQ(w.optimizer.FDoCalculateMemory, 2);
    ops.processes[100].workingSet = 2 * MiB;
    for (int i = 0; i < 3; ++i) w.RunOptimization(false);
    // Process 100 alone counts: 50 - 2 = 48 MiB. Had the stale rows been included, the growth of
    // 200 and the drop of 300 would have changed the figure.
    EXPECT_EQ(w.amtOptimize.Notes, "Zuletzt: 48,00 MB");
    EXPECT_FALSE(w.tmrAnimate.Enabled());
}

// An unknown id must not even set the busy flag, as nothing would be running that later clears it.
// A known id is refused while the window is busy.
TEST_F(OptimizationRunTest, ShrinkNeedsAKnownProcessAndAnIdleEngine) {
    ThreeProcesses(wmBasis);
    w.pmGridProcesses.Tag = 999;
    w.miShrinkClick();
    EXPECT_FALSE(w.OptimizationBusy());
    w.pmGridProcesses.Tag = 100;
    w.SetOptimizationBusy(true);
    w.miShrinkClick();
    EXPECT_FALSE(Trimmed(100));
}

TEST_F(OptimizationRunTest, OwnHandlesUseTheirAccessAndAreClosed) {
    AddProcess(100, "C:\\Apps\\a.exe", MiB);
    EXPECT_TRUE(w.optimizer.ShrinkProcess(100));
    EXPECT_EQ(w.optimizer.QueryWorkingSet(100), 0u);
    EXPECT_FALSE(w.optimizer.ShrinkProcess(555));
    EXPECT_EQ(w.optimizer.QueryWorkingSet(555), 0u);
    // Pairs of access mask and process id. Failed attempts are recorded too, so 555 appears here
    // although it was never added.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {0x710, 100}, {0x410, 100}, {0x710, 555}, {0x410, 555}};
    EXPECT_EQ(recorder.opens, expected);
    // In the fake a handle has the value of its process id. Just the two successful opens for 100
    // are closed; the failed ones gave no handle to close.
    EXPECT_EQ(ops.closed, (std::vector<ProcessHandle>{100, 100}));
}

TEST_F(OptimizationRunTest, ClosingOrRefreshingWindowRunsNoPass) {
    ThreeProcesses(wmBasis);
    bool gridRefreshed = false;
    w.OnRefreshProcGrid = [&] { gridRefreshed = true; };
    // Each flag is set alone and taken back before the next, so each has to block both kinds of
    // pass without help from the other.
    for (bool* flag : {&w.flags.FApplicationCloses, &w.flags.FRefreshingInProgess}) {
        *flag = true;
        w.RunOptimization(true);
        w.RunOptimization(false);
        *flag = false;
    }
    EXPECT_FALSE(Trimmed(100));
    EXPECT_FALSE(gridRefreshed);
    // With both flags down the same call refreshes the grid. This proves that the callback was
    // connected while it stayed silent above.
    w.RunOptimization(false);
    EXPECT_TRUE(gridRefreshed);
}

}  // namespace
}  // namespace quillon
