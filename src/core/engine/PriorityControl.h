#pragma once
// Priority control: holds listed applications at their target priority, returns every other
// process to the priority it had when first seen, undoes everything at the end, and lets the
// user suspend and wake a single process. UI thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/ProcessEngine.h"
#include "engine/RestoreJournal.h"
#include "engine/TreatmentLists.h"
#include "engine/WindowFlags.h"
#include "platform/Locale.h"
#include "platform/ProcessOps.h"
#include "ui/Controls.h"
#include "ui/MetroButton.h"
#include "ui/Timer.h"
#include "ui/dialog/MessageDialogs.h"

namespace quillon {

// "Leerlauf" ... "Echtzeit" for codes 1..6, empty for any other code.
std::string PriorityName(int code);

// The question of the suspend command; `name` is plain text (it is escaped here).
std::string SuspendQuestionText(const std::string& name, bool isSuspended, bool suspendedByUs);

struct TPriorityControlViews {
    const ui::TCheckBox& cbOnlyBoostAndProtect;
    ui::TMetroButton& amtOptimize;
    ui::TTimer& tmrDoOptimize;
};

class TPriorityControl {
public:
    // `enableAutoOptimize` switches the automatic optimisation on or off (the scheduler's
    // EnableAutoOptimize). All references are not owned.
    TPriorityControl(TProcessEngine& engine, TTreatmentLists& lists, TWindowFlags& flags, IProcessOps& ops,
                     const ILocale& locale, TMessageDialogs& messages, TPriorityControlViews views,
                     std::function<void(bool)> enableAutoOptimize);

    // SetPriorityClass with the class of `code`; false (and no call) for a code outside 1..6.
    bool SetPriorityCode(int code, ProcessHandle handle);
    // Opens the process by id (all access) and sets the priority; quiet on failure.
    void SetProcessPriority(int code, std::uint32_t pid);
    // Suspends or resumes the process by id; true when the call returned status 0.
    bool SuspendResumeProcess(std::uint32_t pid, bool suspend);

    // The priority pass over the whole table; false when it was skipped (closing, refreshing,
    // busy, or the table lock held).
    bool ApplyPriorities();
    // Wakes what we suspended and returns changed priorities to their originals, by process id
    // (works after the monitors stopped). Leaves the rows as they are.
    void RestorePriorities();
    // The action-menu command "Schlafen lassen/Aufwecken" on process `pid`.
    void miSuspendClick(std::uint32_t pid);

    // Where every change is recorded before it is made and forgotten once it is undone (not
    // owned; null: no journal).
    void SetJournal(IRestoreJournal* journal) { journal_ = journal; }

private:
    void SetBackToOriginal(TProcessInfo& row, TPriorityCode& cur);
    // Sets `target`; the change is journaled first.
    void ChangePriority(const TProcessInfo& row, TPriorityCode& cur, TPriorityCode target);
    // Brings the journal in line with the row's process having priority `cur` and being held
    // suspended by us or not: recorded while either differs from its original state, else
    // forgotten.
    void Journal(const TProcessInfo& row, TPriorityCode cur, bool suspended);

    TProcessEngine& engine_;
    TTreatmentLists& lists_;
    TWindowFlags& flags_;
    IProcessOps& ops_;
    const ILocale& locale_;
    TMessageDialogs& messages_;
    TPriorityControlViews views_;
    std::function<void(bool)> enableAutoOptimize_;
    IRestoreJournal* journal_ = nullptr;
};

}  // namespace quillon
