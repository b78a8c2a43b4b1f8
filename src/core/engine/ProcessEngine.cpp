/*
 * Turns each snapshot of the process-list monitor into the lasting process table and names the two
 * top consumers. RefreshProcList looks up each record that passes its filter by process id,
 * updates its row or appends one, drops the rows not met again, sorts, and hands the two winning
 * ids to UpdateTopTexts, which fills the labels and the tray hint. Decisions that depend on the
 * path are cached between refreshes in pathFacts_. The table lock and the window flags keep a
 * refresh from overlapping a priority pass; a refresh turned away leaves the table as it was.
 */
#include "engine/ProcessEngine.h"

#include "ui/HtmlText.h"
#include "util/Format.h"
#include "util/Text.h"

namespace quillon {

std::string MostMemLabelTemplate() {
    // UpdateTopTexts supplies five values in this order: image index, process id as text, link
    // text, process name, size in MB. MostCPULabelTemplate must keep the same order, with the
    // percentage last.
    return "<img src=\"ssys:%d\"><p align=\"left\" float=\"left\"> <b>Höchste Speicherbelastung durch</b>:</p>"
           "<p align=\"right\" float=\"right\"> <a href=\"shrinknow\"><img=\"idx:5\"></a>"
           "<a href=\"google\"><img=\"idx:8\"></a> <a href=\"viruscheck\"><img=\"idx:7\"></a></p>"
           "<p align=\"left\"><br><a href=\"%s\">%s</a><br>Anwendung: <FONT color=\"#0000A0\">%s (%d MB)</FONT></p>";
}

std::string MostCPULabelTemplate(int workingMode, bool onlyBoostAndProtect) {
    std::string t = "<img src=\"ssys:%d\"> <p align=\"left\" float=\"left\"><b>Höchste CPU-Belastung durch</b>:</p>";
    // With the box ticked no action links appear on the right; the link on the name stays. The
    // suppress link is offered in expert mode only, the one mode in which the refresh honours the
    // suppress list.
    if (!onlyBoostAndProtect) {
        if (workingMode == wmExperte)
            t += "<p align=\"right\" float=\"right\"> <a href=\"suppress\"><IMG src=\"idx:4\"></a>"
                 "<a href=\"google\"><img=\"idx:8\"></a><a href=\"viruscheck\"><img=\"idx:7\"></a></p>";
        else
            t += "<p align=\"right\" float=\"right\"> <a href=\"google\"><img=\"idx:8\"></a>"
                 "<a href=\"viruscheck\"><img=\"idx:7\"></a></p>";
    }
    t += "<p align=\"left\"><br><a href=\"%s\">%s</a><br>Anwendung: <FONT color=\"#0000A0\">%s (%1.2f %%)</FONT></p>";
    return t;
}

TProcessEngine::TProcessEngine(TWindowFlags& flags, TTreatmentLists& lists, IProcessOps& ops,
                               const ILocale& locale, TProcessEngineViews views)
    : flags_(flags), lists_(lists), ops_(ops), locale_(locale), views_(views) {}

TPriorityCode TProcessEngine::GetPriorityCode(ProcessHandle handle) const {
    return PriorityCodeFromClass(ops_.GetPriorityClass(handle));
}

TPriorityCode TProcessEngine::CurrentPriorityCode(const TProcessRecord& record) const {
    // The process list's class costs nothing; asking the process costs a call per refresh.
    return record.PriorityClass != 0 ? PriorityCodeFromClass(record.PriorityClass) : GetPriorityCode(record.Handle.get());
}

void TProcessEngine::RefreshProcList(const IProcessListMonitor& monitor) {
    if (flags_.FBlockRefresher || flags_.FApplicationCloses || flags_.FOptimizationBusy ||
        !flags_.FOptimizeTimerFired)
        return;

    const TFlagUntilEnd refreshing(flags_.FRefreshingInProgess);
    TTryLockGuard lock(FProcessCriticalSection);
    if (!lock.owns()) return;

    std::int64_t topMemPid = -1;
    std::uint64_t topMem = 0;
    std::int64_t topCpuPid = -1;
    double topCpu = 0.0;

    // MarkProcessesUnseen
    for (int i = 0; i < FProcessInfoList.Count(); ++i) FProcessInfoList.Mutable(i).bFoundInCurrentList = false;
    int rowsFound = 0;  // rows marked found (or added) by this refresh

    ++refreshNo_;
    std::size_t factsSeen = 0;
    const int mode = WorkingMode();
    const int count = monitor.RecordCount();
    TProcessRecord record;
    for (int i = 0; i < count; ++i) {
        monitor.GetRecord(i, record);
        const std::string& name = record.ImageName;
        PathFacts& facts = pathFacts_[record.PID];
        if (!facts.known || facts.imageName != name) {
            facts.known = true;
            facts.imageName = name;
            facts.lowerName = locale_.LowerCase(name);
            facts.alwaysSkip = lists_.IsAlwaysSkippedLower(facts.lowerName);
            // Any value other than the current generation does: it forces the list lookup further
            // down. Learning is put off because basic mode needs no membership at all.
            facts.listsGeneration = lists_.Generation() - 1;  // membership not learnt yet
        }
        // Counted once per process id, so that factsSeen can be compared with the size of the map
        // after the loop.
        if (facts.seenIn != refreshNo_) {
            facts.seenIn = refreshNo_;
            ++factsSeen;
        }
        // Skipped after the seen mark is set, so the facts stay cached. A row such a process
        // already has is not marked found and goes: leaving expert mode drops the system processes
        // at the next refresh.
        if (facts.alwaysSkip || record.PID < 5 || (mode < wmExperte && record.System) || name.empty()) continue;

        bool ignore = false, boost = false, super = false, suppress = false;
        if (mode != wmBasis) {
            if (facts.listsGeneration != lists_.Generation()) {
                facts.ignore = lists_.IsInIgnoreListLower(facts.lowerName);
                facts.boost = lists_.IsInBoostListLower(facts.lowerName);
                facts.super = lists_.IsInSuperBoostListLower(facts.lowerName);
                facts.suppress = lists_.IsInSuppressListLower(facts.lowerName);
                facts.listsGeneration = lists_.Generation();
            }
            ignore = facts.ignore;
            boost = facts.boost;
            // Learnt whatever the mode and masked only here, so a switch between the upper modes
            // needs no new lookup.
            super = facts.super && mode == wmExperte;
            suppress = facts.suppress && mode == wmExperte;
        }

        const std::uint64_t ws = record.VMCounters.WorkingSetSize;
        const std::uint32_t pid = record.PID;
        const double cpu = record.Performance.CPUUsage;

        // The row found last time saves the search in the process-id index, unless rows have
        // gone or been re-sorted since.
        int index = facts.row;
        if (index < 0 || index >= FProcessInfoList.Count() || FProcessInfoList[index].PID != pid)
            index = FProcessInfoList.FindProcessIndex(pid);
        if (index >= 0) {
            facts.row = index;
            TProcessInfo& row = FProcessInfoList.Mutable(index);
            rowsFound += row.bFoundInCurrentList ? 0 : 1;  // a process listed twice counts once
            // A refresh only raises i64MemBefore, the sort key, while i64MemAfter takes the latest
            // size: a new process read at 100, 150 and 120 MB ends with 150 and 120. Only a new
            // high disturbs the order.
            if (ws > row.i64MemBefore) {
                row.i64MemBefore = ws;
                FProcessInfoList.OrderChanged();
            }
            row.i64MemAfter = ws;
            row.byNewPriority = CurrentPriorityCode(record);
            row.ProcessRecord = std::move(record);
            row.bFoundInCurrentList = true;
            row.bIgnore = ignore;
            row.bBoostAndProtect = boost;
            row.bSuperBoost = super;
            row.bSuppress = suppress;
        } else {
            TProcessInfo row;
            // `name` refers into the record, so it is copied before the record is moved below.
            row.processName = name;
            ClearTreatment(row);
            row.PID = pid;
            row.i64MemBefore = row.i64MemAfter = ws;
            // First sight fixes the priority that TPriorityControl later returns the process to;
            // further refreshes change only byNewPriority.
            row.byOriginalPriority = row.byNewPriority = CurrentPriorityCode(record);
            row.bFoundInCurrentList = true;
            row.ProcessRecord = std::move(record);
            row.bIgnore = ignore;
            row.bBoostAndProtect = boost;
            row.bSuperBoost = super;
            row.bSuppress = suppress;
            FProcessInfoList.Append(std::move(row));
            facts.row = FProcessInfoList.Count() - 1;
            ++rowsFound;
            flags_.FFirstOptimizationAfterStartDone = false;
        }
        record = TProcessRecord{};

        // Strictly greater, so the first of equals wins. If every value is 0 the id stays -1, and
        // the label shows its pending text.
        if (ws > topMem) {
            topMemPid = pid;
            topMem = ws;
        }
        if (cpu > topCpu) {
            topCpuPid = pid;
            topCpu = cpu;
        }
    }

    // Facts of processes that have gone are forgotten; with none gone the facts are not walked.
    if (pathFacts_.size() != factsSeen)
        std::erase_if(pathFacts_, [this](const auto& entry) { return entry.second.seenIn != refreshNo_; });

    // The counts differ only if some row was not met: with 10 rows, one process gone and one new,
    // the table holds 11 and rowsFound is 10.
    if (rowsFound != FProcessInfoList.Count()) FProcessInfoList.RemoveUnseen();
    FProcessInfoList.SortByMemBefore();
    // After removal and sorting, because UpdateTopTexts turns the ids into row indexes, which both
    // steps can shift.
    UpdateTopTexts(topMemPid, topCpuPid);
}

void TProcessEngine::UpdateTopTexts(std::int64_t topMemPid, std::int64_t topCpuPid) {
    const char dec = locale_.DecimalSeparator();
    const auto rowOf = [&](std::int64_t pid) {
        return pid < 0 ? -1 : FProcessInfoList.FindProcessIndex(static_cast<std::uint32_t>(pid));
    };

    // Process-derived texts are escaped: a crafted version resource must not add mark-up.
    const auto fill = [&](ui::TLabel& label, const char* pending, int index, const std::string& templ,
                          bool cpuValue) {
        if (index < 0) {
            label.Text = pending;
            label.Tag = 0;
            return;
        }
        const TProcessRecord& rec = FProcessInfoList[index].ProcessRecord;
        const std::string pidText = std::to_string(rec.PID);
        // The name link shows description and product; without either it would be a link of one
        // blank (an underscore on the screen), so it names the process instead.
        std::string linkText(TrimWhite(rec.VersionInfo.Description + " " + rec.VersionInfo.ProductName));
        if (linkText.empty()) linkText = rec.Name;
        const std::string app = HtmlEscape(linkText);
        const std::string name = HtmlEscape(rec.Name);
        // The argument type must fit the last placeholder of the template. Memory is given in
        // whole megabytes, rounded down: 157286400 bytes give 150, 1048575 bytes give 0.
        const FormatArg fifth = cpuValue ? FormatArg(rec.Performance.CPUUsage)
                                         : FormatArg(static_cast<long long>(rec.VMCounters.WorkingSetSize / 1048576));
        label.Text = FormatText(templ,
                                {static_cast<long long>(rec._ImageIndex), std::string_view(pidText),
                                 std::string_view(app), std::string_view(name), fifth},
                                dec);
        label.Tag = rec.PID;
    };

    fill(views_.lblMostMem, kMostMemPendingText, rowOf(topMemPid), MostMemLabelTemplate(), false);
    fill(views_.lblMostCPUNeeded, kMostCPUPendingText, rowOf(topCpuPid),
         MostCPULabelTemplate(WorkingMode(), views_.cbOnlyBoostAndProtect.Checked), true);
    // Derived from the finished CPU label, so it must follow the fill above; while that label is
    // pending, the hint shows the pending text too.
    views_.TrayIcon1.Hint = HTMLToPlainText(views_.lblMostCPUNeeded.Text);
}

}  // namespace quillon
