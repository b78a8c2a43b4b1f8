#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "virus/UiQueue.h"

namespace quillon::virus {
namespace {

TEST(UiQueue, RunsInPostOrderAndWakesOnlyWhenItWasEmpty) {
    int wakes = 0;
    TUiQueue q([&wakes] { ++wakes; });
    std::vector<int> ran;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(q.Post([&ran, i] { ran.push_back(i); }));
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(ran.empty());  // nothing runs on the posting side
    // A step posted by a running step waits for the next round (and wakes the host again).
    EXPECT_TRUE(q.Post([&] { q.Post([&ran] { ran.push_back(9); }); }));
    EXPECT_EQ(q.RunPending(), 4);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(q.RunPending(), 1);
    EXPECT_EQ(ran.back(), 9);
}

TEST(UiQueue, ClosedQueueDropsPendingAndLaterSteps) {
    TUiQueue q({});
    bool ran = false;
    auto alive = std::make_shared<int>(1);
    q.Post([&ran, alive] { ran = true; });
    q.Close();
    EXPECT_EQ(alive.use_count(), 1);  // the dropped step let go of what it held
    EXPECT_FALSE(q.Post([&ran] { ran = true; }));
    EXPECT_EQ(q.RunPending(), 0);
    EXPECT_FALSE(ran);
}

TEST(UiQueue, StepThatClosesTheQueueStopsTheRest) {
    TUiQueue q({});
    int ran = 0;
    q.Post([&] { ++ran; q.Close(); });
    q.Post([&] { ++ran; });
    q.RunPending();
    EXPECT_EQ(ran, 1);
}

TEST(UiQueue, PostsFromManyThreadsAllArriveInEachThreadsOrder) {
    std::atomic<int> wakes{0};
    TUiQueue q([&wakes] { ++wakes; });
    constexpr int kThreads = 4, kSteps = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kSteps; ++i) q.Post([&seen, t, i] { seen[t].push_back(i); });
        });
    int total = 0;
    while (total < kThreads * kSteps) total += q.RunPending();  // the UI thread keeps draining
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kSteps));
        for (int i = 0; i < kSteps; ++i) EXPECT_EQ(seen[t][i], i);
    }
    EXPECT_GE(wakes.load(), 1);
}

}  // namespace
}  // namespace quillon::virus
