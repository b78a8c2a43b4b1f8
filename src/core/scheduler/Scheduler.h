#pragma once
// The automatic optimisation: the period tick that checks the load once per user period and
// starts an optimisation run or a priority pass, the memory tick that keeps the priorities
// applied and drives the calculate pass, and the settings controls of both. UI thread only.

#include <functional>
#include <string>

#include "engine/WindowFlags.h"
#include "platform/Locale.h"
#include "platform/SysMonitor.h"
#include "ui/Controls.h"
#include "ui/RealTrackBar.h"
#include "ui/SpinEdit.h"
#include "ui/Timer.h"

namespace quillon {

inline constexpr int kMinOptimizationSeconds = 10;
inline constexpr int kMaxOptimizationSeconds = 600;
inline constexpr int kDefaultOptimizationSeconds = 60;
// The memory gauge's warning threshold while automatic optimisation is off, in percent.
inline constexpr double kGaugeThresholdAutoOff = 60.0;

struct TSchedulerViews {
    const ui::TTrackBar& tbRookieExpoeriencedExpert;  // working mode
    ui::TCheckBox& cbAutoOptimizeRegistered;
    ui::TRealTrackBar& tbMemoryLimitRegistered;
    ui::TRealTrackBar& tbCPULimitRegistered;
    ui::TSpinEdit& sedtOptimizeTimer;
    ui::TLabel& lblAllSeconds;
    ui::TLabel& lblMaxCPULimit;
    ui::TLabel& lblNextAutoOptimizationTime;
    ui::TTimer& tmrDoOptimize;
};

// The passes and displays the scheduler drives (owned by other parts of the window).
struct TSchedulerActions {
    std::function<void(bool doOptimize)> RunOptimization;
    std::function<bool()> ApplyPriorities;
    std::function<void(double limit)> SetMemoryGaugeThreshold;  // may be empty
};

// A limit as its shortest decimal text with the locale's separator (70 -> "70", 72.5 -> "72,5").
std::string LimitText(double limit, char decimalSeparator);

class TScheduler {
public:
    TScheduler(TWindowFlags& flags, const ILocale& locale, TSchedulerViews views, TSchedulerActions actions);

    // The system monitor (not owned); null while there is none.
    ISysMonitor* FSysMon = nullptr;

    int OptimizationAfterSeconds() const { return FOptimizationAfterSeconds; }
    // Sets the period and restarts the count; checks no range (the spin edit handler does).
    void SetOptimizationAfterSeconds(int value);
    void EnableAutoOptimize(bool on);

    int FOptimizationTimerCounter = 0;
    int FLastRookieExpertPos = 0;

    // ---- handlers ----
    void tmrDoOptimizeTimer();
    void tmrCalculateMemoryTimer();
    void cbAutoOptimizeRegisteredClick();
    void tbMemoryLimitRegisteredPositionChanged(double position);
    void tbCPULimitRegisteredPositionChanged(double position);
    void sedtOptimizeTimerChange();

private:
    std::string MemoryCaptionOn(double limit) const;
    std::string CPUTextOn(double limit) const;
    int WorkingMode() const { return views_.tbRookieExpoeriencedExpert.Position; }
    void RunPriorityPass();

    TWindowFlags& flags_;    // not owned
    const ILocale& locale_;  // not owned
    TSchedulerViews views_;
    TSchedulerActions actions_;
    int FOptimizationAfterSeconds = kDefaultOptimizationSeconds;
};

}  // namespace quillon
