// The process-list monitor against real child processes.

#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>

#include "MonitorTestSupport.h"
#include "win32/engine/ProcListMonitor.h"
#include "win32/engine/ProcessGatherer.h"
#include "win32/engine/ProcessFacts.h"
#include "win32/platform/Win32ProcessOps.h"
#include "win32/util/WinString.h"

namespace quillon::test {
namespace {

using win32::TProcListMonitor;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

class ProcListMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        monitor.SetOnInterval([this] { ++deliveries; });
        monitor.Resume();
    }
    // Waits until a snapshot taken wholly after this call has been delivered.
    void Fresh() {
        const int target = deliveries + 2;
        ASSERT_TRUE(PumpUntil([&] { return deliveries >= target; }, 10000));
    }
    TProcessRecord Record(DWORD pid) {
        TProcessRecord r;
        monitor.GetRecordByPID(pid, r);
        return r;
    }

    TProcListMonitor monitor{100};
    int deliveries = 0;
    win32::Win32ProcessOps ops;
};

TEST_F(ProcListMonitorTest, RecordOfAChildHasItsIdPathAndCommandLine) {
    ChildProcess child(L"--marker-7f3a");
    ASSERT_TRUE(child.Started());
    Fresh();
    const TProcessRecord r = Record(child.Pid());
    ASSERT_EQ(child.Pid(), r.PID);
    EXPECT_EQ("quillon_test_child.exe", Lower(r.Name));
    EXPECT_EQ(Lower(win32::ToUtf8(ChildPath())), Lower(r.ImageName));
    EXPECT_NE(std::string::npos, r.CommandLine.find("--marker-7f3a")) << r.CommandLine;
    ASSERT_TRUE(r.Handle);
    EXPECT_EQ(child.Pid(), GetProcessId(reinterpret_cast<HANDLE>(r.Handle.get())));
    EXPECT_FALSE(r.System);
    EXPECT_FALSE(r.IsSuspended);
    EXPECT_TRUE(r.VersionInfo.Description.empty());  // the child has no version resource
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(win32::SvchostIconIndex(), r._ImageIndex);  // nor an icon
    if (SUCCEEDED(com)) CoUninitialize();

    // Static facts are gathered once: later snapshots share the same handle.
    Fresh();
    const TProcessRecord again = Record(child.Pid());
    EXPECT_EQ(r.Handle.get(), again.Handle.get());
    EXPECT_EQ(r.CommandLine, again.CommandLine);
}

TEST_F(ProcListMonitorTest, UnknownIdAndIndexOutOfRangeGiveEmptyRecords) {
    Fresh();
    ASSERT_GT(monitor.RecordCount(), 0);
    for (const int index : {-1, monitor.RecordCount()}) {
        TProcessRecord r;
        r.PID = 99;
        monitor.GetRecord(index, r);
        EXPECT_EQ(0u, r.PID);
        EXPECT_FALSE(r.Handle);
        EXPECT_TRUE(r.Name.empty());
    }
    const TProcessRecord r = Record(0xFFFFFFF0u);
    EXPECT_EQ(0u, r.PID);
    EXPECT_FALSE(r.Handle);
    EXPECT_TRUE(r.ImageName.empty());
}

TEST_F(ProcListMonitorTest, WorkingSetGrowsWithAnAllocation) {
    ChildProcess child;
    ASSERT_TRUE(child.Started());
    Fresh();
    const std::uint64_t before = Record(child.Pid()).VMCounters.WorkingSetSize;
    EXPECT_GT(before, 0u);
    ASSERT_TRUE(child.Send("alloc 64"));
    Fresh();
    const std::uint64_t after = Record(child.Pid()).VMCounters.WorkingSetSize;
    EXPECT_GE(after, before + 60ull * 1024 * 1024);
}

TEST_F(ProcListMonitorTest, BusyChildShowsACpuShareWellAboveAnIdleOne) {
    monitor.SetInterval(400);  // longer intervals: coarse CPU times still give a clear share
    ChildProcess busy(L"--busy");
    ChildProcess idle;
    ASSERT_TRUE(busy.Started() && idle.Started());
    double busyShare = 0.0, idleShare = 100.0;
    for (int i = 0; i < 4; ++i) {  // the best of a few intervals, on a shared machine
        Fresh();
        busyShare = std::max(busyShare, Record(busy.Pid()).Performance.CPUUsage);
        idleShare = std::min(idleShare, Record(idle.Pid()).Performance.CPUUsage);
    }
    // The share is of all processors together: one spinning thread fills one of them.
    const double oneProcessor = 100.0 / static_cast<double>(std::max<DWORD>(1, GetActiveProcessorCount(ALL_PROCESSOR_GROUPS)));
    EXPECT_GT(busyShare, oneProcessor / 2);
    EXPECT_LE(busyShare, 100.0);
    EXPECT_LT(idleShare, std::min(2.0, oneProcessor / 4));
}

