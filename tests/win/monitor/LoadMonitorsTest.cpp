// The system monitor and the processor-counter monitor.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MonitorTestSupport.h"
#include "win32/engine/PerfMonitor.h"
#include "win32/engine/SysMonitor.h"

namespace quillon::test {
namespace {

using win32::TPerfMonitor;
using win32::TSysMonitor;

// The star stands for all instances. GetCounterInstances takes this form and refuses a path naming
// a single one, while ReadCounter is given a concrete instance.
constexpr const char* kProcessorPath = "\\Processor(*)\\% Processor Time";
// Instances of this object are named by group and number, such as 0,0, where the plain Processor
// object uses just 0.
constexpr const char* kProcessorInformationPath = "\\Processor Information(*)\\% Processor Time";

// The load is the share of kernel plus user time that was not idle. With idle 50, kernel 100 and
// user 0 the total is 100 and the load 50. With idle 300 and a total of 200 the formula would give
// -50, which is reported as 0. A total of 0 must not lead to a division.
TEST(CpuLoadPercent, FromSystemTimeDeltas) {
    struct Case {
        std::uint64_t idle, kernel, user;
        double expected;
    } cases[] = {
        {50, 100, 0, 50.0},   // kernel time includes the idle time
        {0, 50, 50, 100.0},   // fully busy
        {100, 100, 0, 0.0},   // fully idle
        {0, 0, 0, 0.0},       // nothing elapsed
        {300, 100, 100, 0.0}, // idle above the total: outside 0..100 gives 0
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.expected, win32::CpuLoadPercent(c.idle, c.kernel, c.user)) << c.idle << "/" << c.kernel;
}

TEST(SysMonitor, SamplesMemoryAndCpuLoad) {
    TSysMonitor monitor(50);
    // A separate object shows the default, since the monitor under test was given 50 ms.
    EXPECT_EQ(1000u, TSysMonitor().Interval());
    int deliveries = 0;
    monitor.SetOnInterval([&] { ++deliveries; });
    monitor.Resume();
    ASSERT_TRUE(PumpUntil([&] { return deliveries >= 3; }, 5000));
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx fails unless the length is filled in first.
    status.dwLength = sizeof(status);
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.ullTotalPhys, monitor.TotalPhysMemory());
    // Free memory changes between the sample and any second query, so it is only checked against
    // bounds, unlike the fixed total.
    EXPECT_GT(monitor.FreePhysMemory(), 0u);
    EXPECT_LE(monitor.FreePhysMemory(), monitor.TotalPhysMemory());
    EXPECT_GE(monitor.GetCPUUsage(), 0.0);
    EXPECT_LE(monitor.GetCPUUsage(), 100.0);
}

TEST(CounterPath, Parts) {
    struct Case {
        const char* path;
        bool valid;
        const char* object;
        const char* instance;
        const char* counter;
    } cases[] = {
        {"\\Processor(*)\\% Processor Time", true, "Processor", "*", "% Processor Time"},
        {"\\Processor Information(0,3)\\% Processor Time", true, "Processor Information", "0,3", "% Processor Time"},
        {"\\Process(a (b))\\Working Set", true, "Process", "a (b)", "Working Set"},  // parentheses inside
        {"Processor(*)\\% Processor Time", false, "", "", ""},                      // no leading backslash
        {"\\Processor\\% Processor Time", false, "", "", ""},                       // no instance
        {"\\Processor()\\% Processor Time", false, "", "", ""},                     // empty instance
        {"\\Processor(*)\\", false, "", "", ""},                                    // no counter
        {"", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const win32::CounterPath p = win32::ParseCounterPath(c.path);
        EXPECT_EQ(c.valid, p.valid);
        // For a refused path only the flag is compared; what the other fields hold is left open.
        if (!c.valid) continue;
        EXPECT_EQ(c.object, p.object);
        EXPECT_EQ(c.instance, p.instance);
        EXPECT_EQ(c.counter, p.counter);
    }
}

TEST(PerfMonitor, InstancesAreTheLogicalProcessorsThenTotal) {
    TPerfMonitor monitor;
    const DWORD processors = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    std::vector<std::string> instances;
    ASSERT_TRUE(monitor.GetCounterInstances(kProcessorPath, instances));
    // One entry per logical processor plus the total: 8 processors give 9 entries, 0 to 7 at the
    // indexes 0 to 7 and _Total at index 8.
    ASSERT_EQ(processors + 1, instances.size());
    EXPECT_EQ("0", instances.front());
    EXPECT_EQ(std::to_string(processors - 1), instances[processors - 1]);
    EXPECT_EQ("_Total", instances.back());

    ASSERT_TRUE(monitor.GetCounterInstances(kProcessorInformationPath, instances));
    ASSERT_EQ(processors + 1, instances.size());
    EXPECT_EQ("0,0", instances.front());
    EXPECT_EQ("_Total", instances.back());

    for (const char* unknown : {"\\Memory(*)\\Available Bytes", "\\Processor(0)\\% Processor Time",
                                "\\Processor(*)\\% Idle Time", "garbage"}) {
        // The list still holds the names from the successful call above on the first pass, so the
        // emptiness check shows that a refused path clears it. The four paths fail for an unknown
        // object, a single instance, an unknown counter and a malformed text.
        EXPECT_FALSE(monitor.GetCounterInstances(unknown, instances)) << unknown;
        EXPECT_TRUE(instances.empty());
    }
    EXPECT_FALSE(monitor.AddCounter("\\Memory(*)\\Available Bytes"));
}

TEST(PerfMonitor, ReadsWatchedCoresAndSeesABusyChild) {
    TPerfMonitor monitor(200);
    std::vector<std::string> instances;
    ASSERT_TRUE(monitor.GetCounterInstances(kProcessorPath, instances));
    // One wildcard path covers the instances read below; they need not be added singly.
    ASSERT_TRUE(monitor.AddCounter(kProcessorPath));
    int deliveries = 0;
    monitor.SetOnInterval([&] { ++deliveries; });
    monitor.Resume();
    ChildProcess busy(L"--busy");
    ASSERT_TRUE(busy.Started());

    double highest = 0.0;
    // Up to five fresh deliveries are tried, since the child may not be spinning yet during the
    // first ones; the loop ends early once a value above 20 is seen.
    for (int round = 0; round < 5 && highest <= 20.0; ++round) {
        const int target = deliveries + 1;
        ASSERT_TRUE(PumpUntil([&] { return deliveries >= target; }, 5000));
        for (const auto& instance : instances) {
            const double v = monitor.ReadCounter("\\Processor(" + instance + ")\\% Processor Time");
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 100.0);
            // The maximum is what counts: on 8 processors one spinning thread lifts _Total only to
            // about 12.5, while the core it runs on can come near 100.
            highest = std::max(highest, v);
        }
    }
    EXPECT_GT(highest, 20.0);  // one processor spins
    // A path that was not added reads 0.
    EXPECT_EQ(0.0, monitor.ReadCounter("\\Processor Information(_Total)\\% Processor Time"));
    EXPECT_EQ(0.0, monitor.ReadCounter("\\Processor(99)\\% Processor Time"));
}

// The cores' counters riding on the system monitor: sampled on its thread, their event right
// after the system monitor's in the same delivery; a handler that frees the monitor ends it there.
TEST(SysMonitor, ProcessorCountersRideInTheSameDelivery) {
    auto sys = std::make_unique<TSysMonitor>(50, TSysMonitor::WithProcessorCounters{});
    // The pointer belongs to the system monitor and dangles once that is freed; it must not be
    // deleted or used afterwards.
    TPerfMonitor* perf = sys->ProcessorCounters();
    ASSERT_NE(perf, nullptr);
    EXPECT_EQ(50u, perf->Interval());
    std::vector<std::string> instances;
    ASSERT_TRUE(perf->GetCounterInstances(kProcessorPath, instances));
    ASSERT_TRUE(perf->AddCounter(kProcessorPath));
    std::string events;
    sys->SetOnInterval([&] { events += 's'; });
    perf->SetOnInterval([&] { events += 'p'; });
    perf->Resume();  // no thread of its own
    PumpFor(200);
    // Resuming the riding counters alone starts nothing: events come only once the system monitor
    // runs.
    EXPECT_EQ("", events);

    sys->Resume();
    ChildProcess busy(L"--busy");
    ASSERT_TRUE(busy.Started());
    double highest = 0.0;
    for (int round = 0; round < 10 && highest <= 20.0; ++round) {
        // Two more letters are one complete delivery, an s and a p.
        const std::size_t target = events.size() + 2;
        ASSERT_TRUE(PumpUntil([&] { return events.size() >= target; }, 5000));
        for (const auto& instance : instances)
            highest = std::max(highest, perf->ReadCounter("\\Processor(" + instance + ")\\% Processor Time"));
    }
    EXPECT_GT(highest, 20.0) << "the riding counters were not sampled";
    // Both events run within one dispatched delivery, so the pump never returns between them and
    // the length is even; the s then sits at the even indexes and the p at the odd ones.
    ASSERT_EQ(0u, events.size() % 2);
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(i % 2 ? 'p' : 's', events[i]) << events;

    events.clear();
    // Only the system monitor's handler is replaced. The other one would still add a p, so the
    // final text x proves that it was not called after the free.
    sys->SetOnInterval([&] {
        events += 'x';
        sys.reset();  // the riding counters go with it; their event must not run
    });
    ASSERT_TRUE(PumpUntil([&] { return !sys; }, 5000));
    PumpFor(200);
    EXPECT_EQ("x", events);
}

}  // namespace
}  // namespace quillon::test
