#include "ui/access/HighContrast.h"

#include <gtest/gtest.h>

namespace quillon::ui::access {
namespace {

TEST(HighContrast, ColoursKeepTheirSideOfTheContrast) {
    const THighContrastPalette black{0x000000, 0xFFFFFF, 0x1AEBFF};  // "Kontrast schwarz"-like
    struct Case {
        TColor look;
        TColor mapped;
        const char* what;
    } cases[] = {
        {0xFFFFFF, 0x000000, "white panel: the window colour"},
        {0xF3F7FD, 0x000000, "near-white button face"},
        {0x696969, 0xFFFFFF, "grey text: the text colour"},
        {0x000000, 0xFFFFFF, "black text"},
        {0x15498F, 0x1AEBFF, "the look's blue ink: an accent"},
        {0xE81123, 0x1AEBFF, "red close glow"},
        {0x87ADD8, 0x000000, "pale blue border: spread below the accent limit"},
        {0x808080, 0x000000, "mid grey: bright enough for the window side"},  // 128 is the limit itself
        {0x7F7F7F, 0xFFFFFF, "just darker: the text side"},
    };
    for (const Case& c : cases) EXPECT_EQ(HighContrastColor(c.look, black), c.mapped) << c.what;
}

TEST(HighContrast, TitleTextStaysReadableOnItsBar) {
    // White caption on the blue title bar: bar and text must not end up the same colour in
    // either high-contrast scheme.
    const THighContrastPalette schemes[] = {{0x000000, 0xFFFFFF, 0x1AEBFF}, {0xFFFFFF, 0x000000, 0x37006E}};
    for (const THighContrastPalette& p : schemes)
        EXPECT_NE(HighContrastColor(0x15498F, p), HighContrastColor(0xFFFFFF, p));
}

}  // namespace
}  // namespace quillon::ui::access
