#include "win32/engine/ProcessGatherer.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "win32/engine/NtApi.h"
#include "win32/engine/ProcessFacts.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

std::atomic<long> gLiveHandles{0};

// The closer of the monitor's process handles; runs on whichever thread drops the last copy.
void CloseMonitorHandle(ProcessHandle raw) {
    ::CloseHandle(reinterpret_cast<HANDLE>(raw));
    gLiveHandles.fetch_sub(1, std::memory_order_relaxed);
}

std::int64_t Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

constexpr std::size_t kMaxPathFacts = 1024;  // distinct executables remembered

// Wine reports its own class codes as a process's base priority, Windows the base priority.
bool ReportsClassCodes() {
    static const bool wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

}  // namespace

std::uint32_t PriorityClassOfBase(std::int32_t base, bool classCodes) {
    if (classCodes) {
        switch (base) {
            case 1: return IDLE_PRIORITY_CLASS;
            case 2: return NORMAL_PRIORITY_CLASS;
            case 3: return HIGH_PRIORITY_CLASS;
            case 4: return REALTIME_PRIORITY_CLASS;
            case 5: return BELOW_NORMAL_PRIORITY_CLASS;
            case 6: return ABOVE_NORMAL_PRIORITY_CLASS;
            default: return 0;
        }
    }
    switch (base) {
        case 4: return IDLE_PRIORITY_CLASS;
        case 6: return BELOW_NORMAL_PRIORITY_CLASS;
        case 7:  // normal in the background or foreground where the system separates them
        case 8:
        case 9: return NORMAL_PRIORITY_CLASS;
        case 10: return ABOVE_NORMAL_PRIORITY_CLASS;
        case 13: return HIGH_PRIORITY_CLASS;
        case 24: return REALTIME_PRIORITY_CLASS;
        default: return 0;  // set some other way: the engine asks the process
    }
}

long TProcessGatherer::LiveProcessHandles() { return gLiveHandles.load(std::memory_order_relaxed); }

TProcessGatherer::TProcessGatherer() {
    LARGE_INTEGER f;
    if (QueryPerformanceFrequency(&f) && f.QuadPart > 0) ticksPerSecond_ = f.QuadPart;
    const DWORD n = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    processorCount_ = n > 0 ? n : 1;
}

bool TProcessGatherer::Gather(std::vector<TProcessRecord>& records) noexcept {
    try {
        ULONG used = 0;
        if (!nt::QuerySystemInformation(nt::kSystemProcessInformation, buffer_, used)) return false;
        const std::int64_t now = Now();
        // Wall time since the previous snapshot, in 100 ns, over all processors.
        const double capacity = lastSnapshotTicks_ == 0 ? 0.0
                                : static_cast<double>(now - lastSnapshotTicks_) * 1e7 /
                                      static_cast<double>(ticksPerSecond_) * processorCount_;

        for (auto& entry : tracked_) entry.second.seen = false;
        std::vector<TProcessRecord> fresh;
        fresh.reserve(tracked_.size() + 16);

        WalkProcessSnapshot(buffer_.data(), used, [&](const SnapshotEntry& e) {
            auto it = tracked_.find(e.pid);
            if (it != tracked_.end() && it->second.seen) return;  // listed twice: keep the first
            double cpuShare = 0.0;
            if (it == tracked_.end() || it->second.createTime != e.createTime) {
                // First sight of this process (or its id now belongs to a new one): the old
                // entry and its handle reference go, the static facts are gathered anew.
                Tracked born;
                born.createTime = e.createTime;
                born.lastCpuTime = e.cpuTime;
                Learn(e, born);
                if (it == tracked_.end())
                    it = tracked_.emplace(e.pid, std::move(born)).first;
                else
                    it->second = std::move(born);
            } else if (capacity > 0.0) {
                const std::uint64_t delta = e.cpuTime > it->second.lastCpuTime ? e.cpuTime - it->second.lastCpuTime : 0;
                cpuShare = std::clamp(static_cast<double>(delta) / capacity * 100.0, 0.0, 100.0);
            }
            Tracked& t = it->second;
            t.seen = true;
            t.lastCpuTime = e.cpuTime;

            TProcessRecord r;
            r.PID = e.pid;
            r.Handle = t.handle;
            r.Name = t.facts.name;
            r.ImageName = t.facts.imageName;
            r.CommandLine = t.facts.commandLine;
            r.VMCounters.WorkingSetSize = e.workingSet;
            r.Performance.CPUUsage = cpuShare;
            r.IsSuspended = IsSuspended(e, t);
            r.System = t.facts.system;
            r.VersionInfo.Description = t.facts.description;
            r.VersionInfo.ProductName = t.facts.productName;
            r._ImageIndex = t.facts.imageIndex;
            r.PriorityClass = PriorityClassOfBase(e.basePriority, ReportsClassCodes());
            fresh.push_back(std::move(r));
        });

        // Processes gone from the snapshot: the monitor drops its handle reference now; the
        // handle itself closes when the last copy of a record holding it is gone.
        for (auto it = tracked_.begin(); it != tracked_.end();)
            it = it->second.seen ? std::next(it) : tracked_.erase(it);
        lastSnapshotTicks_ = now;
        records.swap(fresh);
        return true;
    } catch (...) {  // out of memory: keep the previous records, try again next interval
        return false;
    }
}

