/*
 * Carries out the process operations on handles that OpenProcess hands out and CloseHandle takes
 * back. A handle travels as a ProcessHandle and is cast to a HANDLE for the system call. The
 * priority, working set and creation time methods answer a null handle with 0 or false, so a
 * failed open shows up as an ordinary failure there.
 */
#include "win32/platform/Win32ProcessOps.h"

#include <windows.h>
#include <psapi.h>
// psapi.h maps the name to K32EmptyWorkingSet; ours is the interface's method name.
#undef EmptyWorkingSet

#include "win32/engine/NtApi.h"

namespace quillon::win32 {

namespace {

HANDLE AsHandle(ProcessHandle h) { return reinterpret_cast<HANDLE>(h); }

using EmptyWorkingSetFn = BOOL(WINAPI*)(HANDLE);

// Looks in psapi.dll first and in kernel32 second; null means that neither exports the function.
EmptyWorkingSetFn ResolveEmptyWorkingSet() {
    // psapi.dll stays loaded for the life of the program (the reference is never given back).
    if (HMODULE psapi = LoadLibraryExW(L"psapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
        if (FARPROC f = GetProcAddress(psapi, "EmptyWorkingSet"))
            return reinterpret_cast<EmptyWorkingSetFn>(reinterpret_cast<void*>(f));
    // Windows 7 and later also export it from kernel32 as K32EmptyWorkingSet.
    if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
        if (FARPROC f = GetProcAddress(kernel, "K32EmptyWorkingSet"))
            return reinterpret_cast<EmptyWorkingSetFn>(reinterpret_cast<void*>(f));
    return nullptr;
}

}  // namespace

ProcessHandle Win32ProcessOps::OpenProcess(std::uint32_t desiredAccess, std::uint32_t pid) {
    // FALSE keeps child processes from inheriting the handle. A refused open gives null.
    return reinterpret_cast<ProcessHandle>(::OpenProcess(desiredAccess, FALSE, pid));
}

std::uint32_t Win32ProcessOps::GetPriorityClass(ProcessHandle handle) {
    return handle ? ::GetPriorityClass(AsHandle(handle)) : 0;
}

bool Win32ProcessOps::SetPriorityClass(ProcessHandle handle, std::uint32_t priorityClass) {
    return handle && ::SetPriorityClass(AsHandle(handle), priorityClass);
}

std::uint64_t Win32ProcessOps::GetWorkingSetSize(ProcessHandle handle) {
    if (!handle) return 0;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    return ::GetProcessMemoryInfo(AsHandle(handle), &counters, sizeof(counters)) ? counters.WorkingSetSize : 0;
}

bool Win32ProcessOps::EmptyWorkingSet(ProcessHandle handle) {
    // Looked up at the first call and kept, a null result included, so a missing export is not
    // searched for again.
    static const EmptyWorkingSetFn empty = ResolveEmptyWorkingSet();
    return handle && empty && empty(AsHandle(handle));
}

std::int32_t Win32ProcessOps::SuspendProcess(ProcessHandle handle) {
    const auto suspend = nt::ntdll().NtSuspendProcess;
    // The missing export is reported through the same status value as the system call's own
    // result.
    if (!suspend) return nt::kStatusProcedureNotFound;
    return suspend(AsHandle(handle));
}

std::int32_t Win32ProcessOps::ResumeProcess(ProcessHandle handle) {
    const auto resume = nt::ntdll().NtResumeProcess;
    if (!resume) return nt::kStatusProcedureNotFound;
    return resume(AsHandle(handle));
}

std::uint64_t Win32ProcessOps::GetCreationTime(ProcessHandle handle) {
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (!handle || !::GetProcessTimes(AsHandle(handle), &creation, &exit, &kernel, &user)) return 0;
    // Joins the two halves of the FILETIME: high 1 and low 5 give 4294967301. The cast comes
    // before the shift because shifting a 32-bit value by 32 is undefined.
    return (static_cast<std::uint64_t>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
}

void Win32ProcessOps::CloseHandle(ProcessHandle handle) {
    if (handle) ::CloseHandle(AsHandle(handle));
}

}  // namespace quillon::win32
