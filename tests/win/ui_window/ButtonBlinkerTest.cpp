#include <gtest/gtest.h>

#include <vector>

#include "TestWindow.h"
#include "win32/ui/ButtonBlinker.h"

namespace quillon::win32 {
namespace {

constexpr UINT kStep = WM_APP + 7;

struct BlinkFixture {
    uitest::TestWindow window;
    std::unique_ptr<ButtonBlinker> blinker;
    std::vector<std::pair<std::string, bool>> seen;  // button name, visible after each step

    BlinkFixture() {
        blinker = std::make_unique<ButtonBlinker>(window.hwnd(), kStep, [] {});
        window.handler = [this](UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
            if (msg != kStep || !blinker) return false;
            r = blinker->OnStepMessage(wp, lp);
            auto* b = reinterpret_cast<ui::TGlowButton*>(lp);
            seen.emplace_back(b->Name, b->Visible);
            return true;
        };
    }
};

TEST(ButtonBlinker, HidesShowsTwiceAndEndsVisible) {
    BlinkFixture f;
    ui::TGlowButton a{"w7btnSaveProfile"}, b{"w7btnChangeToProfile"};
    a.Visible = false;  // hidden before: still ends visible
    ASSERT_TRUE(f.blinker->AnimateW7Button(a));
    uitest::PumpFor(200);
    ASSERT_TRUE(f.blinker->AnimateW7Button(b));  // several blinks at once
    EXPECT_TRUE(uitest::PumpUntil([&] { return f.blinker->RunningBlinks() == 0; }, 6000));
    std::vector<bool> stepsA, stepsB;
    for (const auto& [name, visible] : f.seen) (name == a.Name ? stepsA : stepsB).push_back(visible);
    const std::vector<bool> expected{false, true, false, true, true};
    EXPECT_EQ(stepsA, expected);
    EXPECT_EQ(stepsB, expected);
    EXPECT_TRUE(a.Visible);
    EXPECT_TRUE(b.Visible);
}

TEST(ButtonBlinker, AGoneBlinkerNeverTouchesTheButtonAgain) {
    BlinkFixture f;
    ui::TGlowButton button{"w7btnSaveProfile"};
    ASSERT_TRUE(f.blinker->AnimateW7Button(button));
    uitest::PumpFor(700);  // hidden, then shown
    const DWORD start = GetTickCount();
    f.blinker.reset();  // the window goes away in the middle of the blink
    EXPECT_LT(GetTickCount() - start, 1000u) << "cancelling must not wait for the blink to end";
    const bool visibleAtEnd = button.Visible;
    const std::size_t steps = f.seen.size();
    button.Name = "changed";  // any later step would show up in `seen` with this name
    uitest::PumpFor(2500);
    EXPECT_EQ(button.Visible, visibleAtEnd);
    EXPECT_EQ(f.seen.size(), steps);
}

}  // namespace
}  // namespace quillon::win32
