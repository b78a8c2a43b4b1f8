// A pass that fails in the middle (a process operation throws) must not leave the engine busy:
// otherwise every later refresh, priority pass and optimisation would skip its work for good.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "fakes/WindowHarness.h"

namespace quillon {
namespace {

using test::WindowHarness;

struct FailingPass {
    const char* name;
    std::function<void(WindowHarness&)> run;
    // The flag the pass holds while it runs.
    std::function<bool(const WindowHarness&)> busy;
};

TEST(BusyFlags, ReleasedWhenAPassThrows) {
    const FailingPass passes[] = {
        {"table refresh", [](WindowHarness& h) { h.w.RefreshProcList(h.monitor); },
         [](const WindowHarness& h) { return h.w.flags.FRefreshingInProgess; }},
        {"priority pass", [](WindowHarness& h) { (void)h.w.ApplyPriorities(); },
         [](const WindowHarness& h) { return h.w.flags.FOptimizationBusy; }},
    };
    for (const FailingPass& p : passes) {
        SCOPED_TRACE(p.name);
        WindowHarness h;
        h.SetMode(1);
        h.AddProcess(100, "C:\\apps\\ok.exe");
        h.AddProcess(200, "C:\\apps\\bad.exe");
        h.List(TListKind::ProtectAndBoost, "C:\\apps\\bad.exe");
        h.Refresh();
        h.ops.throwing.insert(200);
        EXPECT_THROW(p.run(h), std::runtime_error);
        EXPECT_FALSE(p.busy(h));
        EXPECT_FALSE(h.w.engine.FProcessCriticalSection.IsHeld()) << "the table lock was left held";
        // Once the process behaves again the same pass works.
        h.ops.throwing.clear();
        EXPECT_NO_THROW(p.run(h));
        EXPECT_FALSE(p.busy(h));
    }
}

TEST(BusyFlags, ShrinkThatThrowsStillEndsThroughTheAfterOptimizationTimer) {
    WindowHarness h;
    h.AddProcess(200, "C:\\apps\\bad.exe", 5000);
    h.Refresh();
    h.w.pmGridProcesses.Tag = 200;
    h.ops.throwing.insert(200);
    EXPECT_THROW(h.w.miShrinkClick(), std::runtime_error);
    EXPECT_TRUE(h.w.tmrAfterOptimization.Enabled());
    h.w.tmrAfterOptimizationTimer();
    EXPECT_FALSE(h.w.flags.FOptimizationBusy);
    EXPECT_TRUE(h.w.flags.FOptimizeTimerFired);
}

}  // namespace
}  // namespace quillon