void TProcessGatherer::Learn(const SnapshotEntry& e, Tracked& t) {
    Facts& f = t.facts;
    if (e.pid == 0)
        f.name = "[System Idle Process]";
    else if (e.pid == 4)
        f.name = "System";
    else
        f.name = ToUtf8(e.imageName);

    HANDLE raw = OpenProcessWithFallback(e.pid);
    if (raw) {
        gLiveHandles.fetch_add(1, std::memory_order_relaxed);
        t.handle = ProcessHandleRef::Owned(reinterpret_cast<ProcessHandle>(raw), &CloseMonitorHandle);
    }
    const std::wstring path = QueryImagePath(raw);
    f.imageName = ToUtf8(path);
    f.commandLine = ToUtf8(QueryCommandLine(raw));
    bool hasUser = false;
    const bool ntAuthority = IsNtAuthorityAccount(raw, hasUser);
    f.system = e.pid < 5 || ntAuthority || (!hasUser && e.sessionId <= 1);

    const PathFacts& pf = FactsOfPath(path);
    f.description = pf.description;
    f.productName = pf.productName;
    f.imageIndex = pf.imageIndex;
}

const TProcessGatherer::PathFacts& TProcessGatherer::FactsOfPath(const std::wstring& path) {
    std::wstring key = path;
    if (!key.empty()) CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
    if (auto it = pathFacts_.find(key); it != pathFacts_.end()) return it->second;

    if (svchostIcon_ < 0) svchostIcon_ = SvchostIconIndex();
    PathFacts pf;
    const VersionTexts texts = ReadVersionTexts(path);
    pf.description = ToUtf8(texts.description);
    pf.productName = ToUtf8(texts.productName);
    pf.imageIndex = SystemIconIndex(path, svchostIcon_);
    if (pathFacts_.size() >= kMaxPathFacts) pathFacts_.clear();  // a day of throw-away executables
    return pathFacts_.emplace(std::move(key), std::move(pf)).first->second;
}

bool TProcessGatherer::IsSuspended(const SnapshotEntry& e, Tracked& t) {
    if (e.threadCount == 0) return false;
    bool anyState = false;
    bool allSuspended = true;
    for (std::uint32_t i = 0; i < e.threadCount; ++i) {
        const nt::SystemThreadInformation th = e.Thread(i);
        if (th.ThreadState != 0 || th.WaitReason != 0) anyState = true;
        if (th.ThreadState != nt::kThreadStateWaiting ||
            (th.WaitReason != nt::kWaitReasonSuspended && th.WaitReason != nt::kWaitReasonWrSuspended))
            allSuspended = false;
    }
    if (anyState) return allSuspended;

    // No thread reports a state (Wine reports none; on Windows only a process still being
    // created): ask the threads' suspend counts instead. One thread is checked through a kept
    // handle; only when it is suspended are the others asked.
    const auto query = nt::ntdll().NtQueryInformationThread;
    if (!query) return false;
    const auto suspendCount = [&](HANDLE thread) -> ULONG {
        ULONG count = 0;
        return thread && query(thread, nt::kThreadSuspendCount, &count, sizeof(count), nullptr) == nt::kStatusSuccess
                   ? count
                   : 0;
    };
    const auto threadId = [&](std::uint32_t i) {
        return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(e.Thread(i).UniqueThread));
    };
    if (!t.probeThread || t.probeThreadId != threadId(0)) {
        t.probeThread.reset(OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, threadId(0)));
        t.probeThreadId = threadId(0);
    }
    if (suspendCount(t.probeThread.get()) == 0) return false;
    for (std::uint32_t i = 1; i < e.threadCount; ++i) {
        unique_handle thread(OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, threadId(i)));
        if (suspendCount(thread.get()) == 0) return false;
    }
    return true;
}

}  // namespace quillon::win32
