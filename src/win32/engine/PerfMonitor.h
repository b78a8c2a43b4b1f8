#pragma once
// The performance-counter monitor for the processor counters "\Processor(*)\% Processor Time"
// and "\Processor Information(*)\% Processor Time". Values come from the system's
// per-processor performance information (idle/kernel/user times), sampled on the monitor thread.
// Instances are one per logical processor of the caller's processor group, then "_Total".

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/IntervalMonitor.h"
#include "platform/PerfMonitor.h"
#include "win32/engine/MonitorThread.h"

namespace quillon::win32 {

// A counter path split into its parts; `valid` is false for text that is not "\Object(Instance)\Counter".
struct CounterPath {
    bool valid = false;
    std::string object;
    std::string instance;
    std::string counter;
};
CounterPath ParseCounterPath(const std::string& path);

class TPerfMonitor final : public IPerfMonitor, public IIntervalMonitor {
public:
    static constexpr unsigned kDefaultInterval = 1000;  // ms

    explicit TPerfMonitor(unsigned intervalMs = kDefaultInterval);  // UI thread; suspended
    // Riding on another monitor's thread (see TSysMonitor): no thread of its own; it samples in
    // each of the host's rounds and its event runs in the host's delivery. The host owns it.
    struct RidingOn {
        IIntervalMonitor& host;
    };
    explicit TPerfMonitor(RidingOn riding);

    bool GetCounterInstances(const std::string& path, std::vector<std::string>& instances) override;
    bool AddCounter(const std::string& path) override;
    double ReadCounter(const std::string& path) const override;

    // Riding, these are the host's (its interval, its pending deliveries; it resumes the thread).
    unsigned Interval() const override { return thread_ ? thread_->Interval() : host_->Interval(); }
    void SetInterval(unsigned milliseconds) override {
        if (thread_) thread_->SetInterval(milliseconds);
        else host_->SetInterval(milliseconds);
    }
    void SetOnInterval(std::function<void()> handler) override;
    void Resume() override {
        if (thread_) thread_->Resume();
    }
    void RunPendingDeliveries() override {
        if (thread_) thread_->RunPendingDeliveries();
        else host_->RunPendingDeliveries();
    }

private:
    friend class TSysMonitor;  // the host of a riding monitor samples it and runs its event
    enum class Family { None, Processor, ProcessorInformation };
    struct Times {
        std::uint64_t idle = 0, kernel = 0, user = 0;
    };
    static Family FamilyOf(const CounterPath& p);
    static std::vector<std::string> InstancesOf(Family family, std::size_t processors);
    // Per-processor times now; false when the system does not answer.
    bool QueryTimes(std::vector<Times>& times);
    void Sample();  // monitor thread

    std::vector<std::uint64_t> buffer_;  // guarded by queryMutex_
    std::mutex queryMutex_;

    mutable std::mutex mutex_;  // guards everything below
    std::size_t processors_ = 0;
    std::vector<Times> last_;
    std::vector<double> values_;  // per processor, then the total; percent
    bool watchProcessor_ = false;
    bool watchProcessorInformation_ = false;
    std::vector<std::string> watchedSingles_;  // "family|instance" of paths added one by one

    IIntervalMonitor* host_ = nullptr;     // riding: the monitor whose thread samples this one
    std::function<void()> ridingHandler_;  // riding: UI thread
    std::unique_ptr<TMonitorThread> thread_;  // last; none while riding
};

}  // namespace quillon::win32
