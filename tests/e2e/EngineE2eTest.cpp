// Quillon.exe acting on a real child process, driven like a user: the child is found with the
// search box, its action menu opened with the context-menu key, the item chosen with the arrow
// keys, the warning answered with a click on "Ja". The effect is read from the child itself.

#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <iostream>

#include "E2eSupport.h"
#include "Screenshot.h"

namespace quillon::e2e {
namespace {

constexpr const wchar_t* kChildName = L"quillon_test_child";
constexpr SIZE_T kMiB = 1024 * 1024;

class EngineE2e : public ::testing::Test {
protected:
    // Lists, profile and working mode start from scratch, and nothing is left for the next test.
    void SetUp() override { FreshUserData(); }
    void TearDown() override { FreshUserData(); }
};

// Selects the child in the grid and chooses `item` from its action menu (opened with the
// context-menu key or a right click on the row), answering the warning with "Ja" when the item
// asks one.
::testing::AssertionResult ChooseForChild(const RunningQuillon& q, const std::string& item, bool warning,
                                          MenuBy by = MenuBy::ContextKey) {
    if (!SearchProcess(q, kChildName)) return ::testing::AssertionFailure() << "the search found no row";
    if (!OpenActionMenu(q, by)) return ::testing::AssertionFailure() << "no action menu";
    if (!ChooseActionMenuItem(q, item)) return ::testing::AssertionFailure() << item << " not highlighted";
    if (warning && !AnswerDialogYes(q)) return ::testing::AssertionFailure() << "no dialog to answer";
    LeaveProcessGrid(q);
    return ::testing::AssertionSuccess();
}

// Waits until the program's grid shows the child with (or without) a status icon; between the
// looks the pointer stays off the grid for a monitor interval, so the process table is refreshed.
bool WaitForChildStatusIcon(const RunningQuillon& q, bool icon, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < end) {
        if (SearchProcess(q, kChildName) && SelectedRowHasStatusIcon(q) == icon) return true;
        LeaveProcessGrid(q);
        Sleep(3000);
    }
    return false;
}

// Whether this system gives the pages of an emptied working set back (Windows does; Wine
// accepts the call and keeps them resident).
bool PlatformTrimsWorkingSets() {
    TestChild probe(L"--alloc 32");
    const SIZE_T before = probe.WorkingSet();
    if (!EmptyWorkingSet(probe.Handle())) return false;
    return WaitFor([&] { return probe.WorkingSet() < before / 2; }, 3000);
}

TEST_F(EngineE2e, ProtectedChildRunsAboveNormalUntilQuillonCloses) {
    TestChild child;
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    {
        RunningQuillon q;
        ASSERT_NE(q.window, nullptr);
        ASSERT_TRUE(ShowProcessGrid(q));
        ClickWorkingMode(q, 1);  // Profi
        ASSERT_TRUE(ChooseForChild(q, "miBoostAndProtect", true));
        EXPECT_TRUE(WaitFor([&] { return child.PriorityClass() == ABOVE_NORMAL_PRIORITY_CLASS; }, 30000))
            << std::hex << child.PriorityClass();
        EXPECT_TRUE(SaveWindowShot(q.window, L"engine_protected_child"));
        ASSERT_TRUE(q.Close());
    }
    EXPECT_EQ(child.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS)) << "given back at close";
}

TEST_F(EngineE2e, SuppressedChildRunsBelowNormalInExpertModeOnly) {
    TestChild child;
    ASSERT_TRUE(child.Started());
    {
        RunningQuillon q;
        ASSERT_NE(q.window, nullptr);
        ASSERT_TRUE(ShowProcessGrid(q));
        ClickWorkingMode(q, 2);  // Experte
        ASSERT_TRUE(ChooseForChild(q, "miSupress", true, MenuBy::RightClick));
        EXPECT_TRUE(WaitFor([&] { return child.PriorityClass() == BELOW_NORMAL_PRIORITY_CLASS; }, 30000))
            << std::hex << child.PriorityClass();
        // Profi does not apply the suppress list: the child gets its own priority back.
        ClickWorkingMode(q, 1);
        EXPECT_TRUE(WaitFor([&] { return child.PriorityClass() == NORMAL_PRIORITY_CLASS; }, 30000))
            << std::hex << child.PriorityClass();
        ASSERT_TRUE(q.Close());
    }
}

TEST_F(EngineE2e, ShrinkNowFromTheMenuReachesTheChild) {
    const bool trims = PlatformTrimsWorkingSets();
    TestChild child(L"--alloc 64");  // allocated and touched: 64 MiB in its working set
    ASSERT_TRUE(child.Started());
    const SIZE_T loaded = child.WorkingSet();
    ASSERT_GE(loaded, 64 * kMiB);
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    ASSERT_TRUE(ShowProcessGrid(q));  // working mode Basis offers the shrink
    ASSERT_TRUE(ChooseForChild(q, "miShrink", false));
    if (trims) {
        EXPECT_TRUE(WaitFor([&] { return child.WorkingSet() < loaded / 2; }, 15000)) << child.WorkingSet();
    } else {
        // Wine keeps emptied pages resident. The child gives its memory back itself, right after
        // the shrink; the program measured the child when it shrank it, so the gain it reports
        // a few seconds later is the child's own.
        std::cout << "[   NOTE   ] this system does not trim working sets; the gain shown is checked instead\n";
        ASSERT_TRUE(child.Send("free"));
    }
    EXPECT_TRUE(WaitFor([&] { return OptimizationResultShowsGain(q); }, 30000));
    EXPECT_TRUE(SaveWindowShot(q.window, L"engine_shrink_result"));
}

TEST_F(EngineE2e, SuspendAndWakeFromTheMenuAndALeftSuspensionEndsAtClose) {
    TestChild child;
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.Send("ping 0"));
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    ASSERT_TRUE(ShowProcessGrid(q));
    ClickWorkingMode(q, 2);  // Experte: suspend is offered

    ASSERT_TRUE(ChooseForChild(q, "miSuspend", true));
    EXPECT_TRUE(WaitFor([&] { return child.SuspendCount() > 0; }, 10000));
    EXPECT_FALSE(child.Send("ping 1", 2000)) << "a sleeping child does not answer";

    // Once the program has seen it sleeping, the same item wakes it.
    ASSERT_TRUE(WaitForChildStatusIcon(q, true, 30000));
    EXPECT_TRUE(SaveWindowShot(q.window, L"engine_sleeping_child"));
    ASSERT_TRUE(ChooseForChild(q, "miSuspend", true));
    EXPECT_TRUE(WaitFor([&] { return child.SuspendCount() == 0; }, 10000));
    EXPECT_TRUE(child.Send("ping 2"));

    // Put to sleep again and left so: closing the program wakes it.
    ASSERT_TRUE(WaitForChildStatusIcon(q, false, 30000));
    ASSERT_TRUE(ChooseForChild(q, "miSuspend", true));
    EXPECT_TRUE(WaitFor([&] { return child.SuspendCount() > 0; }, 10000));
    ASSERT_TRUE(q.Close());
    EXPECT_EQ(child.SuspendCount(), 0u);
    EXPECT_TRUE(child.Send("ping 3"));
}

}  // namespace
}  // namespace quillon::e2e
