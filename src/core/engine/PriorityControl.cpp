/*
 * Moves processes away from their original priority and back, keeping a record that allows each
 * step to be undone. ApplyPriorities walks the table under the table lock, works out each row's
 * treatment afresh and leaves the work to ChangePriority or SetBackToOriginal, which both end in
 * SetPriorityCode. Journal links them to the crash record: an entry is written before a change and
 * brought up to date after an undo. RestorePriorities reverses the same state at the end through
 * freshly opened handles, and miSuspendClick uses the same lock and journal for one process.
 */
#include "engine/PriorityControl.h"

#include "engine/TreatmentFlags.h"
#include "util/Format.h"
#include "util/Text.h"

namespace quillon {

std::string PriorityName(int code) {
    switch (code) {
        case kPriorityIdle: return "Leerlauf";
        case kPriorityBelowNormal: return "Unter Normal";
        case kPriorityNormal: return "Normal";
        case kPriorityAboveNormal: return "Über Normal";
        case kPriorityHigh: return "Hohe Priorität";
        case kPriorityRealtime: return "Echtzeit";
        default: return {};
    }
}

std::string SuspendQuestionText(const std::string& name, bool isSuspended, bool suspendedByUs) {
    // Escaped before the mark-up is added, so only the tags written here take effect. The name
    // reaches FormatText inside an argument, so a percent sign in it is not read as a placeholder.
    const std::string n = HtmlEscape(name);
    std::string a, b;
    if (isSuspended) {
        a = "<b>" + n + "</b> <u>aufwecken</u>";
        if (!suspendedByUs)
            b = "<b>WICHTIG:</b> Die Anwendung wurde <b>nicht von Quillon</b> in der aktuellen Sitzung "
                "<b>angehalten</b>!";
    } else {
        a = "<b>" + n + "</b> <u>schlafen lassen</u>";
    }
    return FormatText(
        "Schlafen lassen/Aufwecken ist ein sehr <b>schwerer Eingriff</b> in das System und kann die "
        "<b>Stabilität</b> erheblich beeinflussen. Sie sollten genau wissen, was Sie machen!<br><br>"
        "Möchten Sie die Anwendung %s<br>%s",
        {std::string_view(a), std::string_view(b)});
}

TPriorityControl::TPriorityControl(TProcessEngine& engine, TTreatmentLists& lists, TWindowFlags& flags,
                                   IProcessOps& ops, const ILocale& locale, TMessageDialogs& messages,
                                   TPriorityControlViews views, std::function<void(bool)> enableAutoOptimize)
    : engine_(engine),
      lists_(lists),
      flags_(flags),
      ops_(ops),
      locale_(locale),
      messages_(messages),
      views_(views),
      enableAutoOptimize_(std::move(enableAutoOptimize)) {}

bool TPriorityControl::SetPriorityCode(int code, ProcessHandle handle) {
    if (code < kPriorityIdle || code > kPriorityRealtime) return false;
    return ops_.SetPriorityClass(handle, PriorityClassFromCode(static_cast<TPriorityCode>(code)));
}

void TPriorityControl::SetProcessPriority(int code, std::uint32_t pid) {
    const ProcessHandle h = ops_.OpenProcess(access::ProcessAllAccess, pid);
    if (h == 0) return;
    (void)SetPriorityCode(code, h);
    ops_.CloseHandle(h);
}

bool TPriorityControl::SuspendResumeProcess(std::uint32_t pid, bool suspend) {
    const ProcessHandle h = ops_.OpenProcess(access::ProcessAllAccess, pid);
    if (h == 0) return false;
    const std::int32_t status = suspend ? ops_.SuspendProcess(h) : ops_.ResumeProcess(h);
    ops_.CloseHandle(h);
    return status == 0;
}

void TPriorityControl::Journal(const TProcessInfo& row, TPriorityCode cur, bool suspended) {
    if (!journal_) return;
    // Without its creation time the process could not be told from a later one with the same
    // id: it is not journaled (and so never touched after a crash).
    const std::uint64_t created = ops_.GetCreationTime(row.ProcessRecord.Handle.get());
    if (created == 0) return;
    // An unknown original gives nothing to go back to, so it never counts as a change. With
    // original Normal, a target of Above Normal is recorded; back at Normal and not suspended, the
    // entry is forgotten.
    const bool priorityChanged = row.byOriginalPriority != kPriorityUnknown && cur != row.byOriginalPriority;
    if (priorityChanged || suspended)
        journal_->Put(TJournalRecord{row.PID, created, row.byOriginalPriority, suspended, row.processName});
    else
        journal_->Forget(row.PID, created);
}

void TPriorityControl::ChangePriority(const TProcessInfo& row, TPriorityCode& cur, TPriorityCode target) {
    // A refused change leaves the record: the pass tries again, and a record of a process that
    // still has its original priority makes no change after a crash.
    Journal(row, target, row.bIDidSuspendTheProcess);
    if (SetPriorityCode(target, row.ProcessRecord.Handle.get())) cur = target;
}

void TPriorityControl::SetBackToOriginal(TProcessInfo& row, TPriorityCode& cur) {
    const TPriorityCode orig = row.byOriginalPriority;
    // Code 0 (class unreadable at first sight) is refused by SetPriorityCode: never restored.
    if (orig != cur && SetPriorityCode(orig, row.ProcessRecord.Handle.get())) {
        cur = orig;
        // After the reset, not before: if the program ends in between, the record still leads back
        // to the original. The entry survives if the process is also held suspended by us.
        Journal(row, cur, row.bIDidSuspendTheProcess);
    }
}

bool TPriorityControl::ApplyPriorities() {
    if (flags_.FApplicationCloses || flags_.FRefreshingInProgess || flags_.FOptimizationBusy) return false;
    TTryLockGuard lock(engine_.FProcessCriticalSection);
    if (!lock.owns()) return false;

    const TFlagUntilEnd busy(flags_.FOptimizationBusy);
    views_.amtOptimize.Enabled = false;

    TProcessTable& table = engine_.FProcessInfoList;
    const int mode = engine_.WorkingMode();
    const bool onlyProtect = views_.cbOnlyBoostAndProtect.Checked;
    for (int i = 0; i < table.Count(); ++i) {
        // A copy: nothing decided below reaches the table until Set at the end of the loop body,
        // so a skipped row keeps its old flags.
        TProcessInfo row = table.Get(i);
        const std::string lower = locale_.LowerCase(row.ProcessRecord.ImageName);
        // Ids 0 and 4 are the idle and the system process on Windows. RefreshProcList applies the
        // same filter, but the mode may have changed since it ran.
        if (lists_.IsAlwaysSkippedLower(lower) || row.ProcessRecord.PID < 5 ||
            (mode < wmExperte && row.ProcessRecord.System))
            continue;

        // Looked up anew rather than taken from the row, so a list or mode changed since the last
        // refresh counts at once.
        const TTreatmentFlags t = TreatmentOf(lists_, lower, mode);
        row.bIgnore = t.ignore;
        row.bBoostAndProtect = t.boost;
        row.bSuperBoost = t.superBoost;
        row.bSuppress = t.suppress;

        TPriorityCode cur = row.byNewPriority;
        // First rule that applies: ignore, protect and boost, super-boost, suppress.
        if (row.bIgnore || HasNoTreatment(row)) {
            // Reached also by a process just taken off its list, which is how an earlier boost or
            // suppression gets undone.
            SetBackToOriginal(row, cur);
        } else if (onlyProtect && !row.bBoostAndProtect) {
            SetBackToOriginal(row, cur);
        } else if (row.bBoostAndProtect) {
            // A floor, not a fixed value: a process at High stays there, one at Normal is raised
            // to Above Normal.
            if (cur < kPriorityAboveNormal) ChangePriority(row, cur, kPriorityAboveNormal);
        } else if (row.bSuperBoost) {
            if (cur < kPriorityHigh) ChangePriority(row, cur, kPriorityHigh);
        } else if (row.bSuppress) {
            // A ceiling in the same sense: Normal is lowered to Below Normal, Idle is left alone.
            if (cur > kPriorityBelowNormal) ChangePriority(row, cur, kPriorityBelowNormal);
        }
        row.byNewPriority = cur;
        table.Set(i, std::move(row));
    }

    if (!flags_.FProcessListNeedsFirstRefresh) views_.amtOptimize.Enabled = true;
    return true;
}

void TPriorityControl::RestorePriorities() {
    // Read before the timer is switched off: this is the state the destructor below hands back, so
    // an automatic optimisation that was off stays off.
    const bool wasOn = views_.tmrDoOptimize.Enabled();
    views_.tmrDoOptimize.SetEnabled(false);
    // The automatic optimisation gets its state back also when a step throws.
    struct Reenable {
        TPriorityControl& self;
        bool on;
        ~Reenable() {
            if (self.enableAutoOptimize_) self.enableAutoOptimize_(on);
        }
    } reenable{*this, wasOn};

    const TProcessTable& table = engine_.FProcessInfoList;
    for (int i = 0; i < table.Count(); ++i) {
        const TProcessInfo& row = table[i];
        if (row.bIDidSuspendTheProcess) (void)SuspendResumeProcess(row.PID, false);
        if (row.byOriginalPriority != row.byNewPriority) SetProcessPriority(row.byOriginalPriority, row.PID);
    }
    // Everything is undone (or could not be, and would not be after a crash either).
    if (journal_) journal_->Clear();
}

void TPriorityControl::miSuspendClick(std::uint32_t pid) {
    const int index = engine_.FindProcessIndex(pid);
    if (index < 0) return;
    // Held until the end, also while the question is open.
    TTryLockGuard lock(engine_.FProcessCriticalSection);
    if (!lock.owns()) return;

    TProcessTable& table = engine_.FProcessInfoList;
    // The held lock turns away RefreshProcList and ApplyPriorities while the question waits for
    // its answer, so neither can move the row away from `index` or make this copy stale.
    TProcessInfo row = table.Get(index);
    const bool suspended = row.ProcessRecord.IsSuspended;
    const std::string question =
        SuspendQuestionText(row.ProcessRecord.Name, suspended, row.bIDidSuspendTheProcess);
    // Shown as it is: the process name is text, a "(fe)" in it is no font marker.
    if (messages_.MsgWarningQuestion(TMessageText{question}) != ui::mrYes) return;

    const ProcessHandle h = row.ProcessRecord.Handle.get();
    if (suspended) {
        if (ops_.ResumeProcess(h) == 0) {
            row.bIDidSuspendTheProcess = false;
            // Only after the wake succeeded; a refused one leaves both the mark and the journal as
            // they were.
            Journal(row, row.byNewPriority, false);
            table.Set(index, std::move(row));
        }
    } else {
        Journal(row, row.byNewPriority, true);  // on disk before the process stops
        if (ops_.SuspendProcess(h) == 0) {
            row.bIDidSuspendTheProcess = true;
            table.Set(index, std::move(row));
        } else {
            // Takes back the entry made ahead: with an unchanged priority and no earlier
            // suspension by us, the process is forgotten again.
            Journal(row, row.byNewPriority, row.bIDidSuspendTheProcess);
        }
    }
}

}  // namespace quillon
