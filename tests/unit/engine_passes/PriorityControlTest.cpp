/*
 * Checks which priority class a process receives from its list and the working mode, and how such
 * changes are taken back. A test adds processes with a starting class, fills the lists, sets the
 * mode and calls Refresh before ApplyPriorities, because the pass works on the rows of the table;
 * ClassOf then reads what the fake process ended up with. A row keeps the original code beside the
 * one last set, and leaving a mode, retrying a refused change and RestorePriorities depend on that
 * pair. The suspend command works on the same rows under the same lock, and RestorePriorities also
 * wakes what it suspended.
 */
#include <gtest/gtest.h>

#include "engine/PriorityControl.h"
#include "fakes/WindowHarness.h"

namespace quillon {
namespace {

using namespace test;

constexpr const char* kApp = "C:\\Apps\\app.exe";

class PriorityControlTest : public ::testing::Test, protected WindowHarness {};

// Boosting only raises and suppressing only lowers, so a process already beyond the target keeps
// its class. SuperBoost and Suppress take effect in wmExperte alone, ProtectAndBoost in wmProfi
// too. Only-protect switches suppression off but not boosting.
TEST_F(PriorityControlTest, TargetsPerListAndWorkingMode) {
    struct Case {
        TListKind list;
        int mode;
        std::uint32_t start;
        std::uint32_t expected;
        // The default lets the rows that don't concern only-protect leave the field out.
        bool onlyProtect = false;
    } cases[] = {
        {TListKind::ProtectAndBoost, wmProfi, kNormal, kAboveNormal},
        {TListKind::ProtectAndBoost, wmExperte, kNormal, kAboveNormal},
        {TListKind::ProtectAndBoost, wmBasis, kNormal, kNormal},
        {TListKind::ProtectAndBoost, wmExperte, kHigh, kHigh},  // already above the target: kept
        {TListKind::SuperBoost, wmExperte, kNormal, kHigh},
        {TListKind::SuperBoost, wmProfi, kNormal, kNormal},
        {TListKind::Suppress, wmExperte, kNormal, kBelowNormal},
        {TListKind::Suppress, wmExperte, kIdle, kIdle},  // already below the target: kept
        {TListKind::Suppress, wmProfi, kNormal, kNormal},
        {TListKind::Suppress, wmExperte, kNormal, kNormal, /*onlyProtect*/ true},
        {TListKind::ProtectAndBoost, wmExperte, kNormal, kAboveNormal, /*onlyProtect*/ true},
        {TListKind::Ignore, wmExperte, kNormal, kNormal},
    };
    for (const auto& c : cases) {
        WindowHarness h;
        h.AddProcess(100, kApp, 1000, c.start);
        h.List(c.list, kApp);
        h.SetMode(c.mode);
        h.w.cbOnlyBoostAndProtect.Checked = c.onlyProtect;
        h.Refresh();
        EXPECT_TRUE(h.w.ApplyPriorities());
        EXPECT_EQ(h.ClassOf(100), c.expected) << "list " << int(c.list) << " mode " << c.mode;
    }
}

TEST_F(PriorityControlTest, IgnoreWinsOverEveryOtherList) {
    AddProcess(100, kApp);
    // The same application goes on all four lists, so the outcome depends purely on the order in
    // which the pass looks at them.
    for (TListKind k : {TListKind::Ignore, TListKind::ProtectAndBoost, TListKind::SuperBoost, TListKind::Suppress})
        List(k, kApp);
    SetMode(wmExperte);
    Refresh();
    ASSERT_TRUE(w.ApplyPriorities());
    EXPECT_EQ(ClassOf(100), kNormal);
    // Without ignore, protect and boost comes before super-boost.
    w.lists.RemoveFromListGrid(w.lists.gridIgnore, kApp);
    // The entry was taken out of the grid directly, so the strings have to be rebuilt before the
    // next pass.
    w.lists.ConstructAllStrings();
    ASSERT_TRUE(w.ApplyPriorities());
    EXPECT_EQ(ClassOf(100), kAboveNormal);
}

TEST_F(PriorityControlTest, ModeSwitchToBasisReturnsToOriginalPriority) {
    AddProcess(100, kApp, 1000, kNormal);
    // On no list and idle from the start. It shows that returning to the original means each row's
    // own code and not a general reset to normal.
    AddProcess(101, "C:\\Apps\\other.exe", 1000, kIdle);
    List(TListKind::Suppress, kApp);
    SetMode(wmExperte);
    Refresh();
    ASSERT_TRUE(w.ApplyPriorities());
    ASSERT_EQ(ClassOf(100), kBelowNormal);
    // The row stores the small priority code, whereas ClassOf returns the system's class value;
    // the two must not be compared with each other.
    EXPECT_EQ(Row(100).byNewPriority, kPriorityBelowNormal);

    SetMode(wmBasis);
    ASSERT_TRUE(w.ApplyPriorities());
    EXPECT_EQ(ClassOf(100), kNormal);
    EXPECT_EQ(ClassOf(101), kIdle);
}

TEST_F(PriorityControlTest, OriginalCodeZeroIsNeverRestored) {
    AddProcess(100, kApp, 1000, /*unreadable*/ 0);
    Refresh();
    // Class 0 becomes kPriorityUnknown. There is nothing to go back to, so neither the pass nor
    // the restore may touch the process, even once its class can be read.
    ASSERT_EQ(Row(100).byOriginalPriority, kPriorityUnknown);
    ops.processes[100].priorityClass = kHigh;  // now readable, and changed
    Refresh();
    ASSERT_TRUE(w.ApplyPriorities());
    EXPECT_EQ(ClassOf(100), kHigh);
    w.RestorePriorities();
    EXPECT_EQ(ClassOf(100), kHigh);
}

TEST_F(PriorityControlTest, RefusedChangeKeepsTheCodeAndIsRetried) {
    AddProcess(100, kApp);
    List(TListKind::ProtectAndBoost, kApp);
    SetMode(wmProfi);
    Refresh();
    ops.deniedPriorityChange.insert(100);
    ASSERT_TRUE(w.ApplyPriorities());
    // The row keeps the old code after a refusal. Had it taken over kAboveNormal, the row would
    // claim a change that never happened and the next pass would have no difference to act on.
    EXPECT_EQ(Row(100).byNewPriority, kPriorityNormal);
    ops.deniedPriorityChange.clear();
    ASSERT_TRUE(w.ApplyPriorities());
    EXPECT_EQ(ClassOf(100), kAboveNormal);
}

TEST_F(PriorityControlTest, ReplacingTheSuperBoostApplication) {
    AddProcess(100, "C:\\Apps\\first.exe");
    AddProcess(200, "C:\\Apps\\second.exe");
    SetMode(wmExperte);
    List(TListKind::SuperBoost, "C:\\Apps\\first.exe");
    Refresh();
    ASSERT_TRUE(w.ApplyPriorities());
    ASSERT_EQ(ClassOf(100), kHigh);

    dialogs.reactions.push_back(Click(ui::tdbYes));  // the warning; second.exe is on no list: no move question
    w.pmGridProcesses.Tag = 200;
    // There is one super-boost application at a time: entering second.exe displaces first.exe. The
    // next pass finds first.exe on no list and gives it back its original class.
    w.miSuperBoostClick();
    ASSERT_TRUE(w.ApplyPriorities());
    EXPECT_EQ(ClassOf(100), kNormal);
    EXPECT_EQ(ClassOf(200), kHigh);
}

TEST_F(PriorityControlTest, PassIsSkippedWhileTheEngineIsBusy) {
    AddProcess(100, kApp);
    List(TListKind::ProtectAndBoost, kApp);
    SetMode(wmProfi);
    Refresh();
    // Four separate reasons to skip a pass. Each is applied alone, and the process must still be
    // at normal afterwards.
    const std::function<void()> blockers[] = {
        [&] { w.flags.FApplicationCloses = true; },
        [&] { w.flags.FRefreshingInProgess = true; },
        [&] { w.flags.FOptimizationBusy = true; },
        [&] { (void)w.engine.FProcessCriticalSection.TryEnter(); },
    };
    for (const auto& block : blockers) {
        block();
        EXPECT_FALSE(w.ApplyPriorities());
        EXPECT_EQ(ClassOf(100), kNormal);
        // Clears whichever flag was set. The whole structure is replaced, so the state that
        // Refresh had left is set again by hand on the next line.
        w.flags = TWindowFlags{};
        w.flags.FProcessListNeedsFirstRefresh = false;
        w.engine.FProcessCriticalSection.Leave();
    }
    EXPECT_TRUE(w.ApplyPriorities());
    // The pass sets the busy flag for its own duration and has to take it back, or it would block
    // the following one.
    EXPECT_FALSE(w.OptimizationBusy());
}

// The pass succeeds both times, but before the first refresh there is nothing to optimise, so the
// button must stay off.
TEST_F(PriorityControlTest, PassEnablesTheOptimiseButtonOnlyAfterTheFirstRefresh) {
    w.flags.FProcessListNeedsFirstRefresh = true;
    ASSERT_TRUE(w.ApplyPriorities());
    EXPECT_FALSE(w.amtOptimize.Enabled);
    w.flags.FProcessListNeedsFirstRefresh = false;
    ASSERT_TRUE(w.ApplyPriorities());
    EXPECT_TRUE(w.amtOptimize.Enabled);
}

TEST_F(PriorityControlTest, SuspendQuestionShowsTheProcessNameAsText) {
    // The parentheses belong to the file name and must reach the question unchanged, not be taken
    // for formatting.
    AddProcess(200, "C:\\Apps\\Spiel(fe)(FS).exe");
    Refresh();
    dialogs.reactions.push_back(Click(ui::tdbNo));
    w.pmGridProcesses.Tag = 200;
    w.miSuspendClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].text.find("Spiel(fe)(FS).exe"), std::string::npos) << dialogs.shown[0].text;
    EXPECT_FALSE(ops.processes[200].suspended);
}

