#pragma once
// Windows process operations the engine acts through. Every handle opened with OpenProcess is
// the caller's and must be closed with CloseHandle right after use; failures are quiet.

#include <cstdint>

#include "platform/ProcessRecord.h"

namespace quillon {

namespace access {
inline constexpr std::uint32_t ProcessAllAccess = 0x1FFFFF;
// PROCESS_QUERY_INFORMATION | PROCESS_SET_INFORMATION | PROCESS_SET_QUOTA | PROCESS_VM_READ
inline constexpr std::uint32_t ShrinkProcess = 0x710;
// PROCESS_QUERY_INFORMATION | PROCESS_VM_READ
inline constexpr std::uint32_t QueryWorkingSet = 0x410;
}  // namespace access

namespace priority_class {
inline constexpr std::uint32_t Idle = 0x40;
inline constexpr std::uint32_t BelowNormal = 0x4000;
inline constexpr std::uint32_t Normal = 0x20;
inline constexpr std::uint32_t AboveNormal = 0x8000;
inline constexpr std::uint32_t High = 0x80;
inline constexpr std::uint32_t Realtime = 0x100;
}  // namespace priority_class

class IProcessOps {
public:
    virtual ~IProcessOps() = default;

    // 0 on failure.
    virtual ProcessHandle OpenProcess(std::uint32_t desiredAccess, std::uint32_t pid) = 0;
    // 0 on failure.
    virtual std::uint32_t GetPriorityClass(ProcessHandle handle) = 0;
    virtual bool SetPriorityClass(ProcessHandle handle, std::uint32_t priorityClass) = 0;
    // Working-set size in bytes (GetProcessMemoryInfo), 0 when the query fails.
    virtual std::uint64_t GetWorkingSetSize(ProcessHandle handle) = 0;
    virtual bool EmptyWorkingSet(ProcessHandle handle) = 0;
    // NTSTATUS, 0 = success.
    virtual std::int32_t SuspendProcess(ProcessHandle handle) = 0;
    virtual std::int32_t ResumeProcess(ProcessHandle handle) = 0;
    // The process's creation time (100 ns units since 1601, as GetProcessTimes gives it); with
    // the process id it names one process even after the id is reused. 0 when it cannot be read.
    virtual std::uint64_t GetCreationTime(ProcessHandle handle) = 0;
    virtual void CloseHandle(ProcessHandle handle) = 0;
};

}  // namespace quillon
