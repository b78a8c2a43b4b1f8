#pragma once
// Small fakes of the platform services the window's passes use.

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "platform/HotkeyRegistrar.h"
#include "platform/MessagePump.h"
#include "platform/ProcessOps.h"
#include "platform/SysMonitor.h"

namespace quillon::test {

// Passes every call on to `inner` and records each OpenProcess as (access, pid).
class RecordingProcessOps final : public IProcessOps {
public:
    explicit RecordingProcessOps(IProcessOps& inner) : inner_(inner) {}
    std::vector<std::pair<std::uint32_t, std::uint32_t>> opens;

    ProcessHandle OpenProcess(std::uint32_t access, std::uint32_t pid) override {
        opens.emplace_back(access, pid);
        return inner_.OpenProcess(access, pid);
    }
    std::uint32_t GetPriorityClass(ProcessHandle h) override { return inner_.GetPriorityClass(h); }
    bool SetPriorityClass(ProcessHandle h, std::uint32_t c) override { return inner_.SetPriorityClass(h, c); }
    std::uint64_t GetWorkingSetSize(ProcessHandle h) override { return inner_.GetWorkingSetSize(h); }
    bool EmptyWorkingSet(ProcessHandle h) override { return inner_.EmptyWorkingSet(h); }
    std::int32_t SuspendProcess(ProcessHandle h) override { return inner_.SuspendProcess(h); }
    std::int32_t ResumeProcess(ProcessHandle h) override { return inner_.ResumeProcess(h); }
    std::uint64_t GetCreationTime(ProcessHandle h) override { return inner_.GetCreationTime(h); }
    void CloseHandle(ProcessHandle h) override { inner_.CloseHandle(h); }

private:
    IProcessOps& inner_;
};

// Counts its calls and runs `onPump` (a handler arriving in the middle of a pass).
class FakeMessagePump final : public IMessagePump {
public:
    int calls = 0;
    std::function<void()> onPump;
    void ProcessMessages() override {
        ++calls;
        if (onPump) onPump();
    }
};

class FakeSysMonitor final : public ISysMonitor {
public:
    double cpu = 0.0;
    std::uint64_t free = 0;
    std::uint64_t total = 0;
    double GetCPUUsage() const override { return cpu; }
    std::uint64_t FreePhysMemory() const override { return free; }
    std::uint64_t TotalPhysMemory() const override { return total; }
    // Memory load in percent (total 1000 bytes).
    void SetMemoryLoad(double percent) {
        total = 1000;
        free = static_cast<std::uint64_t>(1000.0 - percent * 10.0);
    }
};

// The system's hotkey table as Windows keeps it: a combination can be registered once,
// whoever asks (also the same window under the same id).
class FakeHotkeySystem {
public:
    using Combo = std::pair<std::uint32_t, std::uint32_t>;  // modifiers, key
    std::map<Combo, std::pair<const void*, int>> owners;     // combo -> (registrar, id)
};

class FakeHotkeyRegistrar final : public IHotkeyRegistrar {
public:
    explicit FakeHotkeyRegistrar(FakeHotkeySystem& system) : system_(system) {}
    bool RegisterHotKey(int id, std::uint32_t modifiers, std::uint32_t key) override {
        ++registerCalls;
        const auto combo = FakeHotkeySystem::Combo{modifiers, key};
        if (system_.owners.count(combo)) return false;
        system_.owners[combo] = {this, id};
        return true;
    }
    bool UnregisterHotKey(int id) override {
        for (auto it = system_.owners.begin(); it != system_.owners.end(); ++it)
            if (it->second.first == this && it->second.second == id) {
                system_.owners.erase(it);
                return true;
            }
        return false;
    }
    // The combination registered under `id`, if any.
    bool Holds(int id, std::uint32_t modifiers, std::uint32_t key) const {
        auto it = system_.owners.find({modifiers, key});
        return it != system_.owners.end() && it->second.first == this && it->second.second == id;
    }
    int registerCalls = 0;

private:
    FakeHotkeySystem& system_;
};

}  // namespace quillon::test
