/*
 * Checks the receiver table kept in the shared hook block: adding, finding and removing entries,
 * its capacity, its handling of a damaged count, and its byte layout. Entries are packed at the
 * front and Count tells how many are in use, so each operation depends on Count and removal may
 * change an entry's index. The last test covers the packing of mouse positions into one message
 * value.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "hook/HookTypes.h"
#include "hook/ReceiverTable.h"

namespace quillon::hook {
namespace {

TEST(ReceiverTable, AppendFindAndRemoveMovesTheLastEntryIntoTheGap) {
    THookReceivers table{};
    ASSERT_TRUE(AppendReceiver(table, 0x10, false));
    ASSERT_TRUE(AppendReceiver(table, 0x20, true));
    ASSERT_TRUE(AppendReceiver(table, 0x30, false));
    EXPECT_EQ(table.Count, 3);
    EXPECT_EQ(FindReceiver(table, 0x20), 1);
    EXPECT_EQ(table.Receivers[1].Filtering, 1);
    EXPECT_EQ(FindReceiver(table, 0x40), -1);

    RemoveReceiver(table, 0);  // the last entry (0x30) takes slot 0
    EXPECT_EQ(table.Count, 2);
    EXPECT_EQ(table.Receivers[0].Window, 0x30u);
    EXPECT_EQ(FindReceiver(table, 0x10), -1);
    RemoveReceiver(table, 1);  // removing the last entry moves nothing
    EXPECT_EQ(table.Count, 1);
    EXPECT_EQ(table.Receivers[0].Window, 0x30u);
    // With one entry left, index 1 is the first unused slot and 127 the last slot of the array;
    // neither may lower Count.
    for (int outside : {-1, 1, 127}) RemoveReceiver(table, outside);
    EXPECT_EQ(table.Count, 1);
}

TEST(ReceiverTable, HoldsAtMost127Entries) {
    THookReceivers table{};
    for (std::uint64_t w = 1; w <= 127; ++w) ASSERT_TRUE(AppendReceiver(table, w, false));
    EXPECT_FALSE(AppendReceiver(table, 999, false));  // the 128th slot is never used
    EXPECT_EQ(table.Count, 127);
    // The window in the last slot is still 0, so the refused append wrote nothing there.
    EXPECT_EQ(table.Receivers[127].Window, 0u);
    RemoveReceiver(table, 126);
    EXPECT_TRUE(AppendReceiver(table, 999, false));
}

TEST(ReceiverTable, ACorruptCountNeverLeadsOutsideTheTable) {
    // The block is writable by every process of the session.
    THookReceivers table{};
    table.Count = 100000;
    EXPECT_EQ(UsedReceivers(table), 127);
    EXPECT_EQ(FindReceiver(table, 0x55), -1);
    EXPECT_FALSE(AppendReceiver(table, 0x55, false));
    // The removal works from the clamped count of 127 and stores 126, which also repairs the
    // damaged value.
    RemoveReceiver(table, 126);
    EXPECT_EQ(table.Count, 126);

    table.Count = -5;
    EXPECT_EQ(UsedReceivers(table), 0);
    // Unused slots hold window 0, so a search that ran past the used entries would wrongly find
    // this one.
    EXPECT_EQ(FindReceiver(table, 0), -1);
    ASSERT_TRUE(AppendReceiver(table, 0x55, true));
    // The append counts from the clamped 0, giving 1 and not -4.
    EXPECT_EQ(table.Count, 1);
    EXPECT_EQ(FindReceiver(table, 0x55), 0);
}

TEST(ReceiverTable, SharedBlockLayoutIsByteExact) {
    TSharedHookData block{};
    block.HookCallback = 0x1122334455667788ull;
    ASSERT_TRUE(AppendReceiver(block.Receivers, 0xAABBCCDDull, true));
    ASSERT_TRUE(AppendReceiver(block.Receivers, 0x0102ull, false));
    // 2064 bytes are 8 for the callback, 8 for Count with its padding, and 128 entries of 16
    // bytes.
    unsigned char bytes[2064];
    std::memcpy(bytes, &block, sizeof(bytes));
    // Reads a little-endian number from the raw bytes, so the offsets are checked without relying
    // on the struct's fields: bytes 02 01 give 0x0102.
    auto le = [&](std::size_t at, std::size_t width) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t(bytes[at + i]) << (8 * i);
        return v;
    };
    EXPECT_EQ(le(0, 8), 0x1122334455667788ull);
    EXPECT_EQ(le(8, 4), 2u);                   // Count
    EXPECT_EQ(bytes[16], 1);                   // entry 0: filtering flag
    EXPECT_EQ(le(16 + 8, 8), 0xAABBCCDDull);   // entry 0: window
    EXPECT_EQ(bytes[32], 0);                   // entry 1 at 8 + 8 + 16
    EXPECT_EQ(le(32 + 8, 8), 0x0102ull);
}

// y fills the upper 16 bits and x the lower: 200 is 0xC8 and 100 is 0x64, giving 0x00C80064. For x
// = 70000 (0x11170) only 0x1170 is kept, and the 1 above it comes from y.
TEST(HookTypes, MousePositionPacksLow16BitsOfEachCoordinateSignExtended) {
    struct Case {
        int x, y;
        std::int64_t packed;
    } cases[] = {
        {0, 0, 0},
        {100, 200, 0x00C80064},
        {-10, 5, 0x0005FFF6},                       // x on a monitor left of the primary one
        {3, -2, static_cast<std::int32_t>(0xFFFE0003u)},  // negative y: sign-extended to 64 bits
        {70000, 1, 0x00011170},                     // only the low 16 bits of x count
    };
    for (const auto& c : cases) EXPECT_EQ(PackMousePosition(c.x, c.y), c.packed) << c.x << "," << c.y;
    EXPECT_LT(PackMousePosition(3, -2), 0);
}

}  // namespace
}  // namespace quillon::hook
