// Processes end while the engine uses their handles: a row holding a record must never reach a
// handle the monitor has closed, and every handle is closed once no row holds it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "MonitorTestSupport.h"
#include "win32/engine/ProcListMonitor.h"
#include "win32/platform/Win32ProcessOps.h"

namespace quillon::test {
namespace {

TEST(MonitorHandleSafety, ProcessesEndingWhileTheirHandlesAreUsed) {
    win32::TProcListMonitor monitor(5);
    win32::Win32ProcessOps ops;
    // The table: copies of records, refreshed on every delivery like the engine's refresh.
    std::vector<TProcessRecord> rows;
    int deliveries = 0;
    // Open handles against the processes holding one, taken inside a delivery (the monitor
    // thread waits for the handler then, so its records are exactly the rows).
    long liveHandles = -1, rowsWithHandle = -1;
    monitor.SetOnInterval([&] {
        ++deliveries;
        std::vector<TProcessRecord> next;
        {
            TProcessRecord r;
            for (int i = 0; i < monitor.RecordCount(); ++i) {
                monitor.GetRecord(i, r);
                next.push_back(r);
            }
        }
        rows.swap(next);  // rows of processes that have gone are dropped here, on the UI thread
        next.clear();
        liveHandles = win32::TProcessGatherer::LiveProcessHandles();
        rowsWithHandle = static_cast<long>(std::count_if(rows.begin(), rows.end(), [](const TProcessRecord& x) {
            return static_cast<bool>(x.Handle);
        }));
    });
    monitor.Resume();
    ASSERT_TRUE(PumpUntil([&] { return deliveries >= 2; }, 10000));

    std::mt19937 random(42);
    std::vector<std::unique_ptr<ChildProcess>> children;
    long uses = 0, wrongTarget = 0, usesAfterExit = 0;
    // At least 4 s and at least 24 children: a loaded machine starts children slowly.
    const ULONGLONG start = GetTickCount64(), end = start + 4000, hardEnd = start + 40000;
    while (GetTickCount64() < end || (children.size() < 24 && GetTickCount64() < hardEnd)) {
        int running = 0;
        for (const auto& c : children) running += c->WaitExit(0) ? 0 : 1;
        if (running < 6 && children.size() < 60) {
            const auto life = std::uniform_int_distribution<int>(10, 250)(random);
            children.push_back(std::make_unique<ChildProcess>(L"--no-stdin --exit-after " + std::to_wstring(life), false));
        }
        PumpFor(3);
        // What the optimisation run and the priority pass do with the monitor's handles.
        for (const TProcessRecord& row : rows) {
            if (!row.Handle) continue;
            const HANDLE h = reinterpret_cast<HANDLE>(row.Handle.get());
            ++uses;
            if (GetProcessId(h) != row.PID) ++wrongTarget;
            if (WaitForSingleObject(h, 0) == WAIT_OBJECT_0) ++usesAfterExit;  // gone, row still here
            ops.GetPriorityClass(row.Handle.get());
            ops.GetWorkingSetSize(row.Handle.get());
        }
    }
    for (const auto& c : children) EXPECT_TRUE(c->WaitExit(5000));
    const int target = deliveries + 3;
    ASSERT_TRUE(PumpUntil([&] { return deliveries >= target; }, 10000));

    EXPECT_GT(children.size(), 20u);
    EXPECT_GT(uses, 200);
    EXPECT_GT(usesAfterExit, 0);  // the race was really exercised
    EXPECT_EQ(0, wrongTarget);
    // Every handle of an ended child is closed: what is open belongs to the processes listed now
    // (a count against a baseline taken earlier failed when a process of that time ended).
    EXPECT_EQ(liveHandles, rowsWithHandle);
    EXPECT_GT(rowsWithHandle, 0);
}

}  // namespace
}  // namespace quillon::test
