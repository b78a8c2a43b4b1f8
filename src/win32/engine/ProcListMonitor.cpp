/*
 * Keeps the latest process list behind a mutex: the monitor thread gathers a new list without
 * holding the lock and swaps it in, while the readers copy single records out under it. An index
 * belongs to the list it was counted in, as a swap may shrink the list; an index out of range or
 * an unknown PID gives a default record.
 */
#include "win32/engine/ProcListMonitor.h"

namespace quillon::win32 {

// The gatherer looks up shell icons on this thread, which needs COM initialised there.
TProcListMonitor::TProcListMonitor(unsigned intervalMs)
    : thread_(std::make_unique<TMonitorThread>(intervalMs, [this] { GatherOnMonitorThread(); },
                                               TMonitorThread::Com::Apartment)) {}

void TProcListMonitor::GatherOnMonitorThread() {
    std::vector<TProcessRecord> fresh;
    if (!gatherer_.Gather(fresh)) return;  // keep the last snapshot
    {
        std::lock_guard lock(mutex_);
        records_.swap(fresh);
    }
    // `fresh` now holds the previous snapshot; its handle references go here, outside the lock.
}

int TProcListMonitor::RecordCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(records_.size());
}

void TProcListMonitor::GetRecord(int index, TProcessRecord& record) const {
    std::lock_guard lock(mutex_);
    if (index >= 0 && static_cast<std::size_t>(index) < records_.size())
        record = records_[static_cast<std::size_t>(index)];
    else
        record = TProcessRecord{};
}

void TProcListMonitor::GetRecordByPID(std::uint32_t pid, TProcessRecord& record) const {
    std::lock_guard lock(mutex_);
    for (const auto& r : records_)
        if (r.PID == pid) {
            record = r;
            return;
        }
    record = TProcessRecord{};
}

}  // namespace quillon::win32
