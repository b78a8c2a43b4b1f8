#pragma once
// The memory optimisation: the run that measures and trims every eligible process, the
// calculate pass that refreshes the grid and counts down to the result, the single-process
// shrink, and the result display with the run's feedback (tray animation, busy indicator,
// optimise button). UI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ProcessEngine.h"
#include "engine/WindowFlags.h"
#include "platform/Locale.h"
#include "platform/MessagePump.h"
#include "platform/ProcessOps.h"
#include "ui/Controls.h"
#include "ui/Image.h"
#include "ui/MetroButton.h"
#include "ui/ProgressIndicator.h"
#include "ui/Screen.h"
#include "ui/Timer.h"

namespace quillon {

struct TOptimizationViews {
    const ui::TCheckBox& cbOnlyBoostAndProtect;
    ui::TMetroButton& amtOptimize;
    ui::TLabel& hlblOptimizationResult;
    ui::TImage& Image1;
    ui::TTrayIcon& TrayIcon1;
    ui::TProgressIndicator& piBusy;
    ui::TTimer& tmrAnimate;
    ui::TTimer& tmrAfterOptimization;
    ui::TScreen& Screen;
};

// What the result display hands on besides its models (each may be empty).
struct TOptimizationHooks {
    std::function<void()> RefreshProcGrid;                       // rebuild the process grid
    std::function<void(const std::string& html)> ShowTickerText;  // run the ticker with a text
};

struct TOptimizationTexts {
    std::string result;      // of hlblOptimizationResult
    std::string buttonNote;  // notes of amtOptimize
    std::string ticker;
};
// The three result texts for a gain in bytes (no improvement when gain <= 0).
TOptimizationTexts OptimizationResultTexts(std::int64_t gain, char decimalSeparator);

class TOptimizationRun {
public:
    TOptimizationRun(TProcessEngine& engine, TWindowFlags& flags, IProcessOps& ops, const ILocale& locale,
                     IMessagePump& pump, TOptimizationViews views, TOptimizationHooks hooks);

    // Calculate pass (false) or optimisation run (true).
    void RunOptimization(bool doOptimize);
    // Empties the working set of process `pid` (opened for shrinking); false when it cannot be
    // opened, else the result of EmptyWorkingSet.
    bool ShrinkProcess(std::uint32_t pid);
    // The action-menu command "Jetzt schrumpfen" on process `pid`.
    void miShrinkClick(std::uint32_t pid);
    // (before, after): the working sets measured by the last run, and the same processes now;
    // (0, 0) when the table lock is held.
    std::pair<std::int64_t, std::int64_t> SumWorkingSets();
    void ShowOptimizationResult();
    // The after-optimisation timer: ends the busy state 3 s after a run or shrink.
    void tmrAfterOptimizationTimer();

    // Countdown of calculate passes until the result is shown; -1 when none is pending.
    int FDoCalculateMemory = -1;

    // Working-set size in bytes of process `pid` right now, 0 when it cannot be queried.
    std::uint64_t QueryWorkingSet(std::uint32_t pid);

private:
    void StartFeedback();
    void EndFeedback();

    TProcessEngine& engine_;
    TWindowFlags& flags_;
    IProcessOps& ops_;
    const ILocale& locale_;
    IMessagePump& pump_;
    TOptimizationViews views_;
    TOptimizationHooks hooks_;

    // The pending result belongs to a whole run (sum over the table) ...
    bool runResultPending_ = false;
    // ... or to single shrinks: (pid, working set just before the shrink).
    std::vector<std::pair<std::uint32_t, std::uint64_t>> shrinks_;
};

}  // namespace quillon
