#pragma once
// The process record of the process-list monitor: what the engine relies on of one process.

#include <cstdint>
#include <memory>
#include <string>

namespace quillon {

// A Windows HANDLE as an integer, so the portable core never names <windows.h>.
using ProcessHandle = std::uintptr_t;

// A process handle shared between the monitor and the engine's copies of its record.
// The monitor opens the handle when it first sees a process and drops its reference when the
// process has gone from its snapshot; the handle is closed when the last copy goes away. So a
// row of the process table that still holds the record can never reach a closed handle,
// whatever the monitor thread does meanwhile.
class ProcessHandleRef {
public:
    using Closer = void (*)(ProcessHandle);

    ProcessHandleRef() = default;
    // Not owned: the handle is never closed through this object (fakes, tests).
    explicit ProcessHandleRef(ProcessHandle raw) : raw_(raw) {}
    // Owned: `close` runs once, when the last copy is destroyed (any thread).
    static ProcessHandleRef Owned(ProcessHandle raw, Closer close) {
        ProcessHandleRef ref(raw);
        if (raw != 0 && close != nullptr) ref.owner_ = std::make_shared<const Owner>(raw, close);
        return ref;
    }

    ProcessHandle get() const { return raw_; }
    explicit operator bool() const { return raw_ != 0; }
    // Number of live copies of an owned handle (0 when not owned); for tests and diagnostics.
    long use_count() const { return owner_.use_count(); }

private:
    struct Owner {
        ProcessHandle raw;
        Closer close;
        Owner(ProcessHandle r, Closer c) : raw(r), close(c) {}
        ~Owner() { close(raw); }
        Owner(const Owner&) = delete;
        Owner& operator=(const Owner&) = delete;
    };
    ProcessHandle raw_ = 0;
    std::shared_ptr<const Owner> owner_;
};

struct TVMCounters {
    std::uint64_t WorkingSetSize = 0;  // bytes
};

struct TProcessPerformance {
    double CPUUsage = 0.0;  // share of the whole machine over the last interval, 0..100 percent
};

struct TVersionInfo {
    std::string Description;
    std::string ProductName;
};

struct TProcessRecord {
    std::uint32_t PID = 0;
    ProcessHandleRef Handle;     // owned by the monitor; the engine never closes it
    std::string Name;            // image name from the system's process list (UTF-8)
    std::string ImageName;       // full path of the executable, empty when unknown
    std::string CommandLine;
    TVMCounters VMCounters;
    TProcessPerformance Performance;
    bool IsSuspended = false;
    bool System = false;
    TVersionInfo VersionInfo;
    int _ImageIndex = 0;         // icon index in the system image list
    // The priority class as the system's process list reports it (0x20 normal, 0x40 idle, ...);
    // 0 when the list does not tell: the engine then asks the process.
    std::uint32_t PriorityClass = 0;
};

}  // namespace quillon
