// The real process operations on a child process, and their quiet failures.

#include <gtest/gtest.h>

#include "MonitorTestSupport.h"
#include "win32/platform/Win32ProcessOps.h"

namespace quillon::test {
namespace {

using win32::Win32ProcessOps;

TEST(Win32ProcessOps, OpenQueryTrimSuspendOnAChild) {
    Win32ProcessOps ops;
    ChildProcess child(L"--alloc 32");
    ASSERT_TRUE(child.Started());
    for (const std::uint32_t mask : {access::ProcessAllAccess, access::ShrinkProcess, access::QueryWorkingSet}) {
        const ProcessHandle h = ops.OpenProcess(mask, child.Pid());
        EXPECT_NE(0u, h) << mask;
        ops.CloseHandle(h);
    }
    const ProcessHandle h = ops.OpenProcess(access::ProcessAllAccess, child.Pid());
    ASSERT_NE(0u, h);
    const std::uint64_t before = ops.GetWorkingSetSize(h);
    EXPECT_GE(before, 32ull * 1024 * 1024);
    // Wine accepts the trim but keeps the pages resident (Windows shrinks the working set), so
    // only the call itself is checked here.
    EXPECT_TRUE(ops.EmptyWorkingSet(h));

    EXPECT_EQ(0, ops.SuspendProcess(h));
    EXPECT_FALSE(child.Send("ping", 300));  // a suspended child does not answer
    EXPECT_EQ(0, ops.ResumeProcess(h));
    EXPECT_TRUE(child.Send("ping"));        // the earlier ping is answered first; this one too

    ASSERT_TRUE(ops.SetPriorityClass(h, priority_class::BelowNormal));
    EXPECT_EQ(priority_class::BelowNormal, ops.GetPriorityClass(h));
    ops.CloseHandle(h);
}

TEST(Win32ProcessOps, FailuresAreQuiet) {
    Win32ProcessOps ops;
    EXPECT_EQ(0u, ops.OpenProcess(access::ProcessAllAccess, 0xFFFFFFF0u));  // no such process
    EXPECT_EQ(0u, ops.GetPriorityClass(0));
    EXPECT_FALSE(ops.SetPriorityClass(0, priority_class::Normal));
    EXPECT_EQ(0u, ops.GetWorkingSetSize(0));
    EXPECT_FALSE(ops.EmptyWorkingSet(0));
    EXPECT_NE(0, ops.SuspendProcess(0));
    EXPECT_NE(0, ops.ResumeProcess(0));
    ops.CloseHandle(0);

    // A handle without the rights an operation needs.
    ChildProcess child;
    ASSERT_TRUE(child.Started());
    const ProcessHandle limited = ops.OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, child.Pid());
    ASSERT_NE(0u, limited);
    EXPECT_FALSE(ops.SetPriorityClass(limited, priority_class::High));
    EXPECT_NE(0, ops.SuspendProcess(limited));
    ops.CloseHandle(limited);
    EXPECT_TRUE(child.Send("ping"));  // still running, not suspended
}

}  // namespace
}  // namespace quillon::test
