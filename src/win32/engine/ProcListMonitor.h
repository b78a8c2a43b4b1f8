#pragma once
// The process-list monitor: every interval one snapshot of all processes on its own thread,
// delivered on the UI thread. The snapshot the engine reads does not change while the handler
// runs. Record handles are shared references: a record copy keeps its process handle open.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/IntervalMonitor.h"
#include "platform/ProcessListMonitor.h"
#include "win32/engine/MonitorThread.h"
#include "win32/engine/ProcessGatherer.h"

namespace quillon::win32 {

class TProcListMonitor final : public IProcessListMonitor, public IIntervalMonitor {
public:
    static constexpr unsigned kDefaultInterval = 2500;  // ms

    // UI thread. Created suspended.
    explicit TProcListMonitor(unsigned intervalMs = kDefaultInterval);
    ~TProcListMonitor() override = default;

    // IProcessListMonitor; callable from the UI thread at any time.
    int RecordCount() const override;
    void GetRecord(int index, TProcessRecord& record) const override;
    void GetRecordByPID(std::uint32_t pid, TProcessRecord& record) const override;

    // IIntervalMonitor
    unsigned Interval() const override { return thread_->Interval(); }
    void SetInterval(unsigned milliseconds) override { thread_->SetInterval(milliseconds); }
    void SetOnInterval(std::function<void()> handler) override { thread_->SetOnInterval(std::move(handler)); }
    void Resume() override { thread_->Resume(); }
    void RunPendingDeliveries() override { thread_->RunPendingDeliveries(); }

    unsigned long Gatherings() const { return thread_->Gatherings(); }

private:
    void GatherOnMonitorThread();

    TProcessGatherer gatherer_;  // monitor thread only
    mutable std::mutex mutex_;   // guards records_ (short holds: swap and copies)
    std::vector<TProcessRecord> records_;
    std::unique_ptr<TMonitorThread> thread_;  // last: ends before the members above go
};

}  // namespace quillon::win32
