#pragma once
// The main window's flags that keep the engine's passes apart. UI thread only.

namespace quillon {

struct TWindowFlags {
    bool FBlockRefresher = false;       // mouse over the grid or its menu open: no refresh
    bool FApplicationCloses = false;
    bool FOptimizationBusy = false;     // a run, priority pass or shrink is in progress
    bool FOptimizeTimerFired = true;    // false from a run until the after-optimisation timer
    bool FRefreshingInProgess = false;
    // false after every change of the table, lists, profile or mode: re-apply priorities
    bool FFirstOptimizationAfterStartDone = false;
    // true from start-up until the process grid first shows a process; the optimise button
    // stays disabled until then
    bool FProcessListNeedsFirstRefresh = true;
};

// Holds a busy flag set for the life of an operation and clears it when the operation ends,
// also by an exception: no exit path can leave the engine busy for good.
class TFlagUntilEnd {
public:
    explicit TFlagUntilEnd(bool& flag) : flag_(flag) { flag_ = true; }
    ~TFlagUntilEnd() { flag_ = false; }
    TFlagUntilEnd(const TFlagUntilEnd&) = delete;
    TFlagUntilEnd& operator=(const TFlagUntilEnd&) = delete;

private:
    bool& flag_;
};

}  // namespace quillon
