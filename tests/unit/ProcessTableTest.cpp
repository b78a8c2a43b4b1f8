/*
 * Drives whole refreshes of a process table against fakes and checks the rows, flags, label texts
 * and tray hint that result. Monitor records and the fake process operations are the input; a
 * refresh filters them by path and mode, merges them into rows by process id, sorts by peak memory
 * and writes the top-consumer texts. Tests change a record, mode, option or list and then call
 * Refresh before they look at the outcome. The tests without the fixture cover the try-lock, the
 * name and priority helpers and the conversion of HTML to plain text.
 */
#include <gtest/gtest.h>

#include "fakes/FakeMonitor.h"
#include "fakes/FakeProcessOps.h"
#include "mainwindow/TfmVidazoZ.h"
#include "ui/HtmlText.h"

namespace quillon {
namespace {

using test::FakeProcessListMonitor;
using test::FakeProcessOps;
using test::MakeRecord;

// The 64-bit type carries over to products such as 80 * MiB, so they match the working-set
// parameter below without a narrower step in between.
constexpr std::uint64_t MiB = 1048576;

// gtest builds a new fixture for each test, so table, lists and flags start fresh. The form is
// built from ops and locale and sees later changes to ops, so both are declared before it: members
// are created in that order and destroyed in reverse.
class RefreshTest : public ::testing::Test {
protected:
    FakeProcessOps ops;
    GermanLocale locale;
    TfmVidazoZ form{TPlatformServices{ops, locale}};
    FakeProcessListMonitor monitor;

