#pragma once
// A process-list monitor that serves a fixed snapshot.

#include <vector>

#include "platform/ProcessListMonitor.h"

namespace quillon::test {

class FakeProcessListMonitor final : public IProcessListMonitor {
public:
    std::vector<TProcessRecord> records;

    int RecordCount() const override { return static_cast<int>(records.size()); }
    void GetRecord(int index, TProcessRecord& record) const override {
        record = (index >= 0 && index < RecordCount()) ? records[static_cast<std::size_t>(index)] : TProcessRecord{};
    }
    void GetRecordByPID(std::uint32_t pid, TProcessRecord& record) const override {
        record = TProcessRecord{};
        for (const auto& r : records)
            if (r.PID == pid) {
                record = r;
                return;
            }
    }
};

// A record with the fields the engine reads; the handle is the pid (not owned).
inline TProcessRecord MakeRecord(std::uint32_t pid, std::string path, std::uint64_t ws = 0, double cpu = 0.0) {
    TProcessRecord r;
    r.PID = pid;
    r.Handle = ProcessHandleRef(pid);
    r.ImageName = std::move(path);
    const auto slash = r.ImageName.find_last_of('\\');
    r.Name = slash == std::string::npos ? r.ImageName : r.ImageName.substr(slash + 1);
    r.VMCounters.WorkingSetSize = ws;
    r.Performance.CPUUsage = cpu;
    return r;
}

}  // namespace quillon::test
