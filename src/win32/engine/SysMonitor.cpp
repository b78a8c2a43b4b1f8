#include "win32/engine/SysMonitor.h"

namespace quillon::win32 {

namespace {
std::uint64_t Value(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}
}  // namespace

double CpuLoadPercent(std::uint64_t idleDelta, std::uint64_t kernelDelta, std::uint64_t userDelta) {
    const double total = static_cast<double>(kernelDelta) + static_cast<double>(userDelta);
    if (total <= 0.0) return 0.0;
    const double load = (total - static_cast<double>(idleDelta)) / total * 100.0;
    return load >= 0.0 && load <= 100.0 ? load : 0.0;
}

TSysMonitor::TSysMonitor(unsigned intervalMs)
    : thread_(std::make_unique<TMonitorThread>(intervalMs, [this] { Sample(); })) {}

TSysMonitor::TSysMonitor(unsigned intervalMs, WithProcessorCounters)
    : perf_(std::make_unique<TPerfMonitor>(TPerfMonitor::RidingOn{*this})),
      thread_(std::make_unique<TMonitorThread>(intervalMs, [this] {
          Sample();
          perf_->Sample();
      })) {
    SetOnInterval(nullptr);  // the riding counters' event runs also while this monitor has none
}

TSysMonitor::~TSysMonitor() { *alive_ = false; }

void TSysMonitor::SetOnInterval(std::function<void()> handler) {
    thread_->SetOnInterval([this, alive = alive_, handler = std::move(handler)] {
        if (handler) handler();
        // The handler may have freed this monitor (a shutdown in a nested message loop).
        if (!*alive || !perf_) return;
        const std::function<void()> riding = perf_->ridingHandler_;  // it may free us too
        if (riding) riding();
    });
}

void TSysMonitor::Sample() {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof(memory);
    if (GlobalMemoryStatusEx(&memory)) {
        free_.store(memory.ullAvailPhys);
        total_.store(memory.ullTotalPhys);
    }
    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user)) return;
    const std::uint64_t i = Value(idle), k = Value(kernel), u = Value(user);
    if (havePrevious_ && i >= lastIdle_ && k >= lastKernel_ && u >= lastUser_)
        cpu_.store(CpuLoadPercent(i - lastIdle_, k - lastKernel_, u - lastUser_));
    lastIdle_ = i;
    lastKernel_ = k;
    lastUser_ = u;
    havePrevious_ = true;
}

}  // namespace quillon::win32
