#pragma once
// The system monitor: every interval the machine's CPU load (from system-time deltas) and its
// physical memory, sampled on its own thread; the interval event runs on the UI thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/IntervalMonitor.h"
#include "platform/SysMonitor.h"
#include "win32/engine/MonitorThread.h"
#include "win32/engine/PerfMonitor.h"

namespace quillon::win32 {

// CPU load in percent between two GetSystemTimes samples (100 ns units; kernel includes idle);
// 0 when the result falls outside 0..100 or nothing elapsed.
double CpuLoadPercent(std::uint64_t idleDelta, std::uint64_t kernelDelta, std::uint64_t userDelta);

class TSysMonitor final : public ISysMonitor, public IIntervalMonitor {
public:
    static constexpr unsigned kDefaultInterval = 1000;  // ms

    explicit TSysMonitor(unsigned intervalMs = kDefaultInterval);  // UI thread; suspended
    // With the processor counters riding on this monitor's thread: sampled in the same round as
    // the memory and the load, their event right after this monitor's in the same delivery. Both
    // then cost one wake-up, one hand-over and one repaint a second, not two of each.
    struct WithProcessorCounters {};
    TSysMonitor(unsigned intervalMs, WithProcessorCounters);
    ~TSysMonitor() override;
    // The riding processor counters, or nullptr; they live as long as this monitor.
    TPerfMonitor* ProcessorCounters() { return perf_.get(); }

    double GetCPUUsage() const override { return cpu_.load(); }
    std::uint64_t FreePhysMemory() const override { return free_.load(); }
    std::uint64_t TotalPhysMemory() const override { return total_.load(); }

    unsigned Interval() const override { return thread_->Interval(); }
    void SetInterval(unsigned milliseconds) override { thread_->SetInterval(milliseconds); }
    void SetOnInterval(std::function<void()> handler) override;
    void Resume() override { thread_->Resume(); }
    void RunPendingDeliveries() override { thread_->RunPendingDeliveries(); }

private:
    void Sample();  // monitor thread

    std::atomic<double> cpu_{0.0};
    std::atomic<std::uint64_t> free_{0};
    std::atomic<std::uint64_t> total_{0};
    std::uint64_t lastIdle_ = 0, lastKernel_ = 0, lastUser_ = 0;  // monitor thread
    bool havePrevious_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // UI thread; false once freed
    std::unique_ptr<TPerfMonitor> perf_;      // riding; set before the thread exists, never changed
    std::unique_ptr<TMonitorThread> thread_;  // last: ends before the riding counters go
};

}  // namespace quillon::win32