TEST_F(PriorityControlTest, RestoreReturnsPrioritiesWakesProcessesAndKeepsAutoOptimize) {
    AddProcess(100, kApp, 2000);  // larger: first in the table
    AddProcess(200, "C:\\Apps\\sleepy.exe");
    List(TListKind::ProtectAndBoost, kApp);
    SetMode(wmExperte);
    Refresh();
    ASSERT_TRUE(w.ApplyPriorities());
    dialogs.reactions.push_back(Click(ui::tdbYes));
    w.pmGridProcesses.Tag = 200;
    w.miSuspendClick();
    ASSERT_TRUE(ops.processes[200].suspended);

    w.cbAutoOptimizeRegistered.Checked = true;
    w.cbAutoOptimizeRegisteredClick();
    // A counter in mid-course, to show that the restore starts it again at 0 while automatic
    // optimisation stays on.
    w.scheduler.FOptimizationTimerCounter = 7;
    // Forgets the opens made so far, and the next line remembers the closed count, so that the
    // figures below belong to the restore alone.
    recorder.opens.clear();
    const std::size_t closed = ops.closed.size();
    w.RestorePriorities();
    EXPECT_EQ(ClassOf(100), kNormal);
    EXPECT_FALSE(ops.processes[200].suspended);
    EXPECT_TRUE(Row(200).bIDidSuspendTheProcess);  // rows are left as they are
    // Own handles by process id with all access, each closed again.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {{0x1FFFFF, 100}, {0x1FFFFF, 200}};
    // The order is that of the table, where process 100 comes first because of its larger working
    // set.
    EXPECT_EQ(recorder.opens, expected);
    EXPECT_EQ(ops.closed.size() - closed, 2u);
    EXPECT_TRUE(w.tmrDoOptimize.Enabled());
    EXPECT_EQ(w.scheduler.FOptimizationTimerCounter, 0);

    // The counterpart: a restore must not turn the timer on when automatic optimisation is off.
    w.EnableAutoOptimize(false);
    w.RestorePriorities();
    EXPECT_FALSE(w.tmrDoOptimize.Enabled());
}

