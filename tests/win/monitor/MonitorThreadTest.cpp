// The monitor thread's delivery on the UI thread (this test thread) and its shutdown.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

#include "MonitorTestSupport.h"
#include "win32/engine/MonitorThread.h"

namespace quillon::test {
namespace {

using win32::TMonitorThread;

TEST(MonitorThread, DeliversOnTheUiThreadAndWaitsForTheHandler) {
    std::atomic<int> gathers{0};
    TMonitorThread monitor(10, [&] { ++gathers; });
    int deliveries = 0;
    bool onUiThread = true;
    bool gatheredDuringHandler = false;
    const DWORD ui = GetCurrentThreadId();
    monitor.SetOnInterval([&] {
        ++deliveries;
        onUiThread = onUiThread && GetCurrentThreadId() == ui;
        if (deliveries == 1) {
            // The monitor must not gather again while the handler runs (interval is 10 ms).
            const int before = gathers.load();
            Sleep(200);
            gatheredDuringHandler = gathers.load() != before;
        }
    });
    monitor.Resume();
    ASSERT_TRUE(PumpUntil([&] { return deliveries >= 3; }, 5000));
    EXPECT_TRUE(onUiThread);
    EXPECT_FALSE(gatheredDuringHandler);
}

TEST(MonitorThread, StaysSuspendedUntilResumed) {
    std::atomic<int> gathers{0};
    TMonitorThread monitor(10, [&] { ++gathers; });
    int deliveries = 0;
    monitor.SetOnInterval([&] { ++deliveries; });
    PumpFor(150);
    EXPECT_EQ(0, gathers.load());
    EXPECT_EQ(0, deliveries);
    monitor.Resume();
    monitor.Resume();  // a second call does nothing
    EXPECT_TRUE(PumpUntil([&] { return deliveries >= 1; }, 5000));
}

TEST(MonitorThread, ThrowingGatherAndHandlerDoNotStopIt) {
    TMonitorThread monitor(5, [] { throw std::runtime_error("gather failed"); });
    int deliveries = 0;
    monitor.SetOnInterval([&] {
        ++deliveries;
        throw std::runtime_error("handler failed");
    });
    monitor.Resume();
    EXPECT_TRUE(PumpUntil([&] { return deliveries >= 3; }, 5000));
}

// The monitor thread is blocked in its delivery while the UI thread does not pump.
TEST(MonitorThread, ShutdownReleasesAPendingDeliveryWithoutRunningIt) {
    auto delivered = std::make_shared<std::atomic<int>>(0);
    auto monitor = std::make_unique<TMonitorThread>(5, [] {});
    monitor->SetOnInterval([delivered] { ++*delivered; });
    monitor->Resume();
    for (int i = 0; i < 500 && monitor->Gatherings() == 0; ++i) Sleep(2);  // no pumping
    ASSERT_EQ(1u, monitor->Gatherings());
    const ULONGLONG start = GetTickCount64();
    monitor.reset();
    EXPECT_LT(GetTickCount64() - start, 2000u);
    PumpFor(100);
    EXPECT_EQ(0, delivered->load());
}

TEST(MonitorThread, RunPendingDeliveriesRunsTheWaitingHandler) {
    int delivered = 0;
    TMonitorThread monitor(10000, [] {});
    monitor.SetOnInterval([&] { ++delivered; });
    monitor.Resume();
    for (int i = 0; i < 500 && monitor.Gatherings() == 0; ++i) Sleep(2);
    Sleep(20);  // let the thread reach its SendMessage
    monitor.RunPendingDeliveries();
    EXPECT_EQ(1, delivered);
}

TEST(MonitorThread, CanBeFreedFromItsOwnHandler) {
    auto monitor = std::make_unique<TMonitorThread>(5, [] {});
    bool freed = false;
    monitor->SetOnInterval([&] {
        monitor.reset();  // the shutdown can run inside a delivery (a dialog's message loop)
        freed = true;
    });
    monitor->Resume();
    EXPECT_TRUE(PumpUntil([&] { return freed; }, 5000));
    EXPECT_EQ(nullptr, monitor);
}

}  // namespace
}  // namespace quillon::test
