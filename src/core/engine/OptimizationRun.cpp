/*
 * Asks processes to give up working-set memory and later reports the gain. A run or a single
 * shrink only starts this: it sets the busy flag, notes the sizes before and sets the countdown
 * FDoCalculateMemory to 2. Later calls of RunOptimization(false) count down, and the one that
 * finds 0 measures again and shows the difference. The busy flag ends with the after-optimisation
 * timer. The feedback in the window ends with the result, or with the timer when no countdown is
 * pending.
 */
#include "engine/OptimizationRun.h"

#include "engine/FormatSize.h"

#include <tuple>

namespace quillon {

// A gain of zero and a negative one, where processes have grown meanwhile, both read as no
// improvement, so FormatSize is only given positive counts here.
TOptimizationTexts OptimizationResultTexts(std::int64_t gain, char decimalSeparator) {
    TOptimizationTexts t;
    if (gain > 0) {
        const std::string s = FormatSize(gain, decimalSeparator);
        t.result = "<P align=\"center\"><b>Letzte Optimierung:</b><br><FONT color=\"#008080\"><b>+ " + s +
                   "</b></FONT></p>";
        t.buttonNote = "Zuletzt: " + s;
        t.ticker = "Optimierung ergab <b>Verbesserung</b> von <b>" + s + "</b>";
    } else {
        t.result =
            "<P align=\"center\"><b>Letzte Optimierung:</b><br><FONT color=\"#ff0000\"><b>keine "
            "Verbesserung</b></FONT></p>";
        t.buttonNote = "Zuletzt: keine Verbesserung";
        t.ticker = "Optimierung ergab <b>keine Verbesserung</b>";
    }
    return t;
}

TOptimizationRun::TOptimizationRun(TProcessEngine& engine, TWindowFlags& flags, IProcessOps& ops,
                                   const ILocale& locale, IMessagePump& pump, TOptimizationViews views,
                                   TOptimizationHooks hooks)
    : engine_(engine),
      flags_(flags),
      ops_(ops),
      locale_(locale),
      pump_(pump),
      views_(views),
      hooks_(std::move(hooks)) {}

// A process that cannot be opened counts as 0 bytes, so one that is refused at both measurements
// does not affect the gain.
std::uint64_t TOptimizationRun::QueryWorkingSet(std::uint32_t pid) {
    const ProcessHandle h = ops_.OpenProcess(access::QueryWorkingSet, pid);
    if (h == 0) return 0;
    const std::uint64_t ws = ops_.GetWorkingSetSize(h);
    ops_.CloseHandle(h);
    return ws;
}

bool TOptimizationRun::ShrinkProcess(std::uint32_t pid) {
    const ProcessHandle h = ops_.OpenProcess(access::ShrinkProcess, pid);
    if (h == 0) return false;
    const bool ok = ops_.EmptyWorkingSet(h);
    ops_.CloseHandle(h);
    return ok;
}

void TOptimizationRun::StartFeedback() {
    views_.TrayIcon1.Animate = true;
    views_.piBusy.Visible = true;
    views_.tmrAnimate.SetEnabled(true);
    flags_.FOptimizationBusy = true;
    views_.amtOptimize.Enabled = false;
}

void TOptimizationRun::EndFeedback() {
    views_.tmrAnimate.SetEnabled(false);
    views_.amtOptimize.Enabled = true;
    views_.Image1.Clear();
    views_.Image1.Tag = 2;
    views_.TrayIcon1.Animate = false;
    views_.TrayIcon1.IconIndex = 2;
    views_.piBusy.Visible = false;
}

void TOptimizationRun::RunOptimization(bool doOptimize) {
    if (flags_.FApplicationCloses || flags_.FRefreshingInProgess) return;

    if (!doOptimize) {
        {
            // The inner scope releases the lock before the result is shown, since SumWorkingSets
            // takes the same lock itself. When the lock is held elsewhere, the pass returns and
            // the countdown does not move.
            TTryLockGuard lock(engine_.FProcessCriticalSection);
            if (!lock.owns()) return;
            if (hooks_.RefreshProcGrid) hooks_.RefreshProcGrid();
        }
        // A negative value means no result is due. Showing happens at 0, and the decrement then
        // gives -1, so a result is shown once.
        if (FDoCalculateMemory >= 0) {
            if (FDoCalculateMemory == 0) ShowOptimizationResult();
            --FDoCalculateMemory;
        }
        return;
    }

    if (flags_.FOptimizationBusy) return;
    TTryLock& lock = engine_.FProcessCriticalSection;
    // The lock is tried before StartFeedback, so a run that cannot start leaves the window and the
    // busy flag unchanged.
    if (!lock.TryEnter()) return;

    StartFeedback();
    bool trimmedAny = false;
    // Runs in every case, also when a step below throws: the table is released and the busy
    // state ends through the after-optimisation timer.
    struct Finish {
        TOptimizationRun& self;
        TTryLock& lock;
        ~Finish() {
            lock.Leave();
            self.flags_.FOptimizeTimerFired = false;
            self.views_.tmrAfterOptimization.SetEnabled(true);
        }
    } finish{*this, lock};

    TProcessTable& table = engine_.FProcessInfoList;
    const int count = table.Count();
    for (int i = 0; i < count; ++i) {
        // Lets the window respond during a long run. A handler that asks for another run or a
        // shrink from here is turned away by the busy flag.
        pump_.ProcessMessages();
        if (i >= table.Count()) break;  // cannot happen while we hold the lock; never index past the end
        TProcessInfo row = table.Get(i);
        // Stored for rows that are not trimmed too, because SumWorkingSets adds this field over
        // the whole table as the size before.
        row.i64MemCurrent = QueryWorkingSet(row.PID);
        // In basic mode every row is trimmed. In other modes a row on the ignore, protect or
        // super-boost list is left alone, and the checkbox exempts all the others as well.
        const bool trim = engine_.WorkingMode() == wmBasis ||
                          (!row.bIgnore && !row.bBoostAndProtect && !row.bSuperBoost &&
                           !views_.cbOnlyBoostAndProtect.Checked);
        if (trim) {
            (void)ops_.EmptyWorkingSet(row.ProcessRecord.Handle.get());
            trimmedAny = true;
        }
        table.Set(i, std::move(row));
    }
    // When nothing was trimmed the countdown is not started, and the timer handler ends the
    // feedback. Noted single shrinks are dropped because the run's sum over the table replaces
    // their separate results.
    if (trimmedAny) {
        FDoCalculateMemory = 2;  // shown by the third calculate pass: 2 -> 1 -> 0 -> shown
        runResultPending_ = true;
        shrinks_.clear();
    }
}

void TOptimizationRun::miShrinkClick(std::uint32_t pid) {
    if (flags_.FOptimizationBusy) return;
    const int index = engine_.FindProcessIndex(pid);
    if (index < 0) return;

    flags_.FOptimizationBusy = true;
    views_.amtOptimize.Enabled = false;
    views_.tmrAnimate.SetEnabled(true);
    // The busy state ends through the after-optimisation timer, also when a step below throws.
    struct Finish {
        TOptimizationRun& self;
        ~Finish() {
            self.flags_.FOptimizeTimerFired = false;
            self.views_.tmrAfterOptimization.SetEnabled(true);
        }
    } finish{*this};

    const std::uint32_t rowPid = engine_.FProcessInfoList[index].PID;
    // The gain of a single shrink is that process's own: measured just before and at the result.
    // A pending run result already covers this process, so it is left as it is.
    const std::uint64_t before = QueryWorkingSet(rowPid);
    (void)ShrinkProcess(rowPid);
    // Keeps the first size when a process is shrunk again before the result. With 80 MB before the
    // first shrink, 30 MB before the second and 25 MB at the end, the gain is 55 MB and not 5.
    if (!runResultPending_) {
        bool known = false;
        for (const auto& s : shrinks_) known = known || s.first == rowPid;
        if (!known) shrinks_.emplace_back(rowPid, before);
    }

    // A countdown already under way starts again at 2, so the latest shrink also gets the full
    // wait before it is measured.
    if (FDoCalculateMemory < 2) FDoCalculateMemory = 2;
}

std::pair<std::int64_t, std::int64_t> TOptimizationRun::SumWorkingSets() {
    std::int64_t before = 0, after = 0;
    TTryLockGuard lock(engine_.FProcessCriticalSection);
    if (!lock.owns()) return {0, 0};
    const TProcessTable& table = engine_.FProcessInfoList;
    for (int i = 0; i < table.Count(); ++i) {
        before += static_cast<std::int64_t>(table[i].i64MemCurrent);
        // The size before comes from the table and the size after from a fresh query. The fresh
        // value is not written back to the row.
        after += static_cast<std::int64_t>(QueryWorkingSet(table[i].PID));
    }
    return {before, after};
}

void TOptimizationRun::ShowOptimizationResult() {
    std::int64_t before = 0, after = 0;
    // A run's result is summed over the whole table. Otherwise only the shrunk processes are
    // measured, so changes in other processes do not blur the gain.
    if (runResultPending_ || shrinks_.empty()) {
        std::tie(before, after) = SumWorkingSets();
    } else {
        for (const auto& [pid, ws] : shrinks_) {
            // Signed sums let the difference go below zero: 300 before and 320 after give -20,
            // where unsigned arithmetic would give a huge gain.
            before += static_cast<std::int64_t>(ws);
            after += static_cast<std::int64_t>(QueryWorkingSet(pid));
        }
    }
    // Reset only after measuring, as both fields decide which measurement is taken; the next
    // shrink then starts a new list.
    runResultPending_ = false;
    shrinks_.clear();

    const TOptimizationTexts t = OptimizationResultTexts(before - after, locale_.DecimalSeparator());
    if (hooks_.ShowTickerText) hooks_.ShowTickerText(t.ticker);
    views_.amtOptimize.Notes = t.buttonNote;
    views_.hlblOptimizationResult.Text = t.result;
    EndFeedback();
}

void TOptimizationRun::tmrAfterOptimizationTimer() {
    // Switched off first so that the handler runs once for each time a run or shrink enables the
    // timer.
    views_.tmrAfterOptimization.SetEnabled(false);
    views_.Screen.Cursor = ui::TCursor::crDefault;
    flags_.FOptimizationBusy = false;
    flags_.FOptimizeTimerFired = true;
    // A run that trimmed nothing has no result to show, and the result display is what ends
    // the feedback; end it here instead so no animation or disabled button is left behind.
    if (FDoCalculateMemory < 0) {
        EndFeedback();
        // Must follow EndFeedback, which enables the button; it stays disabled while the process
        // list still awaits its first refresh.
        if (flags_.FProcessListNeedsFirstRefresh) views_.amtOptimize.Enabled = false;
    }
}

}  // namespace quillon