    // A process exists in two places: the monitor record gives path and memory, the fake
    // operations give the priority class. The default class 0x20 maps to priority code 3 in the
    // mapping test further down.
    void AddProcess(std::uint32_t pid, const std::string& path, std::uint64_t ws = 10 * MiB, double cpu = 0.0,
                    std::uint32_t priorityClass = 0x20) {
        monitor.records.push_back(MakeRecord(pid, path, ws, cpu));
        // The index operator creates the entry when the id is new, so no separate insert is
        // needed.
        ops.processes[pid].priorityClass = priorityClass;
    }
    void Refresh() { form.RefreshProcList(monitor); }
    // Yields nullptr for an id without a row. The pointer leads into the table itself, so it has
    // to be fetched again after a Refresh, which may reorder or drop rows.
    const TProcessInfo* Row(std::uint32_t pid) {
        const int i = form.FindProcessIndex(pid);
        return i < 0 ? nullptr : &form.engine.FProcessInfoList[i];
    }
    // Positions 0, 1 and 2 stand for Basis, Profi and Experte. The tests call Refresh afterwards
    // to bring the rows in line with the new mode.
    void SetMode(int mode) { form.tbRookieExpoeriencedExpert.Position = mode; }
    // Adding to the grid is the first half; the match strings built from the grids are renewed as
    // well, so that the next Refresh finds the entry.
    void List(TListKind kind, const std::string& path) {
        form.lists.AddToListGrid(path, form.lists.GridOf(kind));
        form.lists.ConstructAllStrings();
    }
};

// Six records go in and one or two rows come out. Ids 0 and 4, the always-skipped path and the
// empty path drop out in each mode; 102 stays throughout, and 103 depends on the mode because it
// is marked as a system process.
TEST_F(RefreshTest, SkipsLowIdsAlwaysSkippedEmptyPathsAndSystemOutsideExperte) {
    AddProcess(0, "C:\\idle0.exe");
    AddProcess(4, "C:\\system4.exe");
    AddProcess(100, "C:\\Windows\\System32\\svchost.exe");
    AddProcess(101, "");
    AddProcess(102, "C:\\app.exe");
    AddProcess(103, "C:\\Windows\\System32\\lsass.exe");
    // back() is the record of 103 here, so this line has to follow its AddProcess directly.
    monitor.records.back().System = true;

    for (int mode : {0, 1}) {
        SetMode(mode);
        Refresh();
        EXPECT_EQ(form.engine.FProcessInfoList.Count(), 1) << "mode " << mode;
        EXPECT_NE(Row(102), nullptr);
    }
    // The records are unchanged; mode 2 alone lets the system process in, so the count rises from
    // 1 to 2.
    SetMode(2);
    Refresh();
    EXPECT_EQ(form.engine.FProcessInfoList.Count(), 2);
    EXPECT_NE(Row(103), nullptr);
}

// One application is put on four lists at once, so the mode is the sole reason for a flag to
// differ. In mode 2 all four flags are set together: the row records each membership separately
// and does not choose between the lists.
TEST_F(RefreshTest, TreatmentFlagsFollowTheWorkingMode) {
    const std::string app = "C:\\listed.exe";
    AddProcess(200, app);
    for (auto kind : {TListKind::Ignore, TListKind::Suppress, TListKind::ProtectAndBoost, TListKind::SuperBoost})
        List(kind, app);

    struct Case {
        int mode;
        bool ignore, boost, super, suppress;
    } cases[] = {
        {0, false, false, false, false},  // Basis treats nothing
        {1, true, true, false, false},    // Profi: no super-boost, no suppress
        {2, true, true, true, true},
    };
    for (const auto& c : cases) {
        SetMode(c.mode);
        Refresh();
        // Fetched after the Refresh of this round, because the previous round's pointer may no
        // longer fit the table.
        const TProcessInfo* row = Row(200);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->bIgnore, c.ignore) << c.mode;
        EXPECT_EQ(row->bBoostAndProtect, c.boost) << c.mode;
        EXPECT_EQ(row->bSuperBoost, c.super) << c.mode;
        EXPECT_EQ(row->bSuppress, c.suppress) << c.mode;
    }
}

// A new row takes the current class as both original and new priority: 0x8000 gives above normal
// twice. A class outside the mapping, such as 0x12345, gives kPriorityUnknown instead of a guess.
TEST_F(RefreshTest, NewRowsTakePrioritiesAndMarkTheScheduler) {
    AddProcess(300, "C:\\a.exe", 5 * MiB, 0.0, 0x8000);
    AddProcess(301, "C:\\b.exe", 5 * MiB, 0.0, 0x12345);  // no known class
    // Set beforehand so that the clearing done for new rows can be observed.
    form.flags.FFirstOptimizationAfterStartDone = true;
    Refresh();
    EXPECT_FALSE(form.flags.FFirstOptimizationAfterStartDone);
    EXPECT_EQ(Row(300)->byOriginalPriority, kPriorityAboveNormal);
    EXPECT_EQ(Row(300)->byNewPriority, kPriorityAboveNormal);
    EXPECT_EQ(Row(301)->byOriginalPriority, kPriorityUnknown);
    // processName holds the full path, unlike the short name that ProcessDisplayName returns.
    EXPECT_EQ(Row(300)->processName, "C:\\a.exe");

    // A known row does not mark the scheduler again; its current priority follows the process.
    form.flags.FFirstOptimizationAfterStartDone = true;
    // Class 0x40 maps to idle. The new priority follows it, while the original one has to stay, as
    // it records the state in which the row was first seen.
    ops.processes[300].priorityClass = 0x40;
    Refresh();
    EXPECT_TRUE(form.flags.FFirstOptimizationAfterStartDone);
    EXPECT_EQ(Row(300)->byOriginalPriority, kPriorityAboveNormal);
    EXPECT_EQ(Row(300)->byNewPriority, kPriorityIdle);
}

// Rows are sorted by descending peak, not by current size. The first refresh orders 80, 50 and 10
// MiB as 401, 400, 402.
TEST_F(RefreshTest, PeakWorkingSetDecidesTheOrderAndGoneProcessesVanish) {
    AddProcess(400, "C:\\a.exe", 50 * MiB);
    AddProcess(401, "C:\\b.exe", 80 * MiB);
    AddProcess(402, "C:\\c.exe", 10 * MiB);
    Refresh();
    ASSERT_EQ(form.engine.FProcessInfoList.Count(), 3);
    EXPECT_EQ(form.engine.FProcessInfoList[0].PID, 401u);

    // Index 1 is b only until the next line erases the first record, so these two lines cannot
    // change places.
    monitor.records[1].VMCounters.WorkingSetSize = 1 * MiB;  // b shrinks: keeps its peak
    monitor.records.erase(monitor.records.begin());          // a exits (a row in the middle)
    Refresh();
    ASSERT_EQ(form.engine.FProcessInfoList.Count(), 2);
    EXPECT_EQ(form.engine.FProcessInfoList[0].PID, 401u);
    EXPECT_EQ(form.engine.FProcessInfoList[1].PID, 402u);
    // i64MemBefore keeps the peak of 80 MiB, while i64MemAfter takes the latest value of 1 MiB.
    EXPECT_EQ(Row(401)->i64MemBefore, 80 * MiB);
    EXPECT_EQ(Row(401)->i64MemAfter, 1 * MiB);
    EXPECT_EQ(Row(400), nullptr);
    // The lookup by id has to forget a process that is gone, not return the position it used to
    // have.
    EXPECT_EQ(form.FindProcessIndex(400), -1);

    // A later rise of a peak and a newcomer with a larger one reorder the table.
    monitor.records[1].VMCounters.WorkingSetSize = 90 * MiB;  // c
    AddProcess(403, "C:\d.exe", 85 * MiB);
    Refresh();
    ASSERT_EQ(form.engine.FProcessInfoList.Count(), 3);
    // The peaks are now 90 for 402, 85 for 403 and 80 for 401, which keeps its old peak although
    // it uses 1 MiB.
    EXPECT_EQ(form.engine.FProcessInfoList[0].PID, 402u);
    EXPECT_EQ(form.engine.FProcessInfoList[1].PID, 403u);
    EXPECT_EQ(form.engine.FProcessInfoList[2].PID, 401u);
    // Row 401 moved from index 0 to 2, and the lookup by id has to follow the sort.
    EXPECT_EQ(form.FindProcessIndex(401), 2);
}

// Rows are matched by id alone. Name and original priority are taken once, when the row is created
// (0x4000 gives below normal), whereas the record and the new priority (0x80 gives high) are
// replaced at the next refresh.
TEST_F(RefreshTest, ReusedProcessIdKeepsNameAndOriginalPriorityOfTheFirstProcess) {
    AddProcess(500, "C:\\first.exe", 10 * MiB, 0.0, 0x4000);
    Refresh();
    monitor.records[0] = MakeRecord(500, "C:\\second.exe", 20 * MiB);
    ops.processes[500].priorityClass = 0x80;
    Refresh();
    const TProcessInfo* row = Row(500);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->processName, "C:\\first.exe");
    EXPECT_EQ(row->byOriginalPriority, kPriorityBelowNormal);
    EXPECT_EQ(row->byNewPriority, kPriorityHigh);
    EXPECT_EQ(row->ProcessRecord.ImageName, "C:\\second.exe");
}

