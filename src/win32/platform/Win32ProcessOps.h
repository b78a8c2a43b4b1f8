#pragma once
// The real process operations. EmptyWorkingSet (psapi) and NtSuspendProcess/NtResumeProcess
// (ntdll) are looked up at run time; a missing one makes its operation fail quietly.

#include "platform/ProcessOps.h"

namespace quillon::win32 {

class Win32ProcessOps final : public IProcessOps {
public:
    ProcessHandle OpenProcess(std::uint32_t desiredAccess, std::uint32_t pid) override;
    std::uint32_t GetPriorityClass(ProcessHandle handle) override;
    bool SetPriorityClass(ProcessHandle handle, std::uint32_t priorityClass) override;
    std::uint64_t GetWorkingSetSize(ProcessHandle handle) override;
    bool EmptyWorkingSet(ProcessHandle handle) override;
    std::int32_t SuspendProcess(ProcessHandle handle) override;
    std::int32_t ResumeProcess(ProcessHandle handle) override;
    std::uint64_t GetCreationTime(ProcessHandle handle) override;
    void CloseHandle(ProcessHandle handle) override;
};

}  // namespace quillon::win32
