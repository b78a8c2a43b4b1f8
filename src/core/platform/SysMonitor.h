#pragma once
// The system monitor as the engine sees it: the latest machine load sample.

#include <cstdint>

namespace quillon {

class ISysMonitor {
public:
    virtual ~ISysMonitor() = default;

    // All three return the latest sample without waiting; callable from the UI thread at any time.
    // Whole machine, percent 0..100; 0 when the measurement falls outside that range.
    virtual double GetCPUUsage() const = 0;
    virtual std::uint64_t FreePhysMemory() const = 0;   // bytes
    virtual std::uint64_t TotalPhysMemory() const = 0;  // bytes
};

}  // namespace quillon