TEST_F(ProcListMonitorTest, IsSuspendedFollowsSuspendAndResume) {
    ChildProcess child;
    ASSERT_TRUE(child.Started());
    Fresh();
    const TProcessRecord r = Record(child.Pid());
    ASSERT_TRUE(r.Handle);
    EXPECT_FALSE(r.IsSuspended);
    ASSERT_EQ(0, ops.SuspendProcess(r.Handle.get()));
    Fresh();
    EXPECT_TRUE(Record(child.Pid()).IsSuspended);
    ASSERT_EQ(0, ops.ResumeProcess(r.Handle.get()));
    Fresh();
    EXPECT_FALSE(Record(child.Pid()).IsSuspended);
}

TEST_F(ProcListMonitorTest, ExitedProcessVanishesAndItsHandleClosesWithTheLastCopy) {
    ChildProcess child;
    ASSERT_TRUE(child.Started());
    Fresh();
    TProcessRecord kept = Record(child.Pid());
    ASSERT_TRUE(kept.Handle);
    const HANDLE raw = reinterpret_cast<HANDLE>(kept.Handle.get());
    const DWORD pid = child.Pid();

    ASSERT_TRUE(child.Send("exit"));
    ASSERT_TRUE(child.WaitExit(5000));
    Fresh();
    EXPECT_EQ(0u, Record(pid).PID);
    for (int i = 0; i < monitor.RecordCount(); ++i) {
        TProcessRecord r;
        monitor.GetRecord(i, r);
        EXPECT_NE(pid, r.PID);
    }
    // The copy still held (a row of the table) keeps the handle valid ...
    EXPECT_EQ(1, kept.Handle.use_count());
    EXPECT_EQ(pid, GetProcessId(raw));
    // ... and dropping it closes the handle.
    const long live = win32::TProcessGatherer::LiveProcessHandles();
    kept = TProcessRecord{};
    EXPECT_EQ(live - 1, win32::TProcessGatherer::LiveProcessHandles());
    EXPECT_NE(pid, GetProcessId(raw));
}

TEST_F(ProcListMonitorTest, HandlesOfEveryExitedChildAreClosed) {
    Fresh();
    const long baseline = win32::TProcessGatherer::LiveProcessHandles();
    {
        ChildProcess a, b, c;
        ASSERT_TRUE(a.Started() && b.Started() && c.Started());
        Fresh();
        // At least the three children (Wine adds a console host process per child).
        EXPECT_GE(win32::TProcessGatherer::LiveProcessHandles(), baseline + 3);
    }  // killed
    // Wine's console hosts of the children end a little later on a loaded machine; other
    // processes of the prefix may come and go, so the count must get back to at most the
    // baseline (three leaked handles would keep it above).
    const ULONGLONG end = GetTickCount64() + 10000;
    do {
        Fresh();
    } while (win32::TProcessGatherer::LiveProcessHandles() > baseline && GetTickCount64() < end);
    EXPECT_LE(win32::TProcessGatherer::LiveProcessHandles(), baseline);
}

TEST_F(ProcListMonitorTest, PriorityClassesRoundTripThroughTheMonitorsHandle) {
    ChildProcess child;
    ASSERT_TRUE(child.Started());
    Fresh();
    const TProcessRecord r = Record(child.Pid());
    ASSERT_TRUE(r.Handle);
    for (const std::uint32_t cls : {priority_class::Idle, priority_class::BelowNormal, priority_class::Normal,
                                    priority_class::AboveNormal, priority_class::High, priority_class::Realtime}) {
        SCOPED_TRACE(cls);
        ASSERT_TRUE(ops.SetPriorityClass(r.Handle.get(), cls));
        const std::uint32_t got = ops.GetPriorityClass(r.Handle.get());
        // Without the privilege to raise priorities Windows grants "high" for "real time".
        if (cls == priority_class::Realtime && got == priority_class::High) continue;
        EXPECT_EQ(cls, got);
        // The process list tells the same class (the engine then asks the process no more).
        Fresh();
        EXPECT_EQ(Record(child.Pid()).PriorityClass, got);
    }
}

TEST(PriorityClassOfBase, BasePrioritiesAndWinesClassCodes) {
    using win32::PriorityClassOfBase;
    const struct {
        std::int32_t base;
        bool codes;
        std::uint32_t cls;
    } cases[] = {
        {4, false, priority_class::Idle},     {6, false, priority_class::BelowNormal},
        {7, false, priority_class::Normal},   {8, false, priority_class::Normal},
        {9, false, priority_class::Normal},   {10, false, priority_class::AboveNormal},
        {13, false, priority_class::High},    {24, false, priority_class::Realtime},
        {5, false, 0},                        {15, false, 0},  // set some other way: ask the process
        {1, true, priority_class::Idle},      {2, true, priority_class::Normal},
        {3, true, priority_class::High},      {4, true, priority_class::Realtime},
        {5, true, priority_class::BelowNormal}, {6, true, priority_class::AboveNormal},
        {0, true, 0},                         {8, true, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PriorityClassOfBase(c.base, c.codes), c.cls) << c.base << " " << c.codes;
}

}  // namespace
}  // namespace quillon::test