TEST_F(PriorityControlTest, SuspendQuestionNamesTheActionAndWarnsAboutForeignSuspension) {
    TProcessRecord& rec = AddProcess(100, "C:\\Apps\\<evil>.exe");
    // IsSuspended is set while bIDidSuspendTheProcess is not. That combination adds the WICHTIG
    // note and makes the question offer waking.
    rec.IsSuspended = true;  // suspended by another program
    Refresh();
    w.pmGridProcesses.Tag = 100;
    dialogs.reactions.push_back(Click(ui::tdbNo));
    w.miSuspendClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].header, "Quillon - Warnung");
    EXPECT_EQ(dialogs.shown[0].text,
              "Schlafen lassen/Aufwecken ist ein sehr <b>schwerer Eingriff</b> in das System und kann die "
              "<b>Stabilität</b> erheblich beeinflussen. Sie sollten genau wissen, was Sie machen!<br><br>"
              "Möchten Sie die Anwendung <b>&lt;evil&gt;.exe</b> <u>aufwecken</u><br><b>WICHTIG:</b> Die "
              "Anwendung wurde <b>nicht von Quillon</b> in der aktuellen Sitzung <b>angehalten</b>!");

    // Woken by us, then suspended by us: the next question has no note.
    dialogs.reactions.push_back(Click(ui::tdbYes));
    w.miSuspendClick();
    EXPECT_FALSE(Row(100).bIDidSuspendTheProcess);
    // The fake monitor does not follow what the command did to the process, so the test updates
    // its record by hand and refreshes before asking again.
    monitor.records[0].IsSuspended = false;
    Refresh();
    dialogs.reactions.push_back(Click(ui::tdbYes));
    w.miSuspendClick();
    EXPECT_NE(dialogs.shown.back().text.find("<u>schlafen lassen</u><br>"), std::string::npos);
    EXPECT_TRUE(Row(100).bIDidSuspendTheProcess);
    monitor.records[0].IsSuspended = true;
    Refresh();
    dialogs.reactions.push_back(Click(ui::tdbNo));
    w.miSuspendClick();
    // The process is suspended again, but this time the row says that it was done here, so the
    // note must be missing.
    EXPECT_EQ(dialogs.shown.back().text.find("WICHTIG"), std::string::npos);
}

TEST_F(PriorityControlTest, SuspendCommandDoesNothingWithoutRowOrLock) {
    AddProcess(100, kApp);
    Refresh();
    w.pmGridProcesses.Tag = 999;
    w.miSuspendClick();
    w.pmGridProcesses.Tag = 100;
    // The row exists now, so the held lock is the sole reason left for the command to give up. It
    // must do so before showing a question.
    ASSERT_TRUE(w.engine.FProcessCriticalSection.TryEnter());
    w.miSuspendClick();
    w.engine.FProcessCriticalSection.Leave();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(ops.processes[100].suspended);
}

TEST(PriorityName, NamesOfTheCodes) {
    const char* names[] = {"", "Leerlauf", "Unter Normal", "Normal", "Über Normal", "Hohe Priorität", "Echtzeit", ""};
    // Runs from 0 to 7 to include the codes just outside the named range 1 to 6; both give an
    // empty text.
    for (int code = 0; code <= 7; ++code) EXPECT_EQ(PriorityName(code), names[code]);
}

}  // namespace
}  // namespace quillon
