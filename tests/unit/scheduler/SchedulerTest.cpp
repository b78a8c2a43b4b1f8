/*
 * Runs the automatic optimisation of the window against a fake clock, so whole periods pass
 * without waiting. A test puts processes, list entries and a mode into the harness, sets CPU and
 * memory load, advances the clock and then reads priority classes, captions and counters. Two
 * timers are involved: a one-second tick that counts the period down, and a slower memory tick
 * that most tests switch off so that it cannot change priorities behind their back. Widget state
 * set from code does not reach the window until the matching handler is called, so the tests call
 * the handlers themselves.
 */
#include <gtest/gtest.h>

#include "fakes/WindowHarness.h"

namespace quillon {
namespace {

using namespace test;

constexpr const char* kApp = "C:\\Apps\\app.exe";

class SchedulerTest : public ::testing::Test, protected WindowHarness {
protected:
    // Collects each limit sent to the memory gauge in order, so back() is the latest one.
    std::vector<double> thresholds;

    void SetUp() override {
        w.OnSetMemoryGaugeThreshold = [this](double limit) { thresholds.push_back(limit); };
        // The memory tick stays out of the way unless a test wants it.
        w.tmrCalculateMemory.SetEnabled(false);
    }
    // Checked is only data here; the click handler is what starts the countdown. The period is set
    // last, and setting it puts the counter back to zero, so a test begins with a full period.
    void AutoOn(int period) {
        w.cbAutoOptimizeRegistered.Checked = true;
        w.cbAutoOptimizeRegisteredClick();
        w.SetOptimizationAfterSeconds(period);
    }
    // One process on the protect list, in Profi, at normal priority.
    void BoostableProcess() {
        AddProcess(100, kApp, 1000);
        List(TListKind::ProtectAndBoost, kApp);
        SetMode(wmProfi);
        Refresh();
    }
};

TEST_F(SchedulerTest, TenSecondPeriodCountsDownAndChecksOnTheTenthTick) {
    AutoOn(10);
    BoostableProcess();
    sys.cpu = 10;
    sys.SetMemoryLoad(50);  // below the limit: the period ends in a priority pass
    // Captions are gathered on each tick and compared after the loop, because the tenth tick must
    // show 0 and the eleventh already shows the next period.
    std::vector<std::string> captions;
    for (int tick = 1; tick <= 10; ++tick) {
        clock.Advance(1000);
        captions.push_back(w.lblNextAutoOptimizationTime.Text);
        // The class has to stay normal through tick nine; a pass that came early would otherwise
        // go unnoticed in the check after the loop.
        if (tick < 10) EXPECT_EQ(ClassOf(100), kNormal) << "tick " << tick;
    }
    EXPECT_EQ(captions.front(), "Opt. in 9 s");
    EXPECT_EQ(captions.back(), "Opt. in 0 s");
    EXPECT_EQ(ClassOf(100), kAboveNormal);
    // The eleventh tick shows 9 again, so the tenth tick both ended the period and put the count
    // back to zero without losing a second.
    clock.Advance(1000);
    EXPECT_EQ(w.lblNextAutoOptimizationTime.Text, "Opt. in 9 s");
}

TEST_F(SchedulerTest, LimitsDecideBetweenRunAndPriorityPass) {
    // CPU limit 40, memory limit 70 (the defaults).
    struct Case {
        // With limits 40 and 70, a run needs CPU <= 40 and memory > 70. So 40/71 runs, while 40/70
        // fails on memory and leaves only the priority pass, which Basis does not make.
        double cpu, memory;
        int mode;
        bool run, pass;
    } cases[] = {
        {40, 71, wmProfi, true, false},    // CPU equal to the limit still allows
        {40, 70, wmProfi, false, true},    // memory equal to the limit does not start one
        {40, 70, wmBasis, false, false},
        {41, 95, wmBasis, false, false},   // CPU too busy in Basis: nothing
        {41, 95, wmExperte, false, true},  // ... in Experte: the priority pass
        {10, 95, wmBasis, true, false},
    };
    for (const auto& c : cases) {
        // Each case builds its own harness, since priorities, working sets and the counter left by
        // one case would falsify the next. The fixture's own window stays unused here.
        WindowHarness h;
        h.w.tmrCalculateMemory.SetEnabled(false);
        h.AddProcess(100, kApp, 1000);
        h.AddProcess(200, "C:\\Apps\\plain.exe", 1000);
        h.List(TListKind::ProtectAndBoost, kApp);
        h.SetMode(c.mode);
        h.Refresh();
        h.w.cbAutoOptimizeRegistered.Checked = true;
        h.w.cbAutoOptimizeRegisteredClick();
        h.w.SetOptimizationAfterSeconds(10);
        h.sys.cpu = c.cpu;
        h.sys.SetMemoryLoad(c.memory);
        h.clock.Advance(10000);
        // The two outcomes are read from different processes: the unlisted 200 has its working set
        // emptied by a run, the protected 100 is raised by a priority pass.
        EXPECT_EQ(h.ops.processes[200].workingSet == 0, c.run) << c.cpu << " " << c.memory << " " << c.mode;
        EXPECT_EQ(h.ClassOf(100) == kAboveNormal, c.pass) << c.cpu << " " << c.memory << " " << c.mode;
    }
}

TEST_F(SchedulerTest, CountStandsStillWhileBusyAndAfterARun) {
    AutoOn(10);
    clock.Advance(3000);
    w.SetOptimizationBusy(true);
    clock.Advance(5000);
    // Three ticks count before the busy flag is set, the five during it are dropped, and the
    // caption stays at 10 - 3 = 7. The next tick continues with 4 instead of starting over.
    EXPECT_EQ(w.scheduler.FOptimizationTimerCounter, 3);
    EXPECT_EQ(w.lblNextAutoOptimizationTime.Text, "Opt. in 7 s");
    w.SetOptimizationBusy(false);
    clock.Advance(1000);
    EXPECT_EQ(w.scheduler.FOptimizationTimerCounter, 4);
}

TEST_F(SchedulerTest, NoSystemMonitorOrBoxOffEndsThePeriodQuietly) {
    BoostableProcess();
    AutoOn(10);
    // The monitor is taken away after the countdown has started, so the period ends with no load
    // values to judge.
    w.SetSysMon(nullptr);
    clock.Advance(10000);
    EXPECT_EQ(ClassOf(100), kNormal);
    // Zero after ten ticks shows that the period was closed and restarted, not left standing at
    // ten.
    EXPECT_EQ(w.scheduler.FOptimizationTimerCounter, 0);
}

TEST_F(SchedulerTest, SpinEditRangeAndNonNumber) {
    AutoOn(45);
    struct Case {
        const char* text;
        // The order of the cases matters: 9 and 601 lie just outside 10 to 600 and must leave the
        // 45 set above, which works only while no valid text has come before them.
        int period;
    } cases[] = {{"9", 45}, {"601", 45}, {"10", 10}, {"600", 600}, {" 77 ", 77}, {"abc", 60}, {"", 60}};
    for (const auto& c : cases) {
        w.sedtOptimizeTimer.Text = c.text;
        w.sedtOptimizeTimerChange();
        EXPECT_EQ(w.OptimizationAfterSeconds(), c.period) << c.text;
    }
    EXPECT_EQ(w.sedtOptimizeTimer.Text, "60");  // a text that is no number resets the field
    EXPECT_EQ(w.lblAllSeconds.Text, "Opt. alle 60 s");
    EXPECT_EQ(w.lblNextAutoOptimizationTime.Text, "Opt. in 60 s");
}

TEST_F(SchedulerTest, NewPeriodRestartsTheCountAndKeepsTheTimerState) {
    AutoOn(30);
    clock.Advance(5000);
    w.SetOptimizationAfterSeconds(20);
    EXPECT_EQ(w.scheduler.FOptimizationTimerCounter, 0);
    EXPECT_TRUE(w.tmrDoOptimize.Enabled());
    // The second half starts from a stopped timer: a new period resets the count but must not
    // switch the timer back on.
    w.EnableAutoOptimize(false);
    w.SetOptimizationAfterSeconds(25);
    EXPECT_FALSE(w.tmrDoOptimize.Enabled());
}

TEST_F(SchedulerTest, CheckBoxSwitchesControlsCaptionsAndGauge) {
    // The position is set before the click, so the handler has to take 72.5 from the slider for
    // both the caption and the gauge.
    w.tbMemoryLimitRegistered.Position = 72.5;
    w.cbAutoOptimizeRegistered.Checked = true;
    w.cbAutoOptimizeRegisteredClick();
    EXPECT_TRUE(w.tbMemoryLimitRegistered.Enabled && w.tbCPULimitRegistered.Enabled && w.sedtOptimizeTimer.Enabled);
    EXPECT_EQ(w.cbAutoOptimizeRegistered.Caption,
              "<b>Automatisch optimieren</b> bei Speicherauslastung von <b>72,5%<b/>");
    EXPECT_EQ(w.lblMaxCPULimit.Text, "<b>Automatisch optimieren</b> bei CPU-Auslasung unter <b>40%<b/>");
    EXPECT_TRUE(w.tmrDoOptimize.Enabled());
    EXPECT_TRUE(w.lblNextAutoOptimizationTime.Visible);
    EXPECT_EQ(thresholds.back(), 72.5);

    w.cbAutoOptimizeRegistered.Checked = false;
    w.cbAutoOptimizeRegisteredClick();
    EXPECT_FALSE(w.tbMemoryLimitRegistered.Enabled || w.tbCPULimitRegistered.Enabled || w.sedtOptimizeTimer.Enabled);
    EXPECT_EQ(w.cbAutoOptimizeRegistered.Caption, "<b>Automatisch optimieren</b> bei Speicherauslastung");
    EXPECT_EQ(w.lblMaxCPULimit.Text, "<b>CPU Auslastung</b> die maximal vorliegen darf, damit optimiert wird");
    EXPECT_FALSE(w.tmrDoOptimize.Enabled());
    EXPECT_FALSE(w.lblNextAutoOptimizationTime.Visible);
    // Switching off sends the gauge a fixed 60 and not the slider's 72.5, which is still in place.
    EXPECT_EQ(thresholds.back(), 60.0);

    // The sliders rewrite their texts whatever the box says.
    w.tbMemoryLimitRegisteredPositionChanged(80);
    EXPECT_EQ(w.cbAutoOptimizeRegistered.Caption,
              "<b>Automatisch optimieren</b> bei Speicherauslastung von <b>80%<b/>");
    EXPECT_EQ(thresholds.back(), 80.0);
    w.tbCPULimitRegisteredPositionChanged(25);
    EXPECT_EQ(w.lblMaxCPULimit.Text, "<b>Automatisch optimieren</b> bei CPU-Auslasung unter <b>25%<b/>");
}

TEST_F(SchedulerTest, ModeSwitchAppliesWithinTwoMemoryTicks) {
    w.tmrCalculateMemory.SetEnabled(true);
    AddProcess(100, kApp, 1000);
    List(TListKind::Suppress, kApp);
    SetMode(wmProfi);
    Refresh();
    // Five seconds are two memory ticks of 2.5 seconds, enough for the first pass to be done
    // before the mode changes.
    clock.Advance(5000);  // settled in Profi: suppression does not count
    ASSERT_TRUE(w.flags.FFirstOptimizationAfterStartDone);
    ASSERT_EQ(ClassOf(100), kNormal);

    SetMode(wmExperte);
    clock.Advance(2500);  // notices the change
    EXPECT_EQ(ClassOf(100), kNormal);
    // The first tick after the switch only clears the flag and leaves priorities alone; the second
    // finds it cleared and applies the suppress list. A test that advanced once would see the old
    // class.
    EXPECT_FALSE(w.flags.FFirstOptimizationAfterStartDone);
    clock.Advance(2500);  // applies Experte
    EXPECT_EQ(ClassOf(100), kBelowNormal);
}

TEST_F(SchedulerTest, MemoryTickRetriesASkippedPassAndRunsTheCalculatePass) {
    w.tmrCalculateMemory.SetEnabled(true);
    int gridRefreshes = 0;
    w.OnRefreshProcGrid = [&] { ++gridRefreshes; };
    w.SetOptimizationBusy(true);
    clock.Advance(2500);
    EXPECT_FALSE(w.flags.FFirstOptimizationAfterStartDone);
    // The grid is refreshed on the busy tick too, so only the optimisation pass is skipped, not
    // the whole tick. The flag stays false, and that makes the next tick try again.
    EXPECT_EQ(gridRefreshes, 1);
    w.SetOptimizationBusy(false);
    clock.Advance(2500);
    EXPECT_TRUE(w.flags.FFirstOptimizationAfterStartDone);
    EXPECT_EQ(gridRefreshes, 2);
    EXPECT_FALSE(w.tmrDoOptimize.Enabled());  // automatic optimisation off: the memory tick still runs
}

TEST(LimitText, ShortestDecimal) {
    EXPECT_EQ(LimitText(70, ','), "70");
    EXPECT_EQ(LimitText(72.5, ','), "72,5");
    // The text is cut to 15 significant digits, so the trailing 36 of the double does not show;
    // whole numbers get no separator.
    EXPECT_EQ(LimitText(33.333333333333336, '.'), "33.3333333333333");
}

}  // namespace
}  // namespace quillon
