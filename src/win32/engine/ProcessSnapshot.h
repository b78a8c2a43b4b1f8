#pragma once
// Walks the buffer of NtQuerySystemInformation(SystemProcessInformation). Every offset and count
// is checked against the buffer, so a short or damaged buffer ends the walk instead of reading
// past its end. Entries are copied out, since they need not be aligned (Wine packs them).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "win32/engine/NtApi.h"

namespace quillon::win32 {

struct SnapshotEntry {
    std::uint32_t pid = 0;
    std::int64_t createTime = 0;  // 100 ns since 1601; with the pid it identifies a process
    std::uint64_t cpuTime = 0;    // user + kernel, 100 ns
    std::uint64_t workingSet = 0; // bytes
    std::uint32_t sessionId = 0;
    std::int32_t basePriority = 0; // as the system reports it (see PriorityClassOfBase)
    std::wstring_view imageName;  // points into the buffer
    const std::byte* threads = nullptr;  // points into the buffer; may be unaligned (Wine)
    std::uint32_t threadCount = 0;       // only the threads that lie wholly inside the buffer

    // Thread `i` (< threadCount), copied out so that an unaligned buffer is read safely.
    nt::SystemThreadInformation Thread(std::uint32_t i) const;
};

// Calls `visit` for each entry in buffer order. Returns the number of entries visited.
std::size_t WalkProcessSnapshot(const void* buffer, std::size_t bytes,
                                const std::function<void(const SnapshotEntry&)>& visit);

}  // namespace quillon::win32
