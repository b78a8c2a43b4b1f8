/*
 * Walks the variable-length entries of a system process snapshot and hands each to a callback as a
 * SnapshotEntry. Counts, offsets and the name pointer are checked against the buffer's size before
 * use. The entry's threads and image name are views into the buffer, so they last only as long as
 * it stays unchanged.
 */
#include "win32/engine/ProcessSnapshot.h"

#include <algorithm>
#include <cstring>

namespace quillon::win32 {

// Copies the structure out, so the source needs no alignment. There is no range check: i must be
// below threadCount.
nt::SystemThreadInformation SnapshotEntry::Thread(std::uint32_t i) const {
    nt::SystemThreadInformation t;
    std::memcpy(&t, threads + static_cast<std::size_t>(i) * sizeof(t), sizeof(t));
    return t;
}

std::size_t WalkProcessSnapshot(const void* buffer, std::size_t bytes,
                                const std::function<void(const SnapshotEntry&)>& visit) {
    const auto* base = static_cast<const std::byte*>(buffer);
    std::size_t offset = 0;
    std::size_t visited = 0;
    constexpr std::size_t kHeader = sizeof(nt::SystemProcessInformation);
    constexpr std::size_t kThread = sizeof(nt::SystemThreadInformation);
    // Testing offset <= bytes first keeps the unsigned subtraction from wrapping.
    while (base && offset <= bytes && bytes - offset >= kHeader) {
        nt::SystemProcessInformation header;
        std::memcpy(&header, base + offset, kHeader);
        const nt::SystemProcessInformation* info = &header;
        SnapshotEntry e;
        e.pid = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(info->UniqueProcessId));
        e.createTime = info->CreateTime.QuadPart;
        e.cpuTime = static_cast<std::uint64_t>(info->UserTime.QuadPart) +
                    static_cast<std::uint64_t>(info->KernelTime.QuadPart);
        e.workingSet = info->WorkingSetSize;
        e.sessionId = info->SessionId;
        e.basePriority = info->BasePriority;

        // The entry ends at the next one (or at the buffer's end for the last).
        const std::size_t entryEnd =
            info->NextEntryOffset != 0 && info->NextEntryOffset <= bytes - offset ? offset + info->NextEntryOffset : bytes;
        const std::size_t threadRoom = entryEnd > offset + kHeader ? entryEnd - offset - kHeader : 0;
        // The reported thread count is cut to what fits: 10 threads with room for 3 whole
        // structures become 3.
        const std::size_t threads = std::min<std::size_t>(info->NumberOfThreads, threadRoom / kThread);
        e.threads = base + offset + kHeader;
        e.threadCount = static_cast<std::uint32_t>(threads);

        // The name lies somewhere inside the buffer (usually after the threads).
        const auto name = reinterpret_cast<std::uintptr_t>(info->ImageName.Buffer);
        // Clearing the lowest bit drops a stray odd byte, so 9 bytes count as 8, or 4 characters.
        const std::size_t nameBytes = info->ImageName.Length & ~std::size_t{1};
        const auto first = reinterpret_cast<std::uintptr_t>(base);
        // The pointer is absolute, so names resolve only in the buffer the system filled; in a
        // copy elsewhere they normally stay empty.
        if (name != 0 && name % alignof(wchar_t) == 0 && name >= first && name - first <= bytes &&
            bytes - (name - first) >= nameBytes)
            e.imageName = std::wstring_view(reinterpret_cast<const wchar_t*>(name), nameBytes / sizeof(wchar_t));

        visit(e);
        ++visited;
        // Entries only move forward; anything else ends the walk.
        if (info->NextEntryOffset == 0 || info->NextEntryOffset > bytes - offset) break;
        offset += info->NextEntryOffset;
    }
    return visited;
}

}  // namespace quillon::win32