// What a refresh learns of a path is kept per process, but a list change or an id that names
// another path now is seen at the next refresh.
TEST_F(RefreshTest, ListChangesAndAnIdWithAnotherPathAreSeenAtTheNextRefresh) {
    // Mode 2 is the one in which membership of each of the four lists shows in a row's flags.
    SetMode(2);
    AddProcess(600, "C:\\Tools\\Tool.exe");
    Refresh();
    ASSERT_NE(Row(600), nullptr);
    EXPECT_FALSE(Row(600)->bBoostAndProtect);
    // The entry differs from the process path in letter case and still has to match.
    List(TListKind::ProtectAndBoost, "C:\\tools\\tool.exe");
    Refresh();
    EXPECT_TRUE(Row(600)->bBoostAndProtect) << "the list changed";
    EXPECT_FALSE(Row(600)->bIgnore);
    List(TListKind::Ignore, "C:\\Tools\\Tool.exe");
    Refresh();
    EXPECT_TRUE(Row(600)->bIgnore);

    // The id is already known, yet the skip rule is applied to the path it has now, so the
    // existing row goes away.
    monitor.records[0] = MakeRecord(600, "C:\\Windows\\System32\\svchost.exe");
    Refresh();
    EXPECT_EQ(Row(600), nullptr) << "the id now names an always-skipped program";
    // The id had been on two lists under its first path. The new path is on none, so both flags
    // must be false.
    monitor.records[0] = MakeRecord(600, "C:\\Other.exe");
    Refresh();
    ASSERT_NE(Row(600), nullptr);
    EXPECT_FALSE(Row(600)->bBoostAndProtect) << "the new path's membership";
    EXPECT_FALSE(Row(600)->bIgnore);
}

