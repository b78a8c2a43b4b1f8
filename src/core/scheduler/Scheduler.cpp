/*
 * Decides when optimisation runs. One timer counts down the chosen period and then weighs CPU and
 * memory load against the two sliders; the other repeats the first priority pass until it succeeds
 * and runs the regular optimisation on each tick. The handlers of the check box, sliders and spin
 * edit keep captions, gauge threshold and countdown in step with the settings. Actions left empty
 * are skipped.
 */
#include "scheduler/Scheduler.h"

#include <cstdio>

#include "util/Format.h"

namespace quillon {

std::string LimitText(double limit, char decimalSeparator) {
    char buf[64];
    // This format drops trailing zeros: 70.0 gives "70", and 62.5 gives "62,5" with a comma as
    // separator.
    std::snprintf(buf, sizeof buf, "%.15g", limit);
    std::string s(buf);
    for (char& c : s)
        if (c == '.') c = decimalSeparator;
    return s;
}

TScheduler::TScheduler(TWindowFlags& flags, const ILocale& locale, TSchedulerViews views,
                       TSchedulerActions actions)
    : flags_(flags), locale_(locale), views_(views), actions_(std::move(actions)) {}

void TScheduler::RunPriorityPass() {
    if (actions_.ApplyPriorities) (void)actions_.ApplyPriorities();
}

// Starts a new countdown. The timer is off while counter and period change, and comes back on only
// if it was on before. The value is not checked here; callers keep it in range.
void TScheduler::SetOptimizationAfterSeconds(int value) {
    ui::TTimer& timer = views_.tmrDoOptimize;
    const bool wasOn = timer.Enabled();
    timer.SetEnabled(false);
    FOptimizationTimerCounter = 0;
    FOptimizationAfterSeconds = value;
    views_.lblAllSeconds.Text = FormatText("Opt. alle %d s", {static_cast<long long>(value)});
    views_.lblNextAutoOptimizationTime.Text = FormatText("Opt. in %d s", {static_cast<long long>(value)});
    timer.SetEnabled(wasOn);
}

void TScheduler::EnableAutoOptimize(bool on) {
    views_.tmrDoOptimize.SetEnabled(on);
    FOptimizationTimerCounter = 0;
    views_.lblNextAutoOptimizationTime.Visible = on;
    // While automatic optimisation is off, the gauge gets a fixed threshold instead of the
    // slider's.
    if (actions_.SetMemoryGaugeThreshold)
        actions_.SetMemoryGaugeThreshold(on ? views_.tbMemoryLimitRegistered.Position : kGaugeThresholdAutoOff);
}

void TScheduler::tmrDoOptimizeTimer() {
    if (flags_.FOptimizationBusy) return;  // the count stands still while the engine works

    ++FOptimizationTimerCounter;
    views_.lblNextAutoOptimizationTime.Text = FormatText(
        "Opt. in %d s", {static_cast<long long>(FOptimizationAfterSeconds - FOptimizationTimerCounter)});
    // With a period of 60, the 60th tick shows 0 and goes on to the checks. The counter restarts
    // before them, so a check that ends early waits a full period again.
    if (FOptimizationTimerCounter < FOptimizationAfterSeconds) return;
    FOptimizationTimerCounter = 0;

    if (!views_.cbAutoOptimizeRegistered.Checked || FSysMon == nullptr) return;

    // Equal to the CPU limit still allows an optimisation.
    if (FSysMon->GetCPUUsage() > views_.tbCPULimitRegistered.Position) {
        if (WorkingMode() > 0) RunPriorityPass();
        return;
    }

    // With 8000 in total and 2000 free the load is 75, which starts a run at a limit of 70 but not
    // at 75.
    const double total = static_cast<double>(FSysMon->TotalPhysMemory());
    const double free = static_cast<double>(FSysMon->FreePhysMemory());
    // No memory figure yet (total 0): nothing is above the limit.
    const double memoryLoad = total > 0.0 ? 100.0 - (free / total) * 100.0 : 0.0;
    // Equal to the memory limit does not start one.
    if (memoryLoad > views_.tbMemoryLimitRegistered.Position) {
        if (actions_.RunOptimization) actions_.RunOptimization(true);
    } else if (WorkingMode() > 0) {
        RunPriorityPass();
    }
}

void TScheduler::tmrCalculateMemoryTimer() {
    // Tried on every tick until the pass reports success; without an action it counts as done.
    if (!flags_.FFirstOptimizationAfterStartDone)
        flags_.FFirstOptimizationAfterStartDone = actions_.ApplyPriorities ? actions_.ApplyPriorities() : true;
    // Checked after the pass, so a changed working mode gets its new pass on the next tick.
    if (WorkingMode() != FLastRookieExpertPos) {
        FLastRookieExpertPos = WorkingMode();
        flags_.FFirstOptimizationAfterStartDone = false;
    }
    if (actions_.RunOptimization) actions_.RunOptimization(false);
}

std::string TScheduler::MemoryCaptionOn(double limit) const {
    return "<b>Automatisch optimieren</b> bei Speicherauslastung von <b>" +
           LimitText(limit, locale_.DecimalSeparator()) + "%<b/>";
}

std::string TScheduler::CPUTextOn(double limit) const {
    return "<b>Automatisch optimieren</b> bei CPU-Auslasung unter <b>" +
           LimitText(limit, locale_.DecimalSeparator()) + "%<b/>";
}

void TScheduler::cbAutoOptimizeRegisteredClick() {
    const bool on = views_.cbAutoOptimizeRegistered.Checked;
    views_.tbMemoryLimitRegistered.Enabled = on;
    views_.tbCPULimitRegistered.Enabled = on;
    views_.sedtOptimizeTimer.Enabled = on;
    if (on) {
        views_.cbAutoOptimizeRegistered.Caption = MemoryCaptionOn(views_.tbMemoryLimitRegistered.Position);
        views_.lblMaxCPULimit.Text = CPUTextOn(views_.tbCPULimitRegistered.Position);
    } else {
        views_.cbAutoOptimizeRegistered.Caption = "<b>Automatisch optimieren</b> bei Speicherauslastung";
        views_.lblMaxCPULimit.Text = "<b>CPU Auslastung</b> die maximal vorliegen darf, damit optimiert wird";
    }
    EnableAutoOptimize(on);
}

// Sets the threshold without looking at the check box; EnableAutoOptimize(false) has to follow
// when the option is off.
void TScheduler::tbMemoryLimitRegisteredPositionChanged(double position) {
    views_.cbAutoOptimizeRegistered.Caption = MemoryCaptionOn(position);
    if (actions_.SetMemoryGaugeThreshold) actions_.SetMemoryGaugeThreshold(position);
}

void TScheduler::tbCPULimitRegisteredPositionChanged(double position) {
    views_.lblMaxCPULimit.Text = CPUTextOn(position);
}

// An empty or unreadable entry returns to the default period. A number out of range is ignored, so
// the old period goes on while a value is half typed.
void TScheduler::sedtOptimizeTimerChange() {
    const std::optional<int> value = views_.sedtOptimizeTimer.Value();
    if (!value) {
        views_.sedtOptimizeTimer.SetValue(kDefaultOptimizationSeconds);
        SetOptimizationAfterSeconds(kDefaultOptimizationSeconds);
        return;
    }
    if (*value >= kMinOptimizationSeconds && *value <= kMaxOptimizationSeconds) SetOptimizationAfterSeconds(*value);
}

}  // namespace quillon
