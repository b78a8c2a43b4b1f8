// quillon-diag snapshot [--interval MS]: runs the three monitors for two intervals and prints
// one JSON object per process record, then the system and processor-counter samples.
// Windows build only.

#ifdef QUILLON_DIAG_WIN32

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "DiagCommand.h"
#include "engine/ProcessInfo.h"
#include "util/Text.h"
#include "win32/engine/PerfMonitor.h"
#include "win32/engine/ProcListMonitor.h"
#include "win32/engine/SysMonitor.h"
#include "win32/platform/Win32ProcessOps.h"

namespace quillon::diag {
namespace {

constexpr long long kMinInterval = 10;
constexpr long long kMaxInterval = 600000;
constexpr const char* kProcessorPath = "\\Processor(*)\\% Processor Time";
constexpr const char* kProcessorInformationPath = "\\Processor Information(*)\\% Processor Time";

std::string Dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int SnapshotCommand(const std::vector<std::string>& args) {
    long long interval = 0;  // 0: each monitor's own interval
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--interval" && i + 1 < args.size() && ParseInt64(args[i + 1], interval) &&
            interval >= kMinInterval && interval <= kMaxInterval) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "snapshot: --interval MS must be a whole number from %lld to %lld\n", kMinInterval,
                     kMaxInterval);
        return 2;
    }
    const auto every = [&](unsigned fallback) { return interval > 0 ? static_cast<unsigned>(interval) : fallback; };

    win32::TProcListMonitor plm(every(win32::TProcListMonitor::kDefaultInterval));
    win32::TSysMonitor sys(every(win32::TSysMonitor::kDefaultInterval));
    win32::TPerfMonitor perf(every(win32::TPerfMonitor::kDefaultInterval));

    std::string path = kProcessorPath;
    std::vector<std::string> instances;
    if (!perf.GetCounterInstances(path, instances)) {
        path = kProcessorInformationPath;
        perf.GetCounterInstances(path, instances);
    }
    perf.AddCounter(path);

    // Two deliveries of each monitor, so that CPU shares and loads cover a whole interval. The
    // records are copied inside the process-list handler, where the snapshot cannot change.
    int plmDeliveries = 0, sysDeliveries = 0, perfDeliveries = 0;
    bool done = false;
    std::vector<TProcessRecord> records;
    sys.SetOnInterval([&] { ++sysDeliveries; });
    perf.SetOnInterval([&] { ++perfDeliveries; });
    plm.SetOnInterval([&] {
        if (++plmDeliveries < 2 || sysDeliveries < 2 || perfDeliveries < 2 || done) return;
        records.resize(static_cast<std::size_t>(plm.RecordCount()));
        for (std::size_t i = 0; i < records.size(); ++i) plm.GetRecord(static_cast<int>(i), records[i]);
        done = true;
    });
    plm.Resume();
    sys.Resume();
    perf.Resume();

    const ULONGLONG deadline =
        GetTickCount64() + 4ull * std::max({plm.Interval(), sys.Interval(), perf.Interval()}) + 60000;
    while (!done && GetTickCount64() < deadline) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (!done) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    if (!done) {
        std::fputs("snapshot: the monitors did not deliver in time\n", stderr);
        return 1;
    }

    win32::Win32ProcessOps ops;
    for (const TProcessRecord& r : records) {
        nlohmann::ordered_json j;
        j["pid"] = r.PID;
        j["name"] = r.Name;
        j["image"] = r.ImageName;
        j["cmdline"] = r.CommandLine;
        j["ws"] = r.VMCounters.WorkingSetSize;
        j["cpu"] = r.Performance.CPUUsage;
        j["suspended"] = r.IsSuspended;
        j["system"] = r.System;
        j["description"] = r.VersionInfo.Description;
        j["product"] = r.VersionInfo.ProductName;
        j["icon"] = r._ImageIndex;
        j["priority"] = static_cast<int>(PriorityCodeFromClass(ops.GetPriorityClass(r.Handle.get())));
        std::cout << Dump(j) << "\n";
    }
    nlohmann::ordered_json sysLine;
    sysLine["sys"]["cpu"] = sys.GetCPUUsage();
    sysLine["sys"]["free"] = sys.FreePhysMemory();
    sysLine["sys"]["total"] = sys.TotalPhysMemory();
    std::cout << Dump(sysLine) << "\n";

    nlohmann::ordered_json perfLine;
    perfLine["perf"]["path"] = path;
    perfLine["perf"]["instances"] = instances;
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const auto& instance : instances) {
        std::string one = path;
        one.replace(one.find('*'), 1, instance);
        values.push_back(perf.ReadCounter(one));
    }
    perfLine["perf"]["values"] = values;
    std::cout << Dump(perfLine) << "\n";
    std::cout.flush();
    return 0;
}

const Register kSnapshot{{"snapshot", "[--interval MS]", SnapshotCommand}};

}  // namespace
}  // namespace quillon::diag

#endif  // QUILLON_DIAG_WIN32
