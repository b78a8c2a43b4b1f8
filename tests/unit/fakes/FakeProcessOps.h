/*
 * Keeps processes in a map and lets code under test open, query and change them as if they were
 * real. A handle is simply the pid, so after OpenProcess the other operations cast it back and
 * look the process up again. Changes such as a new priority class or a suspension are stored in
 * the entry, where a test can read them afterwards. Failures are arranged through the map and the
 * two pid sets.
 */
#pragma once
// Process operations over an in-memory set of processes; handles are process ids.

#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/ProcessOps.h"

namespace quillon::test {

class FakeProcessOps final : public IProcessOps {
public:
    struct Process {
        std::uint32_t priorityClass = 0x20;
        std::uint64_t workingSet = 0;
        bool suspended = false;
        std::uint64_t creationTime = 0;  // 0: cannot be read
    };
    std::map<std::uint32_t, Process> processes;  // by pid; absent = cannot be opened
    std::set<std::uint32_t> deniedPriorityChange;
    // Processes whose every operation throws (a failing step in the middle of a pass).
    std::set<std::uint32_t> throwing;
    // Handles in the order they were closed. Closing is just recorded: the same handle still works
    // afterwards, and closing it twice gives two entries.
    std::vector<ProcessHandle> closed;
    int openCount = 0;

    ProcessHandle OpenProcess(std::uint32_t, std::uint32_t pid) override {
        // Looking up with count keeps an unknown pid from being inserted into the map. A failed
        // open returns 0 and leaves openCount unchanged.
        if (!processes.count(pid)) return 0;
        ++openCount;
        return pid;
    }
    std::uint32_t GetPriorityClass(ProcessHandle h) override {
        ThrowIfMarked(h);
        auto it = processes.find(static_cast<std::uint32_t>(h));
        return it == processes.end() ? 0 : it->second.priorityClass;
    }
    bool SetPriorityClass(ProcessHandle h, std::uint32_t cls) override {
        ThrowIfMarked(h);
        auto it = processes.find(static_cast<std::uint32_t>(h));
        // A denied change looks the same to the caller as a vanished process: false, with the
        // stored class untouched.
        if (it == processes.end() || deniedPriorityChange.count(it->first)) return false;
        it->second.priorityClass = cls;
        return true;
    }
    std::uint64_t GetWorkingSetSize(ProcessHandle h) override {
        auto it = processes.find(static_cast<std::uint32_t>(h));
        return it == processes.end() ? 0 : it->second.workingSet;
    }
    bool EmptyWorkingSet(ProcessHandle h) override {
        ThrowIfMarked(h);
        auto it = processes.find(static_cast<std::uint32_t>(h));
        if (it == processes.end()) return false;
        it->second.workingSet = 0;
        return true;
    }
    std::int32_t SuspendProcess(ProcessHandle h) override {
        auto it = processes.find(static_cast<std::uint32_t>(h));
        if (it == processes.end()) return -1;
        // A flag, not a count, so a single resume undoes any number of suspends.
        it->second.suspended = true;
        return 0;
    }
    std::int32_t ResumeProcess(ProcessHandle h) override {
        auto it = processes.find(static_cast<std::uint32_t>(h));
        if (it == processes.end()) return -1;
        it->second.suspended = false;
        return 0;
    }
    std::uint64_t GetCreationTime(ProcessHandle h) override {
        auto it = processes.find(static_cast<std::uint32_t>(h));
        return it == processes.end() ? 0 : it->second.creationTime;
    }
    void CloseHandle(ProcessHandle h) override { closed.push_back(h); }

private:
    // Called before the lookup by the priority calls and EmptyWorkingSet, so a marked pid throws
    // there even if it is absent from processes.
    void ThrowIfMarked(ProcessHandle h) const {
        if (throwing.count(static_cast<std::uint32_t>(h))) throw std::runtime_error("process operation failed");
    }
};

}  // namespace quillon::test
