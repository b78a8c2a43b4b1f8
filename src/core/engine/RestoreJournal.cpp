#include "engine/RestoreJournal.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "util/FileIO.h"

namespace quillon {

namespace {

// A decimal number of at most `max` and nothing else (no sign, no blanks, no leading '+').
template <typename T>
bool ParseNumber(std::string_view text, T max, T& out) {
    if (text.empty() || text.size() > 20) return false;
    unsigned long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || v > static_cast<unsigned long long>(max)) return false;
    out = static_cast<T>(v);
    return true;
}

// Splits `line` at tabs into exactly `n` fields; the last one takes the rest of the line.
bool SplitFields(std::string_view line, std::string_view* fields, int n) {
    for (int i = 0; i < n - 1; ++i) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return false;
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    fields[n - 1] = line;
    return true;
}

bool DecodeRecord(std::string_view line, TJournalRecord& r) {
    std::string_view f[5];
    if (!SplitFields(line, f, 5)) return false;
    unsigned code = 0, suspended = 0;
    if (!ParseNumber<std::uint32_t>(f[0], std::numeric_limits<std::uint32_t>::max(), r.pid) || r.pid == 0) return false;
    if (!ParseNumber<std::uint64_t>(f[1], std::numeric_limits<std::uint64_t>::max(), r.creationTime) ||
        r.creationTime == 0)
        return false;
    if (!ParseNumber<unsigned>(f[2], kPriorityRealtime, code)) return false;
    if (!ParseNumber<unsigned>(f[3], 1, suspended)) return false;
    if (f[4].size() > kRestoreJournalMaxPath) return false;  // longer than any path we write
    for (const char c : f[4])
        if (static_cast<unsigned char>(c) < 0x20) return false;
    r.originalPriority = static_cast<TPriorityCode>(code);
    r.suspendedByUs = suspended != 0;
    r.imagePath.assign(f[4]);
    return true;
}

// The path as it goes into a line: control characters (tab, line ends) become '?', and it is cut
// to the journal's limit without splitting a UTF-8 sequence.
std::string PathForLine(const std::string& path) {
    std::size_t cut = std::min(path.size(), kRestoreJournalMaxPath);
    while (cut > 0 && cut < path.size() && (static_cast<unsigned char>(path[cut]) & 0xC0) == 0x80) --cut;
    std::string out = path.substr(0, cut);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return out;
}

}  // namespace

std::string EncodeJournal(const std::vector<TJournalRecord>& records) {
    std::string out = kRestoreJournalHeader;
    out += '\n';
    for (const TJournalRecord& r : records) {
        out += std::to_string(r.pid);
        out += '\t';
        out += std::to_string(r.creationTime);
        out += '\t';
        out += std::to_string(static_cast<unsigned>(r.originalPriority));
        out += '\t';
        out += r.suspendedByUs ? '1' : '0';
        out += '\t';
        out += PathForLine(r.imagePath);
        out += '\n';
    }
    return out;
}

std::vector<TJournalRecord> DecodeJournal(std::string_view bytes) noexcept {
    std::vector<TJournalRecord> records;
    try {
        if (bytes.size() > kRestoreJournalMaxBytes) return records;
        const std::size_t headerEnd = bytes.find('\n');
        if (headerEnd == std::string_view::npos) return records;
        std::string_view header = bytes.substr(0, headerEnd);
        if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
        if (header != kRestoreJournalHeader) return records;
        bytes.remove_prefix(headerEnd + 1);
        // Only lines with their line end count: a cut-off last line is skipped.
        for (std::size_t end; (end = bytes.find('\n')) != std::string_view::npos; bytes.remove_prefix(end + 1)) {
            std::string_view line = bytes.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            TJournalRecord r;
            if (!DecodeRecord(line, r)) continue;
            const bool known = std::any_of(records.begin(), records.end(), [&](const TJournalRecord& x) {
                return x.SameProcess(r.pid, r.creationTime);
            });
            if (!known) records.push_back(std::move(r));
        }
    } catch (...) {
        // out of memory: whatever was read so far
    }
    return records;
}

std::vector<TJournalRecord> TRestoreJournal::Open(const std::string& path) {
    path_ = path;
    records_.clear();
    std::string bytes;
    // A file that cannot be read (or is larger than the cap) may still hold something: Clear
    // replaces it all the same.
    fileMayHoldRecords_ = true;
    if (path_.empty() || !ReadWholeFile(path_, bytes, kRestoreJournalMaxBytes)) return {};
    return DecodeJournal(bytes);
}

void TRestoreJournal::Put(const TJournalRecord& record) {
    const auto it = std::find_if(records_.begin(), records_.end(), [&](const TJournalRecord& r) {
        return r.SameProcess(record.pid, record.creationTime);
    });
    if (it != records_.end()) {
        if (*it == record) return;  // already on disk as it is
        *it = record;
    } else {
        records_.push_back(record);
    }
    Write();
}

void TRestoreJournal::Forget(std::uint32_t pid, std::uint64_t creationTime) {
    const auto it = std::find_if(records_.begin(), records_.end(),
                                 [&](const TJournalRecord& r) { return r.SameProcess(pid, creationTime); });
    if (it == records_.end()) return;
    records_.erase(it);
    Write();
}

void TRestoreJournal::Clear() {
    if (records_.empty() && !fileMayHoldRecords_) return;
    records_.clear();
    Write();
}

void TRestoreJournal::Write() {
    if (path_.empty()) return;
    // An empty journal is an empty file.
    const bool written = WriteWholeFile(path_, records_.empty() ? std::string() : EncodeJournal(records_));
    fileMayHoldRecords_ = !records_.empty() || !written;
}

int RestoreJournaledProcesses(const std::vector<TJournalRecord>& records, IProcessOps& ops) {
    int restored = 0;
    for (const TJournalRecord& r : records) {
        const ProcessHandle h = ops.OpenProcess(access::ProcessAllAccess, r.pid);
        if (h == 0) continue;  // ended (or out of reach)
        bool undone = false;
        try {
            const std::uint64_t created = ops.GetCreationTime(h);
            // The id alone may be another process's by now: only the same process is touched.
            if (created != 0 && created == r.creationTime) {
                if (r.originalPriority >= kPriorityIdle && r.originalPriority <= kPriorityRealtime &&
                    PriorityCodeFromClass(ops.GetPriorityClass(h)) != r.originalPriority &&
                    ops.SetPriorityClass(h, PriorityClassFromCode(r.originalPriority)))
                    undone = true;
                if (r.suspendedByUs && ops.ResumeProcess(h) == 0) undone = true;
            }
        } catch (...) {
            // one process's failure does not stop the others
        }
        ops.CloseHandle(h);
        if (undone) ++restored;
    }
    return restored;
}

std::string JournalRestoreText(int restored) {
    if (restored <= 0) return {};
    if (restored == 1)
        return "Quillon wurde nicht ordnungsgemäß beendet: 1 Anwendung wurde in ihren ursprünglichen Zustand "
               "zurückgesetzt.";
    return "Quillon wurde nicht ordnungsgemäß beendet: " + std::to_string(restored) +
           " Anwendungen wurden in ihren ursprünglichen Zustand zurückgesetzt.";
}

}  // namespace quillon
