#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/modes/Looks.h"

namespace quillon::ui {
namespace {

TEST(Looks, UsedMemoryTextIsReadableOnItsSwatchInEveryLook) {
    struct Case {
        TQNGUIKind look;
        TColor text;  // drawn on the used-memory swatch
    };
    const Case cases[] = {
        {TQNGUIKind::qngkClassic, 0xFFFFFF},      // the look's navy on bright red is unreadable: white
        {TQNGUIKind::qngkClassicBlue, 0xFFFFFF},  // the look's own white on dark blue
        {TQNGUIKind::qngkModern, 0x696969},       // the look's own grey on pale pink
    };
    for (const Case& c : cases) {
        TLookState look;
        look.Apply(c.look);
        EXPECT_EQ(look.UsedMemText, c.text) << static_cast<int>(c.look);
        EXPECT_GE(std::abs(Brightness(look.UsedMemText) - Brightness(look.UsedMemSwatch)), 125);
        EXPECT_EQ(look.UsedMemSwatch, LookTable(c.look).UsedMemSwatch) << "the look's colours stay";
    }
}

TEST(Looks, ReadableTextKeepsAReadableColourAndOtherwisePicksWhiteOrBlack) {
    EXPECT_EQ(ReadableTextOn(0xFFFFFF, 0x000080), 0x000080u);
    EXPECT_EQ(ReadableTextOn(0xFF0000, 0x000080), 0xFFFFFFu);
    EXPECT_EQ(ReadableTextOn(0xFFFF00, 0xFFFFFF), 0x000000u);  // white on yellow: black
    EXPECT_EQ(ReadableTextOn(0x203653, 0x203653), 0xFFFFFFu);
}

}  // namespace
}  // namespace quillon::ui
