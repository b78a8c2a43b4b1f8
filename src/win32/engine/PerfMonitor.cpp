#include "win32/engine/PerfMonitor.h"

#include <algorithm>

#include "win32/engine/NtApi.h"
#include "win32/engine/SysMonitor.h"

namespace quillon::win32 {

namespace {

bool EqualsNoCase(const std::string& a, const char* b) {
    const std::size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::uint64_t Value(const LARGE_INTEGER& v) { return v.QuadPart > 0 ? static_cast<std::uint64_t>(v.QuadPart) : 0; }

}  // namespace

CounterPath ParseCounterPath(const std::string& path) {
    CounterPath p;
    // "\Object(Instance)\Counter": the instance ends at the last ")\" (instance names may
    // themselves contain parentheses).
    if (path.size() < 2 || path[0] != '\\') return p;
    const std::size_t open = path.find('(');
    const std::size_t close = path.rfind(")\\");
    if (open == std::string::npos || close == std::string::npos || close < open) return p;
    p.object = path.substr(1, open - 1);
    p.instance = path.substr(open + 1, close - open - 1);
    p.counter = path.substr(close + 2);
    p.valid = !p.object.empty() && !p.instance.empty() && !p.counter.empty() &&
              p.object.find('\\') == std::string::npos && p.counter.find('\\') == std::string::npos;
    return p;
}

TPerfMonitor::TPerfMonitor(unsigned intervalMs)
    : thread_(std::make_unique<TMonitorThread>(intervalMs, [this] { Sample(); })) {}

TPerfMonitor::TPerfMonitor(RidingOn riding) : host_(&riding.host) {}

void TPerfMonitor::SetOnInterval(std::function<void()> handler) {
    if (thread_) thread_->SetOnInterval(std::move(handler));
    else ridingHandler_ = std::move(handler);
}

TPerfMonitor::Family TPerfMonitor::FamilyOf(const CounterPath& p) {
    if (!p.valid || !EqualsNoCase(p.counter, "% Processor Time")) return Family::None;
    if (EqualsNoCase(p.object, "Processor")) return Family::Processor;
    if (EqualsNoCase(p.object, "Processor Information")) return Family::ProcessorInformation;
    return Family::None;
}

std::vector<std::string> TPerfMonitor::InstancesOf(Family family, std::size_t processors) {
    std::vector<std::string> names;
    if (family == Family::None || processors == 0) return names;
    for (std::size_t i = 0; i < processors; ++i)
        names.push_back(family == Family::Processor ? std::to_string(i) : "0," + std::to_string(i));
    names.push_back("_Total");
    return names;
}

bool TPerfMonitor::QueryTimes(std::vector<Times>& times) {
    std::lock_guard lock(queryMutex_);
    ULONG used = 0;
    if (!nt::QuerySystemInformation(nt::kSystemProcessorPerformanceInformation, buffer_, used)) return false;
    const std::size_t n = used / sizeof(nt::SystemProcessorPerformanceInformation);
    const auto* info = reinterpret_cast<const nt::SystemProcessorPerformanceInformation*>(buffer_.data());
    times.resize(n);
    for (std::size_t i = 0; i < n; ++i) times[i] = {Value(info[i].IdleTime), Value(info[i].KernelTime), Value(info[i].UserTime)};
    return n > 0;
}

bool TPerfMonitor::GetCounterInstances(const std::string& path, std::vector<std::string>& instances) {
    instances.clear();
    const CounterPath p = ParseCounterPath(path);
    const Family family = FamilyOf(p);
    if (family == Family::None || p.instance != "*") return false;
    std::size_t processors = 0;
    {
        std::lock_guard lock(mutex_);
        processors = processors_;
    }
    if (processors == 0) {
        std::vector<Times> times;
        if (!QueryTimes(times)) return false;
        processors = times.size();
    }
    instances = InstancesOf(family, processors);
    return !instances.empty();
}

bool TPerfMonitor::AddCounter(const std::string& path) {
    const CounterPath p = ParseCounterPath(path);
    const Family family = FamilyOf(p);
    if (family == Family::None) return false;
    std::lock_guard lock(mutex_);
    if (p.instance == "*") {
        (family == Family::Processor ? watchProcessor_ : watchProcessorInformation_) = true;
    } else {
        const std::string key = std::to_string(static_cast<int>(family)) + "|" + p.instance;
        if (std::find(watchedSingles_.begin(), watchedSingles_.end(), key) == watchedSingles_.end())
            watchedSingles_.push_back(key);
    }
    return true;
}

double TPerfMonitor::ReadCounter(const std::string& path) const {
    const CounterPath p = ParseCounterPath(path);
    const Family family = FamilyOf(p);
    if (family == Family::None) return 0.0;
    std::lock_guard lock(mutex_);
    const bool watched = (family == Family::Processor ? watchProcessor_ : watchProcessorInformation_) ||
                         std::find(watchedSingles_.begin(), watchedSingles_.end(),
                                   std::to_string(static_cast<int>(family)) + "|" + p.instance) != watchedSingles_.end();
    if (!watched) return 0.0;
    const std::vector<std::string> names = InstancesOf(family, processors_);
    for (std::size_t i = 0; i < names.size() && i < values_.size(); ++i)
        if (EqualsNoCase(names[i], p.instance.c_str())) return values_[i];
    return 0.0;
}

void TPerfMonitor::Sample() {
    std::vector<Times> now;
    if (!QueryTimes(now)) return;
    std::lock_guard lock(mutex_);
    if (now.size() != last_.size()) {  // first sample (or the processor set changed): a baseline
        processors_ = now.size();
        last_ = std::move(now);
        values_.assign(processors_ + 1, 0.0);
        return;
    }
    Times totalDelta;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const auto delta = [](std::uint64_t a, std::uint64_t b) { return a >= b ? a - b : 0; };
        const Times d{delta(now[i].idle, last_[i].idle), delta(now[i].kernel, last_[i].kernel),
                      delta(now[i].user, last_[i].user)};
        values_[i] = CpuLoadPercent(d.idle, d.kernel, d.user);
        totalDelta.idle += d.idle;
        totalDelta.kernel += d.kernel;
        totalDelta.user += d.user;
    }
    values_[now.size()] = CpuLoadPercent(totalDelta.idle, totalDelta.kernel, totalDelta.user);
    last_ = std::move(now);
}

}  // namespace quillon::win32
