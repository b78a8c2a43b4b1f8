#pragma once
// One gathering of the process-list monitor: a single NtQuerySystemInformation snapshot turned
// into process records. Static facts (handle, path, command line, version texts, icon index,
// system flag) are gathered once per process and reused while it lives; per interval only the
// working set, the CPU share and the suspension are computed. Used from one thread at a time.

#include <windows.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ProcessRecord.h"
#include "win32/engine/ProcessSnapshot.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

// The priority class a process list entry's base priority stands for; 0 when it stands for none
// (then only the process itself can tell). `classCodes`: the system reports its class codes
// (1 idle, 2 normal, 3 high, 4 real time, 5 below normal, 6 above normal) instead of base
// priorities (4, 6, 7-9, 10, 13, 24), as Wine does.
std::uint32_t PriorityClassOfBase(std::int32_t base, bool classCodes);

class TProcessGatherer {
public:
    TProcessGatherer();

    // Replaces `records` by the records of a new snapshot, in the system's order. False (and
    // `records` untouched) when the snapshot cannot be taken. Never throws.
    bool Gather(std::vector<TProcessRecord>& records) noexcept;

    // Bytes of the remembered snapshot buffer.
    std::size_t BufferBytes() const { return buffer_.size() * sizeof(std::uint64_t); }
    // Processes currently known (seen in the last snapshot).
    std::size_t TrackedCount() const { return tracked_.size(); }

    // Process handles opened by any gatherer and not yet closed (all copies of their records
    // gone). For leak checks.
    static long LiveProcessHandles();

private:
    struct Facts {
        std::string name;
        std::string imageName;
        std::string commandLine;
        std::string description;
        std::string productName;
        int imageIndex = 0;
        bool system = false;
    };
    struct Tracked {
        std::int64_t createTime = 0;
        ProcessHandleRef handle;   // the monitor's reference; dropped when the process has gone
        Facts facts;
        std::uint64_t lastCpuTime = 0;  // 100 ns
        // Only where the system reports no thread states (Wine): one thread's handle, kept so
        // that the suspension check costs one query per process and interval.
        unique_handle probeThread;
        std::uint32_t probeThreadId = 0;
        bool seen = false;
    };
    struct PathFacts {
        std::string description;
        std::string productName;
        int imageIndex = 0;
    };

    void Learn(const SnapshotEntry& entry, Tracked& tracked);
    const PathFacts& FactsOfPath(const std::wstring& path);
    bool IsSuspended(const SnapshotEntry& entry, Tracked& tracked);

    std::vector<std::uint64_t> buffer_;  // remembered snapshot buffer
    std::unordered_map<std::uint32_t, Tracked> tracked_;
    std::unordered_map<std::wstring, PathFacts> pathFacts_;  // by lower-cased path
    std::int64_t lastSnapshotTicks_ = 0;  // QueryPerformanceCounter of the previous snapshot
    std::int64_t ticksPerSecond_ = 1;
    unsigned processorCount_ = 1;
    int svchostIcon_ = -1;  // looked up on first need
};

}  // namespace quillon::win32
