#pragma once
// The receiver table of one hook kind as it lies in the shared memory block that every copy of
// Hooklet.dll maps (one block per kind). The layout is fixed because copies in other processes
// read it; all access happens under the kind's named mutex. Header only (used by the DLL).
//
// Shared block, 2064 bytes:            Receiver table, 2056 bytes:
//   0  8  HookCallback (HHOOK, 0=none)    0  4  Count (0..127)
//   8  2056 Receivers                     4  4  padding
//                                         8  2048 128 entries of 16 bytes
// Entry: 0 1 filtering flag (1 = sent, may block; 0 = posted), 1 7 padding, 8 8 window handle.
// Only 127 entries are ever used. Entries 0..Count-1 are valid and unordered.

#include <cstddef>
#include <cstdint>

namespace quillon::hook {

struct THookReceiver {
    std::uint8_t Filtering;
    std::uint8_t Padding[7];
    std::uint64_t Window;  // HWND value
};

inline constexpr int kReceiverSlots = 128;
inline constexpr int kMaxReceivers = 127;

struct THookReceivers {
    std::int32_t Count;
    std::int32_t Padding;
    THookReceiver Receivers[kReceiverSlots];
};

struct TSharedHookData {
    std::uint64_t HookCallback;  // HHOOK value of the installed hook, 0 = none
    THookReceivers Receivers;
};

static_assert(sizeof(THookReceiver) == 16 && offsetof(THookReceiver, Window) == 8);
static_assert(sizeof(THookReceivers) == 2056 && offsetof(THookReceivers, Receivers) == 8);
static_assert(sizeof(TSharedHookData) == 2064 && offsetof(TSharedHookData, Receivers) == 8);

// The number of valid entries. Any process of the session can write the shared block, so a
// count outside 0..127 is read as the nearest bound instead of walking past the table.
inline int UsedReceivers(const THookReceivers& table) noexcept {
    const std::int32_t count = table.Count;
    if (count < 0) return 0;
    return count > kMaxReceivers ? kMaxReceivers : static_cast<int>(count);
}

// Index of the first entry of `window`, or -1.
inline int FindReceiver(const THookReceivers& table, std::uint64_t window) noexcept {
    const int used = UsedReceivers(table);
    for (int i = 0; i < used; ++i)
        if (table.Receivers[i].Window == window) return i;
    return -1;
}

// Writes the entry at index Count; false (nothing written) when 127 entries are in use.
inline bool AppendReceiver(THookReceivers& table, std::uint64_t window, bool filtering) noexcept {
    const int used = UsedReceivers(table);
    if (used >= kMaxReceivers) return false;
    THookReceiver& entry = table.Receivers[used];
    entry = THookReceiver{};
    entry.Filtering = filtering ? 1 : 0;
    entry.Window = window;
    table.Count = used + 1;
    return true;
}

// Removes entry `index` by moving the last entry into its slot; an index outside the valid
// entries is ignored.
inline void RemoveReceiver(THookReceivers& table, int index) noexcept {
    const int used = UsedReceivers(table);
    if (index < 0 || index >= used) return;
    if (index != used - 1) table.Receivers[index] = table.Receivers[used - 1];
    table.Count = used - 1;
}

}  // namespace quillon::hook
