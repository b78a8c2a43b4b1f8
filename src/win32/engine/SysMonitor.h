#pragma once
// The system monitor: every interval the machine's CPU load (from system-time deltas) and its
// physical memory, sampled on its own thread; the interval event runs on the UI thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/IntervalMonitor.h"
#include "platform/SysMonitor.h"
#include "win32/engine/MonitorThread.h"

namespace quillon::win32 {

// CPU load in percent between two GetSystemTimes samples (100 ns units; kernel includes idle);
// 0 when the result falls outside 0..100 or nothing elapsed.
double CpuLoadPercent(std::uint64_t idleDelta, std::uint64_t kernelDelta, std::uint64_t userDelta);

class TSysMonitor final : public ISysMonitor, public IIntervalMonitor {
public:
    static constexpr unsigned kDefaultInterval = 1000;  // ms

    explicit TSysMonitor(unsigned intervalMs = kDefaultInterval);  // UI thread; suspended

    double GetCPUUsage() const override { return cpu_.load(); }
    std::uint64_t FreePhysMemory() const override { return free_.load(); }
    std::uint64_t TotalPhysMemory() const override { return total_.load(); }

    unsigned Interval() const override { return thread_->Interval(); }
    void SetInterval(unsigned milliseconds) override { thread_->SetInterval(milliseconds); }
    void SetOnInterval(std::function<void()> handler) override { thread_->SetOnInterval(std::move(handler)); }
    void Resume() override { thread_->Resume(); }
    void RunPendingDeliveries() override { thread_->RunPendingDeliveries(); }

private:
    void Sample();  // monitor thread

    std::atomic<double> cpu_{0.0};
    std::atomic<std::uint64_t> free_{0};
    std::atomic<std::uint64_t> total_{0};
    std::uint64_t lastIdle_ = 0, lastKernel_ = 0, lastUser_ = 0;  // monitor thread
    bool havePrevious_ = false;
    std::unique_ptr<TMonitorThread> thread_;  // last
};

}  // namespace quillon::win32
