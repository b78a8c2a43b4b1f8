/*
 * Checks the journal through which priority changes and suspensions can be undone at the next
 * start if a run did not end cleanly. Records become text lines under a header, and Put, Forget
 * and Clear bring the file up to date at once. At a start, RestoreFromJournal reads what was left,
 * undoes it, empties the file and stays bound to it for the engine's next changes. A record names
 * its process by id and creation time together, because the system may give the id of an ended
 * process to a new one. The engine writes a record before it makes the change, so a crash in
 * between leaves a harmless extra record and not an unrecorded change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/RestoreJournal.h"
#include "fakes/WindowHarness.h"
#include "util/FileIO.h"

namespace quillon {
namespace {

using namespace test;

constexpr const char* kApp = "C:\\Apps\\app.exe";

// The header counts only with its line end; without it the decoder rejects the whole text.
std::string Header() { return std::string(kRestoreJournalHeader) + "\n"; }

std::string TempPath(const char* name) {
    const auto p = std::filesystem::temp_directory_path() / name;
    // A file left by an aborted earlier run would otherwise be read as this test's journal.
    std::filesystem::remove(p);
    return p.string();
}

std::string FileBytes(const std::string& path) {
    std::string bytes;
    // A failed read returns a marker text, so a missing file cannot pass for the empty file that a
    // clean journal leaves.
    return ReadWholeFile(path, bytes, 1 << 20) ? bytes : std::string("<unreadable>");
}

// ---- codec ----

TEST(RestoreJournalCodec, RoundTrip) {
    // Takes the fields to their limits: the largest 32-bit id, the largest 64-bit creation time,
    // the smallest valid time 1, an unknown priority, non-ASCII characters and an empty path.
    const std::vector<TJournalRecord> records = {
        {1234, 133500000000000000ull, kPriorityNormal, false, "C:\\Programme\\Spiel\\spiel.exe"},
        {4294967295u, 18446744073709551615ull, kPriorityUnknown, true, "C:\\Übersicht\\ä ö.exe"},
        {8, 1, kPriorityRealtime, true, ""},
    };
    const std::string bytes = EncodeJournal(records);
    EXPECT_EQ(bytes.substr(0, Header().size()), Header());
    EXPECT_EQ(DecodeJournal(bytes), records);
    // No records still give a header, while decoding completely empty bytes is valid too: that is
    // the state after Clear.
    EXPECT_EQ(EncodeJournal({}), Header());
    EXPECT_TRUE(DecodeJournal(EncodeJournal({})).empty());
    EXPECT_TRUE(DecodeJournal("").empty());
}

TEST(RestoreJournalCodec, PathsAreMadeSafeForOneLine) {
    // A tab or a line end in the path cannot split the record; an overlong path is cut at a
    // character boundary (the path only informs, the identity is id and creation time).
    std::string longPath = "C:\\" + std::string(kRestoreJournalMaxPath - 4, 'x') + "\xC3\xBC" + "tail.exe";
    // The second path has 3 + (kRestoreJournalMaxPath - 4) bytes before its two-byte character,
    // one less than the maximum. Only half of that character would fit, so the cut falls before
    // it.
    const std::vector<TJournalRecord> records = {{10, 5, kPriorityNormal, false, "C:\\a\tb\nc\r.exe"},
                                                 {11, 6, kPriorityNormal, false, longPath}};
    const std::vector<TJournalRecord> back = DecodeJournal(EncodeJournal(records));
    ASSERT_EQ(back.size(), 2u);
    // Tab, line feed and carriage return each become one question mark, so the path keeps its
    // length and the record its single line.
    EXPECT_EQ(back[0].imagePath, "C:\\a?b?c?.exe");
    EXPECT_EQ(back[1].imagePath, longPath.substr(0, kRestoreJournalMaxPath - 1));  // "ü" would not fit whole
    EXPECT_EQ(back[1].pid, 11u);
}

TEST(RestoreJournalCodec, DamagedFilesGiveOnlyTheValidRecords) {
    // The fields are process id, creation time, priority code, suspended flag and path, separated
    // by tabs. This line follows most of the damaged ones, to show that reading goes on after
    // them.
    const std::string good = "100\t777\t3\t1\tC:\\good.exe\n";
    // A bad line costs only itself, whereas a wrong header or too large a file costs everything.
    // The last line needs its line end, because a cut path can't be told from a short one.
    // 4294967296 and 18446744073709551616 are each one above what 32 and 64 bits hold. Of two
    // lines for 100 and 777 the first wins, but 100 with 778 is another process and is kept, hence
    // 100 twice.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::uint32_t> pids;  // of the records read
    } cases[] = {
        {"valid", Header() + good, {100}},
        {"CRLF line ends", std::string(kRestoreJournalHeader) + "\r\n100\t777\t3\t1\tC:\\good.exe\r\n", {100}},
        {"wrong header", "QUILLON-RESTORE-JOURNAL 2\n" + good, {}},
        {"no header", good, {}},
        {"header without line end", std::string(kRestoreJournalHeader), {}},
        {"garbage between records",
         Header() + "\x01\xFF garbage\n\n\t\t\t\t\n" + good + "Lorem ipsum\n200\t9\t2\t0\tC:\\b.exe\n", {100, 200}},
        {"truncated last line", Header() + good + "200\t9\t2\t0\tC:\\b.e", {100}},
        {"pid 0", Header() + "0\t777\t3\t1\tx\n" + good, {100}},
        {"pid above 32 bits", Header() + "4294967296\t777\t3\t1\tx\n" + good, {100}},
        {"negative pid", Header() + "-5\t777\t3\t1\tx\n" + good, {100}},
        {"signed pid", Header() + "+5\t777\t3\t1\tx\n" + good, {100}},
        {"blank in number", Header() + " 5\t777\t3\t1\tx\n5 \t777\t3\t1\tx\n" + good, {100}},
        {"hex number", Header() + "0x10\t777\t3\t1\tx\n" + good, {100}},
        {"creation time 0", Header() + "5\t0\t3\t1\tx\n" + good, {100}},
        {"creation time above 64 bits", Header() + "5\t18446744073709551616\t3\t1\tx\n" + good, {100}},
        {"priority code 7", Header() + "5\t777\t7\t1\tx\n" + good, {100}},
        {"suspended 2", Header() + "5\t777\t3\t2\tx\n" + good, {100}},
        {"missing field", Header() + "5\t777\t3\t1\n" + good, {100}},
        {"empty field", Header() + "5\t\t3\t1\tx\n" + good, {100}},
        {"control character in path", Header() + "5\t777\t3\t1\tC:\\a\x01.exe\n" + good, {100}},
        {"path longer than written", Header() + "5\t777\t3\t1\t" + std::string(kRestoreJournalMaxPath + 1, 'p') + "\n" + good,
         {100}},
        {"same process twice: the first", Header() + good + "100\t777\t5\t0\tC:\\other.exe\n" + "100\t778\t5\t0\ty\n",
         {100, 100}},
        {"oversized file", Header() + good + std::string(kRestoreJournalMaxBytes, '#'), {}},
    };
    for (const Case& c : cases) {
        const std::vector<TJournalRecord> records = DecodeJournal(c.bytes);
        std::vector<std::uint32_t> pids;
        for (const TJournalRecord& r : records) pids.push_back(r.pid);
        EXPECT_EQ(pids, c.pids) << c.what;
        // Comparing the other fields as well catches a record mixed from two lines, or a duplicate
        // that overwrote the first: that one carries priority 5 and another path.
        if (!records.empty() && records[0].pid == 100) {
            EXPECT_EQ(records[0].creationTime, 777u) << c.what;
            EXPECT_EQ(records[0].originalPriority, kPriorityNormal) << c.what;
            EXPECT_TRUE(records[0].suspendedByUs) << c.what;
            EXPECT_EQ(records[0].imagePath, "C:\\good.exe") << c.what;
        }
    }
}

// ---- the file ----

TEST(RestoreJournalFile, EveryChangeIsOnDiskAndACleanJournalIsAnEmptyFile) {
    const std::string path = TempPath("quillon_journal_file.journal");
    TRestoreJournal j;
    // A missing file is the normal case after a first installation or a clean removal, so it gives
    // no records and no error.
    EXPECT_TRUE(j.Open(path).empty());
    EXPECT_FALSE(std::filesystem::exists(path)) << "opening writes nothing";

    const TJournalRecord a{100, 77, kPriorityNormal, false, kApp}, b{200, 88, kPriorityIdle, true, "C:\\b.exe"};
    j.Put(a);
    j.Put(b);
    EXPECT_EQ(DecodeJournal(FileBytes(path)), (std::vector<TJournalRecord>{a, b}));
    TJournalRecord a2 = a;
    // The id and creation time are unchanged, so this record must take the place of the first one
    // and keep its position before b.
    a2.suspendedByUs = true;
    j.Put(a2);  // same process: replaced, not added
    EXPECT_EQ(DecodeJournal(FileBytes(path)), (std::vector<TJournalRecord>{a2, b}));
    j.Forget(100, 78);  // another process with that id: nothing to forget
    EXPECT_EQ(DecodeJournal(FileBytes(path)).size(), 2u);
    j.Forget(100, 77);
    EXPECT_EQ(DecodeJournal(FileBytes(path)), (std::vector<TJournalRecord>{b}));

    // What the next start reads.
    TRestoreJournal next;
    // A second object on the same path has nothing in memory, so what it returns can only have
    // come from the file.
    EXPECT_EQ(next.Open(path), (std::vector<TJournalRecord>{b}));
    j.Clear();
    // Clear leaves zero bytes, not even the header, and keeps the file itself.
    EXPECT_EQ(FileBytes(path), "");
    EXPECT_TRUE(next.Open(path).empty());
    std::filesystem::remove(path);
}

TEST(RestoreJournalFile, AnUnusableFileIsReadAsEmptyAndReplacedByClear) {
    const std::string path = TempPath("quillon_journal_big.journal");
    {
        // Binary mode keeps the line ends as written; text mode on Windows would turn each into
        // two bytes.
        std::ofstream out(path, std::ios::binary);
        // The record is valid by itself, but the filler alone has kRestoreJournalMaxBytes bytes,
        // so the total is over the limit and the file is refused as a whole.
        out << Header() << "100\t77\t3\t1\tx\n" << std::string(kRestoreJournalMaxBytes, '#');
    }
    TRestoreJournal j;
    EXPECT_TRUE(j.Open(path).empty());
    // Open returned nothing, yet it must have remembered the path, or Clear could not replace the
    // file.
    j.Clear();
    EXPECT_EQ(FileBytes(path), "");
    std::filesystem::remove(path);
}

// ---- what is restored at start ----

TEST(RestoreJournalDecisions, OnlyTheSameProcessIsRestored) {
    // The values of a fake process are its priority class, working set, suspended flag and
    // creation time, in this order.
    FakeProcessOps ops;
    // Still running as journaled: raised and suspended by us.
    ops.processes[100] = {kAboveNormal, 0, true, 5000};
    // The id now belongs to a process started later.
    ops.processes[200] = {kHigh, 0, true, 6001};
    // Creation time unreadable: cannot be told from another process.
    ops.processes[300] = {kIdle, 0, false, 0};
    // Same process, already back at its original priority and never suspended by us.
    ops.processes[400] = {kNormal, 0, false, 8000};
    const std::vector<TJournalRecord> records = {
        {100, 5000, kPriorityNormal, true, "a"},
        {200, 6000, kPriorityNormal, true, "b"},
        {300, 7000, kPriorityNormal, false, "c"},
        {400, 8000, kPriorityNormal, false, "d"},
        {500, 9000, kPriorityNormal, true, "ended"},
    };
    // Only process 100 counts. 200 was created at 6001 and not at 6000, 300 has no readable time,
    // 400 matches but needs no change, and 500 has ended.
    EXPECT_EQ(RestoreJournaledProcesses(records, ops), 1);
    EXPECT_EQ(ops.processes[100].priorityClass, kNormal);
    EXPECT_FALSE(ops.processes[100].suspended);
    EXPECT_EQ(ops.processes[200].priorityClass, kHigh) << "a reused id is never touched";
    EXPECT_TRUE(ops.processes[200].suspended);
    EXPECT_EQ(ops.processes[300].priorityClass, kIdle);
    // The attempt to restore an ended process must not bring an entry for it into being.
    EXPECT_EQ(ops.processes.count(500), 0u);
    // Four and not five: 500 could not be opened. The handles of 200 and 300 are closed although
    // their processes were left alone.
    EXPECT_EQ(ops.closed.size(), 4u) << "every opened handle is closed";
}

TEST(RestoreJournalDecisions, PriorityAndSuspensionAreUndoneEachOnItsOwn) {
    FakeProcessOps ops;
    ops.processes[100] = {kAboveNormal, 0, false, 5};  // only raised
    ops.processes[200] = {kNormal, 0, true, 6};        // only suspended
    ops.processes[300] = {kHigh, 0, false, 7};         // original unknown: priority kept
    // Any operation on 400 throws. It stands before 500 in the records, so 500 is reached only if
    // the exception is caught for each process.
    ops.throwing.insert(400);
    ops.processes[400] = {kHigh, 0, false, 8};  // its failure does not stop the rest
    ops.processes[500] = {kBelowNormal, 0, false, 9};
    const std::vector<TJournalRecord> records = {{100, 5, kPriorityNormal, false, ""}, {200, 6, kPriorityNormal, true, ""},
                                                 {300, 7, kPriorityUnknown, false, ""}, {400, 8, kPriorityNormal, false, ""},
                                                 {500, 9, kPriorityHigh, false, ""}};
    // Counted are 100, 200 and 500. 300 has neither a known priority nor a suspension to undo, and
    // 400 failed.
    EXPECT_EQ(RestoreJournaledProcesses(records, ops), 3);
    EXPECT_EQ(ops.processes[100].priorityClass, kNormal);
    EXPECT_FALSE(ops.processes[200].suspended);
    EXPECT_EQ(ops.processes[300].priorityClass, kHigh);
    // Restoring works upwards as well: this process was lowered from high, so it is raised again.
    EXPECT_EQ(ops.processes[500].priorityClass, kHigh);
}

TEST(RestoreJournalDecisions, TheUsersLine) {
    // Nothing restored gives an empty text, which tells the caller that there is no message to
    // show. One and several differ in noun and verb.
    EXPECT_EQ(JournalRestoreText(0), "");
    EXPECT_EQ(JournalRestoreText(1),
              "Quillon wurde nicht ordnungsgemäß beendet: 1 Anwendung wurde in ihren ursprünglichen Zustand zurückgesetzt.");
    EXPECT_EQ(JournalRestoreText(2), "Quillon wurde nicht ordnungsgemäß beendet: 2 Anwendungen wurden in ihren "
                                     "ursprünglichen Zustand zurückgesetzt.");
}

// ---- the engine keeps the journal ----

// Records what the process looked like when each entry was written.
struct WatchingJournal final : IRestoreJournal {
    // Refers to the harness's fake processes and doesn't copy them, so that it sees their state at
    // the moment of each call.
    explicit WatchingJournal(FakeProcessOps& o) : ops(o) {}
    FakeProcessOps& ops;
    TRestoreJournal inner;  // no file: the records in memory
    struct Seen {
        TJournalRecord record;
        std::uint32_t classThen;
        bool suspendedThen;
    };
    std::vector<Seen> puts;
    // Counted separately, because an empty record list could also be the work of Forget.
    int clears = 0;
    void Put(const TJournalRecord& r) override {
        // The snapshot is taken inside the call: if the engine changed the process first,
        // classThen or suspendedThen would already show the new state.
        puts.push_back({r, ops.processes[r.pid].priorityClass, ops.processes[r.pid].suspended});
        inner.Put(r);
    }
    void Forget(std::uint32_t pid, std::uint64_t created) override { inner.Forget(pid, created); }
    void Clear() override {
        ++clears;
        inner.Clear();
    }
};

class RestoreJournalEngine : public ::testing::Test, protected WindowHarness {
protected:
    // The harness is a base class, so its ops exist before this member takes a reference to them.
    WatchingJournal journal{ops};
    // Connected before the test body runs, so that the first change a test causes is already seen.
    void SetUp() override { w.priorities.SetJournal(&journal); }
};

TEST_F(RestoreJournalEngine, ChangesAreJournaledBeforeTheyAreMadeAndForgottenWhenUndone) {
    AddProcess(100, kApp, 1000, kNormal);
    // Given by hand because a process without a readable creation time is not journaled at all.
    ops.processes[100].creationTime = 4242;
    AddProcess(200, "C:\\Apps\\other.exe", 1000, kNormal);
    ops.processes[200].creationTime = 4343;
    List(TListKind::ProtectAndBoost, kApp);
    SetMode(wmProfi);
    Refresh();
    ASSERT_TRUE(w.ApplyPriorities());
    ASSERT_EQ(ClassOf(100), kAboveNormal);
    // One entry for two processes: 200 is on no list, so its priority is not changed and nothing
    // has to be recorded.
    ASSERT_EQ(journal.puts.size(), 1u);
    EXPECT_EQ(journal.puts[0].record, (TJournalRecord{100, 4242, kPriorityNormal, false, kApp}));
    EXPECT_EQ(journal.puts[0].classThen, kNormal) << "written before the change";
    Refresh();
    ASSERT_TRUE(w.ApplyPriorities());
    EXPECT_EQ(journal.puts.size(), 1u) << "a held priority is not written again";

    // Suspended from the action menu: journaled while the process still runs.
    dialogs.reactions.push_back(Click(ui::tdbYes));
    w.pmGridProcesses.Tag = 200;
    w.miSuspendClick();
    ASSERT_TRUE(ops.processes[200].suspended);
    ASSERT_EQ(journal.puts.size(), 2u);
    // The priority in the record is the original one even though only the suspension is new, so
    // one record is enough to undo either.
    EXPECT_EQ(journal.puts[1].record, (TJournalRecord{200, 4343, kPriorityNormal, true, "C:\\Apps\\other.exe"}));
    EXPECT_FALSE(journal.puts[1].suspendedThen);
    EXPECT_EQ(journal.inner.Records().size(), 2u);

    // Woken through the command: forgotten.
    monitor.records[1].IsSuspended = true;
    // The row has to learn that the process is asleep, or the next click would offer to suspend it
    // again.
    Refresh();
    dialogs.reactions.push_back(Click(ui::tdbYes));
    w.miSuspendClick();
    ASSERT_FALSE(ops.processes[200].suspended);
    // Back to Basis: the priority is given back, the record goes.
    SetMode(wmBasis);
    Refresh();
    ASSERT_TRUE(w.ApplyPriorities());
    EXPECT_EQ(ClassOf(100), kNormal);
    // 200 was dropped on waking and 100 when its original priority came back. A record goes once
    // nothing of it is left to undo.
    EXPECT_TRUE(journal.inner.Records().empty());
}

TEST_F(RestoreJournalEngine, ClosingEmptiesTheJournalAndAnUnidentifiableProcessIsNotJournaled) {
    AddProcess(100, kApp, 1000, kNormal);
    ops.processes[100].creationTime = 4242;
    AddProcess(300, "C:\\Apps\\hidden.exe", 1000, kNormal);  // creation time unreadable
    List(TListKind::ProtectAndBoost, kApp);
    List(TListKind::ProtectAndBoost, "C:\\Apps\\hidden.exe");
    SetMode(wmProfi);
    Refresh();
    ASSERT_TRUE(w.ApplyPriorities());
    EXPECT_EQ(ClassOf(300), kAboveNormal) << "the change itself is made";
    // Only 100 is recorded. An entry for 300 could never be matched at the next start, so it is
    // left out while the boost goes ahead.
    ASSERT_EQ(journal.inner.Records().size(), 1u);
    EXPECT_EQ(journal.inner.Records()[0].pid, 100u);
    w.RestorePriorities();
    EXPECT_EQ(ClassOf(100), kNormal);
    // The restore on closing empties the journal with a single Clear, as by then nothing remains
    // to be undone.
    EXPECT_EQ(journal.clears, 1);
    EXPECT_TRUE(journal.inner.Records().empty());
}

// ---- the start after a run that did not end cleanly ----

TEST(RestoreJournalStart, TheLeftJournalIsUndoneAndEmptied) {
    const std::string path = TempPath("quillon_journal_start.journal");
    {
        std::ofstream out(path, std::ios::binary);
        // Imitates what a crash leaves: two records that still fit, one whose id was reused, and a
        // damaged line at the end that must not spoil the others.
        out << EncodeJournal({{100, 5, kPriorityNormal, false, "a"}, {200, 6, kPriorityNormal, true, "b"},
                              {300, 70, kPriorityNormal, true, "reused"}})
            << "damaged line\n";
    }
    WindowHarness h;
    // 100 and 200 carry the journaled times 5 and 6. 300 was created at 71 where the journal says
    // 70, so it is a stranger and stays suspended.
    h.ops.processes[100] = {kAboveNormal, 0, false, 5};
    h.ops.processes[200] = {kNormal, 0, true, 6};
    h.ops.processes[300] = {kHigh, 0, true, 71};
    // Two of the three records were undone, which gives the plural text.
    EXPECT_EQ(h.w.RestoreFromJournal(path), JournalRestoreText(2));
    EXPECT_EQ(h.ops.processes[100].priorityClass, kNormal);
    EXPECT_FALSE(h.ops.processes[200].suspended);
    EXPECT_TRUE(h.ops.processes[300].suspended);
    EXPECT_EQ(FileBytes(path), "");
    // The journal is bound: the engine's next change reaches the file.
    h.AddProcess(400, kApp, 1000, kNormal);
    // Needed for the engine's next change to be journaled; the default counts as unreadable.
    h.ops.processes[400].creationTime = 44;
    h.List(TListKind::ProtectAndBoost, kApp);
    h.SetMode(wmProfi);
    h.Refresh();
    ASSERT_TRUE(h.w.ApplyPriorities());
    // The new record stands alone, so the old ones were dropped from memory too and are not
    // written back with the next Put.
    EXPECT_EQ(DecodeJournal(FileBytes(path)), (std::vector<TJournalRecord>{{400, 44, kPriorityNormal, false, kApp}}));
    h.w.RestorePriorities();
    // An ordinary close empties the file again, and the next start would find nothing to undo.
    EXPECT_EQ(FileBytes(path), "");
    std::filesystem::remove(path);

    // No file at all: nothing to say, and the start goes on.
    WindowHarness fresh;
    EXPECT_EQ(fresh.w.RestoreFromJournal(TempPath("quillon_journal_none.journal")), "");
}

}  // namespace
}  // namespace quillon