// A refresh updates a known row in place of building a new one, so values stored between two
// refreshes survive it.
TEST_F(RefreshTest, KeepsPerRunFieldsOfKnownRows) {
    AddProcess(600, "C:\\a.exe");
    Refresh();
    // This is a copy of the row; changes to it reach the table through Set below.
    TProcessInfo row = form.engine.FProcessInfoList.Get(form.FindProcessIndex(600));
    row.i64MemCurrent = 123;
    row.bIDidSuspendTheProcess = true;
    form.engine.FProcessInfoList.Set(form.FindProcessIndex(600), row);
    Refresh();
    EXPECT_EQ(Row(600)->i64MemCurrent, 123u);
    EXPECT_TRUE(Row(600)->bIDidSuspendTheProcess);
}

// Each of four flags, and after them a held lock, must stop a refresh before it adds a row. The
// in-progress flag has to be clear after each refusal.
TEST_F(RefreshTest, FlagsAndTheLockGateTheRefresh) {
    AddProcess(700, "C:\\a.exe");
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, so each case can carry
        // its own change.
        void (*set)(TWindowFlags&);
    } cases[] = {
        {"block", [](TWindowFlags& f) { f.FBlockRefresher = true; }},
        {"closing", [](TWindowFlags& f) { f.FApplicationCloses = true; }},
        {"busy", [](TWindowFlags& f) { f.FOptimizationBusy = true; }},
        {"after run", [](TWindowFlags& f) { f.FOptimizeTimerFired = false; }},
    };
    for (const auto& c : cases) {
        // Going back to the defaults makes sure that one flag alone is tested in each round. The
        // defaults themselves let a refresh through, as the end of the test shows.
        form.flags = TWindowFlags{};
        c.set(form.flags);
        Refresh();
        EXPECT_EQ(form.engine.FProcessInfoList.Count(), 0) << c.what;
        EXPECT_FALSE(form.flags.FRefreshingInProgess) << c.what;
    }

    form.flags = TWindowFlags{};
    // The test holds the lock on the same thread. Refresh tries it once and gives up; if it
    // waited, the test would never reach Leave.
    ASSERT_TRUE(form.engine.FProcessCriticalSection.TryEnter());
    Refresh();
    EXPECT_EQ(form.engine.FProcessInfoList.Count(), 0);
    EXPECT_FALSE(form.flags.FRefreshingInProgess);
    form.engine.FProcessCriticalSection.Leave();

    // With the lock free again the same call adds the row, and it gives the lock back when it is
    // done.
    Refresh();
    EXPECT_EQ(form.engine.FProcessInfoList.Count(), 1);
    EXPECT_FALSE(form.engine.FProcessCriticalSection.IsHeld());
}

// The lock does not count entries by its owner: a second attempt is refused even on the same
// thread. A guard releases the lock only if it got it.
TEST(TryLock, RefusesEverySecondAttemptAlsoFromTheSameThread) {
    TTryLock lock;
    {
        TTryLockGuard outer(lock);
        ASSERT_TRUE(outer.owns());
        TTryLockGuard nested(lock);  // same thread, e.g. from a dialog's message loop
        EXPECT_FALSE(nested.owns());
    }
    EXPECT_FALSE(lock.IsHeld());  // the refused nested guard did not release it early either
    TTryLockGuard again(lock);
    EXPECT_TRUE(again.owns());
}

