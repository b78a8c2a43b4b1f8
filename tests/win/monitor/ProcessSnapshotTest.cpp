// Walking a process snapshot buffer: damaged buffers end the walk, never read past the end.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "win32/engine/ProcessSnapshot.h"

namespace quillon::test {
namespace {

using win32::nt::SystemProcessInformation;
using win32::nt::SystemThreadInformation;

// Builds a buffer of entries: each with `threads` thread records and its name after them.
struct SnapshotBuilder {
    struct Entry {
        std::uint32_t pid;
        std::uint32_t threads;
        std::wstring name;
    };
    std::vector<std::uint64_t> storage;
    std::vector<std::size_t> offsets;

    std::size_t Build(const std::vector<Entry>& entries) {
        std::size_t size = 0;
        for (const auto& e : entries) {
            offsets.push_back(size);
            size += sizeof(SystemProcessInformation) + e.threads * sizeof(SystemThreadInformation) +
                    ((e.name.size() * 2 + 7) & ~std::size_t{7});
        }
        storage.assign(size / 8, 0);
        auto* base = reinterpret_cast<std::byte*>(storage.data());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            auto* info = Info(i);
            info->NextEntryOffset = i + 1 < entries.size() ? static_cast<ULONG>(offsets[i + 1] - offsets[i]) : 0;
            info->NumberOfThreads = entries[i].threads;
            info->UniqueProcessId = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(entries[i].pid));
            info->UserTime.QuadPart = 10;
            info->KernelTime.QuadPart = 5;
            auto* name = reinterpret_cast<wchar_t*>(base + offsets[i] + sizeof(SystemProcessInformation) +
                                                    entries[i].threads * sizeof(SystemThreadInformation));
            std::memcpy(name, entries[i].name.data(), entries[i].name.size() * 2);
            info->ImageName.Buffer = entries[i].name.empty() ? nullptr : name;
            info->ImageName.Length = static_cast<USHORT>(entries[i].name.size() * 2);
        }
        return size;
    }
    SystemProcessInformation* Info(std::size_t i) {
        return reinterpret_cast<SystemProcessInformation*>(reinterpret_cast<std::byte*>(storage.data()) + offsets[i]);
    }
};

std::vector<win32::SnapshotEntry> Walk(const void* buffer, std::size_t bytes) {
    std::vector<win32::SnapshotEntry> out;
    win32::WalkProcessSnapshot(buffer, bytes, [&](const win32::SnapshotEntry& e) { out.push_back(e); });
    return out;
}

TEST(ProcessSnapshot, WalksWellFormedEntries) {
    SnapshotBuilder b;
    const std::size_t size = b.Build({{0, 2, L""}, {4, 1, L"System"}, {1234, 3, L"notepad.exe"}});
    const auto entries = Walk(b.storage.data(), size);
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(0u, entries[0].pid);
    EXPECT_TRUE(entries[0].imageName.empty());
    EXPECT_EQ(2u, entries[0].threadCount);
    EXPECT_EQ(L"System", entries[1].imageName);
    EXPECT_EQ(1234u, entries[2].pid);
    EXPECT_EQ(L"notepad.exe", entries[2].imageName);
    EXPECT_EQ(3u, entries[2].threadCount);
    EXPECT_EQ(15u, entries[2].cpuTime);
}

TEST(ProcessSnapshot, DamagedBuffersEndTheWalkInsideTheBuffer) {
    {  // a thread count far beyond the entry is cut to what the entry holds
        SnapshotBuilder b;
        const std::size_t size = b.Build({{8, 2, L"a.exe"}, {12, 1, L"b.exe"}});
        b.Info(0)->NumberOfThreads = 100000;
        const auto entries = Walk(b.storage.data(), size);
        ASSERT_EQ(2u, entries.size());
        EXPECT_LE(entries[0].threadCount, 2u);
    }
    {  // a next offset past the end stops after the entry
        SnapshotBuilder b;
        const std::size_t size = b.Build({{8, 1, L"a.exe"}, {12, 1, L"b.exe"}});
        b.Info(0)->NextEntryOffset = 0x7FFFFFF0;
        EXPECT_EQ(1u, Walk(b.storage.data(), size).size());
    }
    {  // a last entry whose next offset leaves no room for another header
        SnapshotBuilder b;
        const std::size_t size = b.Build({{8, 1, L"a.exe"}, {12, 1, L"b.exe"}});
        b.Info(0)->NextEntryOffset = static_cast<ULONG>(size - 8);
        EXPECT_EQ(1u, Walk(b.storage.data(), size).size());
    }
    {  // a name pointing outside the buffer, or longer than it, is dropped
        SnapshotBuilder b;
        const std::size_t size = b.Build({{8, 1, L"a.exe"}, {12, 1, L"b.exe"}});
        static const wchar_t outside[] = L"elsewhere.exe";
        b.Info(0)->ImageName.Buffer = const_cast<wchar_t*>(outside);
        b.Info(1)->ImageName.Length = 0xFFFE;
        const auto entries = Walk(b.storage.data(), size);
        ASSERT_EQ(2u, entries.size());
        EXPECT_TRUE(entries[0].imageName.empty());
        EXPECT_TRUE(entries[1].imageName.empty());
    }
    {  // a buffer shorter than one entry, and no buffer at all
        SnapshotBuilder b;
        const std::size_t size = b.Build({{8, 1, L"a.exe"}});
        EXPECT_EQ(0u, Walk(b.storage.data(), sizeof(SystemProcessInformation) - 1).size());
        EXPECT_EQ(0u, Walk(nullptr, size).size());
        // cut inside the threads: the entry is seen without the threads that do not fit
        const auto entries = Walk(b.storage.data(), sizeof(SystemProcessInformation) + 8);
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(0u, entries[0].threadCount);
    }
}

}  // namespace
}  // namespace quillon::test
