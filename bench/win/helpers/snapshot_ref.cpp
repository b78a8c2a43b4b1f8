// The second reference of the cost benchmark: what asking the system for the figures Quillon
// shows costs by itself on this system, without Quillon. Every 2.5 s (the process list's
// interval) it takes the system's process snapshot (NtQuerySystemInformation,
// SystemProcessInformation). With --all it also asks one thread of each process for its suspend
// count through a kept handle (the least a monitor must do for an exact "suspended" answer where
// the snapshot carries no thread states, as under Wine), and every second the memory status, the
// system times and each processor's times (what the load gauges show). No window, no other work.
// Ends when the named event given with --exit-event is set (default "QuillonCostBenchEnd").

#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <cwchar>
#include <unordered_map>
#include <vector>

namespace {

using QuerySystem = LONG(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
using QueryThread = LONG(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
constexpr ULONG kSystemProcessorPerformanceInformation = 8;
constexpr ULONG kSystemProcessInformation = 5;
constexpr ULONG kThreadSuspendCount = 35;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);

// The leading fields of SYSTEM_PROCESS_INFORMATION and SYSTEM_THREAD_INFORMATION (64 bit).
struct ProcessEntry {
    ULONG NextEntryOffset;
    ULONG NumberOfThreads;
    BYTE Reserved1[48];
    UNICODE_STRING ImageName;
    LONG BasePriority;
    HANDLE UniqueProcessId;
};
constexpr std::size_t kProcessEntrySize = 0x100;  // threads follow the fixed part
struct ThreadEntry {
    LARGE_INTEGER KernelTime, UserTime, CreateTime;
    ULONG WaitTime;
    PVOID StartAddress;
    CLIENT_ID ClientId;
    LONG Priority, BasePriority;
    ULONG ContextSwitches, ThreadState, WaitReason;
};

struct Probe {
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    bool seen = false;
};

// One process snapshot; with `probes`, one suspend-count question per process.
void Snapshot(QuerySystem querySystem, QueryThread queryThread, std::vector<std::uint64_t>& buffer,
              std::unordered_map<DWORD, Probe>* probes) {
    ULONG used = 0;
    LONG status;
    while ((status = querySystem(kSystemProcessInformation, buffer.data(),
                                 static_cast<ULONG>(buffer.size() * sizeof(buffer[0])), &used)) == kInfoLengthMismatch)
        buffer.resize(buffer.size() * 2);
    if (status < 0 || !probes) return;
    for (auto& p : *probes) p.second.seen = false;
    auto* at = reinterpret_cast<const BYTE*>(buffer.data());
    for (;;) {
        const auto* e = reinterpret_cast<const ProcessEntry*>(at);
        if (e->NumberOfThreads > 0) {
            const auto* t = reinterpret_cast<const ThreadEntry*>(at + kProcessEntrySize);
            const DWORD tid = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(t->ClientId.UniqueThread));
            Probe& pr = (*probes)[static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(e->UniqueProcessId))];
            if (pr.threadId != tid) {
                if (pr.thread) CloseHandle(pr.thread);
                pr.thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, tid);
                pr.threadId = tid;
            }
            pr.seen = true;
            ULONG count = 0;
            if (pr.thread) queryThread(pr.thread, kThreadSuspendCount, &count, sizeof(count), nullptr);
        }
        if (e->NextEntryOffset == 0) break;
        at += e->NextEntryOffset;
    }
    for (auto it = probes->begin(); it != probes->end();) {
        if (it->second.seen) {
            ++it;
        } else {
            if (it->second.thread) CloseHandle(it->second.thread);
            it = probes->erase(it);
        }
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    const bool all = std::wcsstr(commandLine, L"--all") != nullptr;
    const wchar_t* eventName = L"QuillonCostBenchEnd";
    if (const wchar_t* e = std::wcsstr(commandLine, L"--exit-event "); e) eventName = e + 13;
    HANDLE end = CreateEventW(nullptr, TRUE, FALSE, eventName);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto querySystem = reinterpret_cast<QuerySystem>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")));
    const auto queryThread = reinterpret_cast<QueryThread>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationThread")));
    if (!end || !querySystem || !queryThread) return 1;

    std::vector<std::uint64_t> buffer(64 * 1024);
    std::vector<std::uint64_t> processors(1024);
    std::unordered_map<DWORD, Probe> probes;
    // Ticks of half a second: the load every second tick, the process snapshot every fifth.
    for (unsigned tick = 0;; ++tick) {
        if (all && tick % 2 == 0) {
            MEMORYSTATUSEX memory{sizeof(memory)};
            GlobalMemoryStatusEx(&memory);
            FILETIME idle, kernel, user;
            GetSystemTimes(&idle, &kernel, &user);
            ULONG used = 0;
            querySystem(kSystemProcessorPerformanceInformation, processors.data(),
                        static_cast<ULONG>(processors.size() * sizeof(processors[0])), &used);
        }
        if (tick % 5 == 0) Snapshot(querySystem, queryThread, buffer, all ? &probes : nullptr);
        if (WaitForSingleObject(end, 500) != WAIT_TIMEOUT) break;
    }
    for (auto& p : probes)
        if (p.second.thread) CloseHandle(p.second.thread);
    CloseHandle(end);
    return 0;
}