// Label texts are compared in full, so a change in markup or wording shows here. Only a strictly
// larger value replaces the current maximum, which is why 801 with equal values does not displace
// 800.
TEST_F(RefreshTest, TopConsumerTextsNameTheFirstStrictMaximum) {
    // The 5 extra bytes vanish in the display as 300 MB, and 12.345 is shown as 12,35 with a
    // decimal comma.
    AddProcess(800, "C:\\Programme\\Editor\\edit.exe", 300 * MiB + 5, 12.345);
    // Both lines change the last record, so they have to come before 801 is added.
    monitor.records.back().VersionInfo = {"Texteditor", "Edit Pro"};
    monitor.records.back()._ImageIndex = 17;
    AddProcess(801, "C:\\b.exe", 300 * MiB + 5, 12.345);  // equal values: the first one wins
    Refresh();

    // The tag carries the process id, the same number that the name link uses as its anchor.
    EXPECT_EQ(form.lblMostMem.Tag, 800);
    EXPECT_EQ(form.lblMostMem.Text,
              "<img src=\"ssys:17\"><p align=\"left\" float=\"left\"> <b>Höchste Speicherbelastung durch</b>:</p>"
              "<p align=\"right\" float=\"right\"> <a href=\"shrinknow\"><img=\"idx:5\"></a><a href=\"google\">"
              "<img=\"idx:8\"></a> <a href=\"viruscheck\"><img=\"idx:7\"></a></p><p align=\"left\"><br>"
              "<a href=\"800\">Texteditor Edit Pro</a><br>Anwendung: <FONT color=\"#0000A0\">edit.exe (300 MB)</FONT></p>");
    EXPECT_EQ(form.lblMostCPUNeeded.Tag, 800);
    EXPECT_NE(form.lblMostCPUNeeded.Text.find("edit.exe (12,35 %)"), std::string::npos) << form.lblMostCPUNeeded.Text;
    EXPECT_NE(form.lblMostCPUNeeded.Text.find("<a href=\"google\">"), std::string::npos);
    EXPECT_EQ(form.lblMostCPUNeeded.Text.find("suppress"), std::string::npos);  // Basis: no suppress link
    EXPECT_EQ(form.TrayIcon1.Hint, "Höchste CPU-Belastung durch: \r\nTexteditor Edit Pro\r\nAnwendung: edit.exe (12,35 %)");
}

// The suppress link needs mode 2 and the only-protect option off. Switching that option on also
// removes the search link from the CPU label, but not the process name.
TEST_F(RefreshTest, CpuTemplateLinksFollowModeAndOnlyProtectOption) {
    AddProcess(900, "C:\\busy.exe", MiB, 50.0);
    SetMode(2);
    Refresh();
    EXPECT_NE(form.lblMostCPUNeeded.Text.find("<a href=\"suppress\"><IMG src=\"idx:4\"></a>"), std::string::npos);

    form.cbOnlyBoostAndProtect.Checked = true;
    Refresh();
    const std::string& t = form.lblMostCPUNeeded.Text;
    EXPECT_EQ(t.find("<a href=\"suppress\">"), std::string::npos);
    EXPECT_EQ(t.find("<a href=\"google\">"), std::string::npos);
    EXPECT_NE(t.find("busy.exe (50,00 %)"), std::string::npos);  // still names the process
}

// Without a winner the labels show a waiting text and the tag goes to 0, which cannot be mistaken
// for a process because id 0 never gets a row.
TEST_F(RefreshTest, PendingTextsWhenNothingQualifies) {
    AddProcess(1000, "C:\\quiet.exe", 0, 0.0);  // 0 bytes and 0.0 % never win
    Refresh();
    EXPECT_EQ(form.lblMostMem.Text, "Ermittle höchste Speicher-Belastung...");
    EXPECT_EQ(form.lblMostMem.Tag, 0);
    EXPECT_EQ(form.lblMostCPUNeeded.Text, "Ermittle höchste CPU-Belastung...");
    EXPECT_EQ(form.lblMostCPUNeeded.Tag, 0);
    EXPECT_EQ(form.TrayIcon1.Hint, "Ermittle höchste CPU-Belastung...");
}

// The link joins description and product with a blank when both are present. With one of them it
// shows that text alone, and with neither it falls back to the file name, so the link is never
// empty.
TEST_F(RefreshTest, NameLinkOfAProcessWithoutVersionTextsShowsItsName) {
    struct Case {
        const char* description;
        const char* product;
        const char* link;
    };
    const Case cases[] = {
        {"", "", "<a href=\"1200\">nodesc.exe</a>"},  // was a link of one blank: "_" under the title
        {"", "Produkt", "<a href=\"1200\">Produkt</a>"},
        {"Beschreibung", "", "<a href=\"1200\">Beschreibung</a>"},
    };
    for (const Case& c : cases) {
        // The id stays 1200, so from the second round on the row is already known and the labels
        // have to follow its new record.
        monitor.records.clear();
        AddProcess(1200, "C:\\nodesc.exe", 50 * MiB, 5.0);
        monitor.records.back().VersionInfo.Description = c.description;
        monitor.records.back().VersionInfo.ProductName = c.product;
        Refresh();
        for (const std::string* text : {&form.lblMostMem.Text, &form.lblMostCPUNeeded.Text})
            EXPECT_NE(text->find(c.link), std::string::npos) << c.description << "|" << c.product << ": " << *text;
    }
}

