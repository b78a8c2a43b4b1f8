#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <optional>

#include "TestWindow.h"
#include "win32/ui/TourBubble.h"

namespace quillon::win32 {
namespace {

using uitest::GrabScreen;
using uitest::PumpFor;

// The bubble follows the system's high contrast: when the mode comes on (the message the system
// sends to top-level windows), the bubble, its text window and its pictures are drawn anew in
// the system's colours.
TEST(TourBubble, HighContrastRepaintsBubbleTextAndPicturesInTheSystemsColours) {
    uitest::TestWindow owner;
    ShowWindow(owner.hwnd(), SW_SHOWNOACTIVATE);
    TourBubble bubble;
    ASSERT_TRUE(bubble.Create(owner.hwnd()));
    std::optional<ui::access::THighContrastPalette> contrast;
    bubble.HighContrast = [&] { return contrast; };
    bubble.Show("Kopf", "<img src=\"help\"> Text <b>fett</b> und <a href=\"x\">Link</a>", RECT{200, 400, 260, 430},
                ui::TPopupDirection::pdTopCenter, 96);
    PumpFor(300);
    const HWND text = GetWindow(bubble.hwnd(), GW_CHILD);
    ASSERT_NE(text, nullptr);
    RECT t{};
    GetWindowRect(text, &t);
    // The white panel around the text, and a point of the header row left of its caption.
    const RECT panel{t.left - 6, t.top - 2, t.right + 6, t.bottom + 2};
    const RECT header{t.left - 8, t.top - 20, t.left - 7, t.top - 19};
    auto count = [](const std::vector<std::uint32_t>& px, std::uint32_t colour) {
        return std::count(px.begin(), px.end(), colour);
    };
    const auto before = GrabScreen(panel);
    ASSERT_FALSE(before.empty());
    EXPECT_GT(count(before, 0xFFFFFF), static_cast<long>(before.size() / 2));
    EXPECT_EQ(GrabScreen(header), std::vector<std::uint32_t>{0xDAEAFD});

    // Black window, yellow text, cyan highlight: none of them is a colour of the bubble.
    contrast = ui::access::THighContrastPalette{0x000000, 0xFFFF00, 0x00FFFF};
    SendMessageW(bubble.hwnd(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    PumpFor(300);
    const auto after = GrabScreen(panel);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(count(after, 0xFFFFFF), 0) << "no white left: panel, text window and picture backgrounds";
    EXPECT_GT(count(after, 0x000000), static_cast<long>(after.size() / 2)) << "the window colour";
    EXPECT_GT(count(after, 0xFFFF00), 20) << "the black text in the text colour";
    EXPECT_GT(count(after, 0x00FFFF), 20) << "the link and the picture's blue in the highlight colour";
    EXPECT_EQ(GrabScreen(header), std::vector<std::uint32_t>{0x000000}) << "the light blue header";
    // The close button at the header's right: its cross stays visible (not highlight on highlight).
    const auto close = GrabScreen(RECT{t.right - 16, t.top - 30, t.right + 8, t.top - 6});
    EXPECT_GT(count(close, 0xFFFF00), 3) << "the cross in the text colour";
}

}  // namespace
}  // namespace quillon::win32
