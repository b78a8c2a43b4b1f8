#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <optional>

#include "../../unit/update/FakeUpdateService.h"
#include "TestWindow.h"
#include "win32/ui/UpdateWizardWindow.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {
namespace {

using uitest::GrabScreen;
using uitest::PumpFor;

RECT OnScreen(HWND window, RECT client) {
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// The wizard follows the system's high contrast: when the mode comes on, the blue band, the
// white page and the colours its controls are given (WM_CTLCOLOR*) become the system's.
TEST(UpdateWizardWindow, HighContrastRepaintsBandPageAndControlsInTheSystemsColours) {
    update::test::FakeUpdateService service;
    update::TUpdateWizard model(service, {1, 0, 0, 1});
    model.ShowWelcome();
    uitest::TestWindow owner;
    UpdateWizardWindow window;
    std::optional<ui::access::THighContrastPalette> contrast;
    window.HighContrast = [&] { return contrast; };
    ASSERT_TRUE(window.Create(owner.hwnd(), model));
    PumpFor(300);
    const HWND w = window.hwnd();
    RECT client{};
    GetClientRect(w, &client);
    // A point of the band below its text, and a stretch of the page between the lines and the buttons.
    const RECT band = OnScreen(w, {20, client.bottom - 12, 21, client.bottom - 11});
    const RECT page = OnScreen(w, {client.right / 2, client.bottom - 80, client.right / 2 + 40, client.bottom - 70});
    auto all = [](const std::vector<std::uint32_t>& px, std::uint32_t c) {
        return !px.empty() && std::all_of(px.begin(), px.end(), [c](std::uint32_t p) { return p == c; });
    };
    EXPECT_TRUE(all(GrabScreen(band), 0x15498F));
    EXPECT_TRUE(all(GrabScreen(page), 0xFFFFFF));
    unique_hdc dc(CreateCompatibleDC(nullptr));
    auto controlColors = [&](COLORREF& text, COLORREF& back) {
        const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(w, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.get()),
                                                                 reinterpret_cast<LPARAM>(GetWindow(w, GW_CHILD))));
        LOGBRUSH lb{};
        GetObjectW(brush, sizeof lb, &lb);
        text = GetTextColor(dc.get());
        back = GetBkColor(dc.get());
        return lb.lbColor;
    };
    COLORREF text = 0, back = 0;
    EXPECT_EQ(controlColors(text, back), RGB(255, 255, 255));
    EXPECT_EQ(text, RGB(0x20, 0x20, 0x20));

    // Black window, yellow text, green highlight: none of them is a colour of the wizard.
    contrast = ui::access::THighContrastPalette{0x000000, 0xFFFF00, 0x00FF00};
    SendMessageW(w, WM_SYSCOLORCHANGE, 0, 0);
    PumpFor(300);
    EXPECT_TRUE(all(GrabScreen(band), 0x00FF00)) << "the band in the highlight colour";
    EXPECT_TRUE(all(GrabScreen(page), 0x000000)) << "the page in the window colour";
    EXPECT_EQ(controlColors(text, back), RGB(0, 0, 0)) << "the controls' background";
    EXPECT_EQ(back, RGB(0, 0, 0));
    EXPECT_EQ(text, RGB(0xFF, 0xFF, 0)) << "their text";
}

}  // namespace
}  // namespace quillon::win32