// Version texts and names come from the program being listed, so the labels must show them as
// text. Angle brackets and ampersands turn into entities, while double quotes stay as they are, as
// the expected string shows.
TEST_F(RefreshTest, CraftedVersionTextsCannotAddMarkup) {
    AddProcess(1100, "C:\\evil.exe", 100 * MiB, 90.0);
    auto& rec = monitor.records.back();
    rec.VersionInfo.Description = "<a href=\"https://evil.example\">Klick</a>";
    rec.VersionInfo.ProductName = "<img src=\"x\"> & co";
    rec.Name = "<b>evil</b>.exe";
    Refresh();
    for (const std::string* text : {&form.lblMostMem.Text, &form.lblMostCPUNeeded.Text}) {
        EXPECT_EQ(text->find("evil.example\">"), std::string::npos) << *text;
        EXPECT_EQ(text->find("<img src=\"x\">"), std::string::npos) << *text;
        EXPECT_EQ(text->find("<b>evil"), std::string::npos) << *text;
        EXPECT_NE(text->find("&lt;a href=\"https://evil.example\"&gt;Klick&lt;/a&gt; &lt;img src=\"x\"&gt; &amp; co"),
                  std::string::npos)
            << *text;
    }
    // The plain text shows the crafted text literally, as text.
    EXPECT_NE(form.TrayIcon1.Hint.find("<a href=\"https://evil.example\">Klick</a> <img src=\"x\"> & co"),
              std::string::npos);
}

// Without a record name the display name is the last part of the image path; a description is
// added in parentheses.
TEST(ProcessInfo, DisplayNamePriorityMappingAndTreatment) {
    TProcessInfo row;
    row.ProcessRecord.ImageName = "C:\\Tools\\tool.exe";
    EXPECT_EQ(ProcessDisplayName(row), "tool.exe");
    row.ProcessRecord.Name = "Tool.exe";
    row.ProcessRecord.VersionInfo.Description = "Werkzeug";
    EXPECT_EQ(ProcessDisplayName(row), "Tool.exe (Werkzeug)");

    // Ordered so that the class at index code - 1 belongs to that code: 0x40 is 1, 0x20 is 3,
    // 0x100 is 6. The loop checks both directions of the mapping.
    const std::uint32_t classes[] = {0x40, 0x4000, 0x20, 0x8000, 0x80, 0x100};
    for (TPriorityCode code = 1; code <= 6; ++code) {
        EXPECT_EQ(PriorityCodeFromClass(classes[code - 1]), code);
        EXPECT_EQ(PriorityClassFromCode(code), classes[code - 1]);
    }
    // Code 0 means no known class in both directions; 7 lies just past the last code and also
    // gives 0.
    EXPECT_EQ(PriorityCodeFromClass(0), 0);
    EXPECT_EQ(PriorityClassFromCode(0), 0u);
    EXPECT_EQ(PriorityClassFromCode(7), 0u);

    row.bSuppress = true;
    row.bIDidSuspendTheProcess = true;
    EXPECT_FALSE(HasNoTreatment(row));
    // Clearing resets the note that the process was suspended along with the treatment flags.
    ClearTreatment(row);
    EXPECT_TRUE(HasNoTreatment(row));
    EXPECT_FALSE(row.bIDidSuspendTheProcess);
}

// Line-break tags in any of the tested spellings become \r\n, other tags vanish and outer blanks
// are trimmed. The ampersand entity has to be decoded last: decoded earlier, the escaped text in
// the second line would be decoded twice and end as a bracket. A bracket that is never closed
// stays as text.
TEST(HtmlText, PlainTextKeepsLineBreaksAndDecodesInOrder) {
    EXPECT_EQ(HTMLToPlainText("  <b>A</b><BR>b<br/>c<Br />d  "), "A\r\nb\r\nc\r\nd");
    EXPECT_EQ(HTMLToPlainText("&LT;x&gt;&nbsp;&amp;lt;"), "<x> &lt;");
    EXPECT_EQ(HTMLToPlainText("a <unclosed"), "a <unclosed");
}

}  // namespace
}  // namespace quillon
