// Cost of one process-list gathering after warm-up, side by side with the bare
// NtQuerySystemInformation call it is built on and with a naive Toolhelp32 enumeration that
// opens every process. Runs them interleaved, prints medians in microseconds. Also times what
// the gathering adds where the system reports no thread states (Wine): one suspend-count query
// per process.
// Usage: monitor_bench.exe [ROUNDS] [CHILDREN]
// CHILDREN extra idle processes (quillon_test_child.exe beside this program) make the process
// list longer, closer to a desktop's few hundred processes than Wine's handful.

#include <windows.h>
#include <objbase.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "win32/engine/NtApi.h"
#include "win32/engine/ProcessGatherer.h"
#include "win32/engine/ProcessSnapshot.h"
#include "win32/util/UniqueHandle.h"

using namespace quillon;
using Clock = std::chrono::steady_clock;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

template <typename F>
double TimeUs(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// What a simple monitor would do: list processes with Toolhelp32 and open each one for its
// path, working set and CPU times.
std::size_t NaiveEnumeration() {
    std::size_t seen = 0;
    win32::unique_hfile snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snap) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Process32FirstW(snap.get(), &entry); ok; ok = Process32NextW(snap.get(), &entry)) {
        win32::unique_handle process(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID));
        if (!process) continue;
        const HANDLE h = process.get();
        wchar_t path[MAX_PATH];
        DWORD size = MAX_PATH;
        QueryFullProcessImageNameW(h, 0, path, &size);
        PROCESS_MEMORY_COUNTERS counters{};
        GetProcessMemoryInfo(h, &counters, sizeof(counters));
        FILETIME created, exited, kernel, user;
        GetProcessTimes(h, &created, &exited, &kernel, &user);
        ++seen;
    }
    return seen;
}

}  // namespace

// Starts `count` idle child processes; they end with the returned job handle.
win32::unique_handle StartChildren(int count) {
    win32::unique_handle job(CreateJobObjectW(nullptr, nullptr));
    if (!job || count <= 0) return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self, n);
    dir.resize(dir.find_last_of(L'\\') + 1);
    for (int i = 0; i < count; ++i) {
        std::wstring line = L"\"" + dir + L"quillon_test_child.exe\" --no-stdin";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
            break;
        AssignProcessToJobObject(job.get(), pi.hProcess);
        win32::unique_handle process(pi.hProcess), thread(pi.hThread);
    }
    Sleep(1000);  // let them settle
    return job;
}

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 40;
    const win32::unique_handle children = StartChildren(argc > 2 ? std::atoi(argv[2]) : 0);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the gatherer's shell calls, as on the monitor thread

    std::vector<std::uint64_t> buffer;
    ULONG used = 0;
    if (!win32::nt::QuerySystemInformation(win32::nt::kSystemProcessInformation, buffer, used)) {
        std::fputs("NtQuerySystemInformation failed\n", stderr);
        return 1;
    }
    const auto query = win32::nt::ntdll().NtQuerySystemInformation;
    const ULONG bytes = static_cast<ULONG>(buffer.size() * sizeof(std::uint64_t));

    win32::TProcessGatherer gatherer;
    std::vector<TProcessRecord> records;
    gatherer.Gather(records);  // warm-up: static facts of every process, buffer size
    gatherer.Gather(records);
    NaiveEnumeration();

    // One thread handle per process, opened once, as the gatherer keeps them.
    std::vector<win32::unique_handle> probes;
    win32::WalkProcessSnapshot(buffer.data(), used, [&](const win32::SnapshotEntry& e) {
        if (e.threadCount == 0) return;
        const auto tid = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(e.Thread(0).UniqueThread));
        if (HANDLE h = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, tid)) probes.emplace_back(h);
    });
    const auto queryThread = win32::nt::ntdll().NtQueryInformationThread;

    std::vector<double> bare, gather, naive, suspendCounts;
    std::size_t naiveCount = 0;
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(TimeUs([&] { query(win32::nt::kSystemProcessInformation, buffer.data(), bytes, &used); }));
        gather.push_back(TimeUs([&] { gatherer.Gather(records); }));
        naive.push_back(TimeUs([&] { naiveCount = NaiveEnumeration(); }));
        suspendCounts.push_back(TimeUs([&] {
            for (const auto& h : probes) {
                ULONG count = 0;
                queryThread(h.get(), win32::nt::kThreadSuspendCount, &count, sizeof(count), nullptr);
            }
        }));
    }
    const double b = Median(bare), g = Median(gather), n = Median(naive), s = Median(suspendCounts);
    std::printf("processes: %zu in the snapshot, %zu opened by the naive enumeration; rounds: %d\n", records.size(),
                naiveCount, rounds);
    std::printf("median bare NtQuerySystemInformation: %10.1f us\n", b);
    std::printf("median gathering (TProcessGatherer):  %10.1f us  (%.2f x bare; target <= 1.5)\n", g, g / b);
    std::printf("median naive Toolhelp32 + open each:  %10.1f us  (%.2f x gathering; target >= 3)\n", n, n / g);
    std::printf("median suspend-count queries alone:   %10.1f us  (%zu processes; only where thread states are all 0)\n",
                s, probes.size());
    std::printf("gathering minus those (estimate):     %10.1f us  (%.2f x bare)\n", g - s, (g - s) / b);
    CoUninitialize();
    return 0;
}
