#pragma once
// The restore journal: what the engine has changed on other processes (priority, suspension),
// kept in a small file in the user data folder so that a run that ends without undoing its
// changes (killed, crashed, power lost) can be undone at the next start.
//
// File format (UTF-8, lines ended by LF):
//   QUILLON-RESTORE-JOURNAL 1
//   <pid> TAB <creation time> TAB <original priority code> TAB <suspended 0|1> TAB <image path>
// one line per changed process. The process id with its creation time (100 ns units since 1601)
// names the process; the path is for the reader's eye only. An empty file is an empty journal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ProcessInfo.h"
#include "platform/ProcessOps.h"

namespace quillon {

inline constexpr const char* kRestoreJournalFileName = "Restore.journal";
inline constexpr const char* kRestoreJournalHeader = "QUILLON-RESTORE-JOURNAL 1";
// A larger file is not one this program wrote: it is ignored as a whole.
inline constexpr std::size_t kRestoreJournalMaxBytes = 256 * 1024;
// Longer paths are cut (the path is not used to find the process).
inline constexpr std::size_t kRestoreJournalMaxPath = 260;

struct TJournalRecord {
    std::uint32_t pid = 0;
    std::uint64_t creationTime = 0;
    TPriorityCode originalPriority = kPriorityUnknown;  // 0: not to be set back
    bool suspendedByUs = false;
    std::string imagePath;

    bool SameProcess(std::uint32_t p, std::uint64_t created) const { return pid == p && creationTime == created; }
    friend bool operator==(const TJournalRecord&, const TJournalRecord&) = default;
};

// The file's bytes for `records` (header only when there are none).
std::string EncodeJournal(const std::vector<TJournalRecord>& records);
// The records of a journal file. The bytes are untrusted: a wrong header or a file above the
// size cap gives nothing, a line that is not exactly a valid record (numbers out of range, a
// process id or creation time of 0, missing fields, no line end) is skipped, a second record of
// the same process is skipped. Never throws.
std::vector<TJournalRecord> DecodeJournal(std::string_view bytes) noexcept;

// The engine's view of the journal.
class IRestoreJournal {
public:
    virtual ~IRestoreJournal() = default;
    // Adds the record, or replaces the one of the same process; on disk before it returns.
    virtual void Put(const TJournalRecord& record) = 0;
    // Removes the record of that process, if there is one.
    virtual void Forget(std::uint32_t pid, std::uint64_t creationTime) = 0;
    // No records any more (everything was undone).
    virtual void Clear() = 0;
};

// The journal file. Every change is written at once with WriteWholeFile (temporary file flushed,
// then moved over the old one): after a crash or power loss the file holds the journal before or
// after the change, never a torn one. Without a bound file the records are only kept in memory.
// A failed write is quiet: the engine goes on as it would without a journal.
class TRestoreJournal final : public IRestoreJournal {
public:
    // Binds the file at `path` and returns what an earlier run left in it (nothing when the file
    // is missing, unreadable, too large or damaged). The file is left as it is until the next
    // change or Clear.
    std::vector<TJournalRecord> Open(const std::string& path);

    void Put(const TJournalRecord& record) override;
    void Forget(std::uint32_t pid, std::uint64_t creationTime) override;
    void Clear() override;

    const std::vector<TJournalRecord>& Records() const { return records_; }
    const std::string& Path() const { return path_; }

private:
    void Write();
    std::string path_;
    std::vector<TJournalRecord> records_;
    bool fileMayHoldRecords_ = false;  // Clear must write even without records in memory
};

// Gives every journaled process that still runs as the same process (same id and creation time)
// its original priority back and resumes it when the journal says this program suspended it;
// a process that has ended, whose id now belongs to another process, or whose creation time
// cannot be read is left alone. Returns the number of processes in which something was undone.
int RestoreJournaledProcesses(const std::vector<TJournalRecord>& records, IProcessOps& ops);

// The one line that tells the user about it; empty for 0.
std::string JournalRestoreText(int restored);

}  // namespace quillon
