#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/ticker/TickerResult.h"
#include "win32/ui/html/TickerControl.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {
namespace {

HWND MakeParent() {
    return CreateWindowExW(0, L"STATIC", L"home", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 120, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// Pumps messages until `done` or the timeout.
template <typename Done>
bool PumpUntil(Done done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

// The window's pixels as they are on the screen (0x00RRGGBB, rows top-down).
std::vector<std::uint32_t> GrabScreen(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    void* bits = nullptr;
    unique_hbitmap dib(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    unique_hdc mem(CreateCompatibleDC(nullptr));
    if (!dib || !mem) return {};
    HDC screen = GetDC(nullptr);
    {
        SelectObjectGuard select(mem.get(), dib.get());
        BitBlt(mem.get(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    }
    ReleaseDC(nullptr, screen);
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> out(p, p + static_cast<std::size_t>(w) * h);
    for (auto& c : out) c &= 0xFFFFFF;
    return out;
}

TEST(TickerControl, RunsTwoLoopsThenHides) {
    HWND parent = MakeParent();
    ASSERT_NE(parent, nullptr);
    const RECT button{10, 80, 90, 110};
    auto ticker = CreateResultTicker(parent, button);
    ASSERT_TRUE(ticker);
    RECT r{};
    GetWindowRect(ticker->hwnd(), &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 90);
    EXPECT_EQ(r.bottom, 80);  // just above the button
    EXPECT_FALSE(IsWindowVisible(ticker->hwnd()));

    // the main window's handler of OnMarqueeDeactivated
    std::vector<bool> events;
    int wraps = 0;
    bool optimizeEnabled = false;  // the run's feedback disabled the button before the result
    auto& m = ticker->Model();
    m.OnMarqueeDeactivated = [&](bool activated) {
        events.push_back(activated);
        const auto s = ticker::TickerActivationChanged(activated, false, optimizeEnabled);
        ShowWindow(ticker->hwnd(), s.TickerVisible ? SW_SHOWNA : SW_HIDE);
        optimizeEnabled = s.OptimizeEnabled;
    };
    m.OnWrap = [&] { ++wraps; };

    ticker::ShowTickerResult(m, "<b>OK</b>");
    EXPECT_EQ(events, std::vector<bool>{true});
    EXPECT_TRUE(IsWindowVisible(ticker->hwnd()));
    EXPECT_TRUE(ticker->TimerRunning());
    EXPECT_FALSE(optimizeEnabled);

    // Mid-run the screen shows the moving text on the ticker's colour: what the ticks scrolled
    // and painted strip by strip.
    ASSERT_TRUE(PumpUntil([&] { return m.NewestOffset() >= 60; }, 10000));
    const auto pixels = GrabScreen(ticker->hwnd());
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[static_cast<std::size_t>(10) * 80 + 1], 0x203653u);  // left edge, not reached yet
    int bright = 0;
    for (std::uint32_t c : pixels) bright += (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 200;
    EXPECT_GT(bright, 5);  // the white text

    EXPECT_TRUE(PumpUntil([&] { return events.size() >= 2; }, 30000));
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
    EXPECT_EQ(wraps, 2);
    EXPECT_FALSE(IsWindowVisible(ticker->hwnd()));
    EXPECT_FALSE(ticker->TimerRunning());
    EXPECT_TRUE(optimizeEnabled);

    ticker.reset();
    DestroyWindow(parent);
}

// While the system's high contrast is on the ticker is drawn in its colours: the dark ticker
// colour becomes the text colour, the white text the window colour; a repaint picks the change up.
TEST(TickerControl, HighContrastRepaintsInTheSystemsColours) {
    HWND parent = MakeParent();
    ASSERT_NE(parent, nullptr);
    auto ticker = CreateResultTicker(parent, RECT{10, 80, 290, 110});
    ASSERT_TRUE(ticker);
    std::optional<ui::access::THighContrastPalette> contrast;
    ticker->HighContrast = [&] { return contrast; };
    ShowWindow(ticker->hwnd(), SW_SHOWNA);
    auto& m = ticker->Model();
    ticker::ShowTickerResult(m, "<b>Verbesserung</b>");
    ASSERT_TRUE(PumpUntil([&] { return m.NewestOffset() >= 100; }, 10000));
    auto count = [](const std::vector<std::uint32_t>& px, std::uint32_t colour) {
        return std::count(px.begin(), px.end(), colour);
    };
    const std::size_t leftEdge = static_cast<std::size_t>(10) * 280 + 1;  // the text is far to the right
    auto before = GrabScreen(ticker->hwnd());
    ASSERT_EQ(before.size(), 280u * 20u);
    EXPECT_EQ(before[leftEdge], 0x203653u);
    EXPECT_GT(count(before, 0xFFFFFF), 5);

    // Black window, yellow text, cyan highlight: none of them is a colour of the ticker.
    contrast = ui::access::THighContrastPalette{0x000000, 0xFFFF00, 0x00FFFF};
    InvalidateRect(ticker->hwnd(), nullptr, FALSE);
    PumpUntil([] { return false; }, 200);
    const auto after = GrabScreen(ticker->hwnd());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[leftEdge], 0xFFFF00u) << "the ticker colour becomes the text colour";
    EXPECT_GT(count(after, 0x000000), 5) << "the text is drawn in the window colour";
    EXPECT_EQ(count(after, 0x203653), 0);
    EXPECT_EQ(count(after, 0xFFFFFF), 0);

    ticker.reset();
    DestroyWindow(parent);
}

TEST(TickerControl, DestroyingWhileRunningStopsEveryTick) {
    HWND parent = MakeParent();
    ASSERT_NE(parent, nullptr);
    for (int i = 0; i < 10; ++i) {
        auto ticker = std::make_unique<TTickerControl>();
        ASSERT_TRUE(ticker->Create(parent, {0, 0, 100, 20}, true));
        ticker->Model().SetStep(5);
        ticker::ShowTickerResult(ticker->Model(), "Optimierung ergab <b>keine Verbesserung</b>");
        ASSERT_TRUE(ticker->TimerRunning());
        PumpUntil([] { return false; }, 30);
        if (i % 2) DestroyWindow(ticker->hwnd());  // the window first, then the object
        ticker.reset();
    }
    PumpUntil([] { return false; }, 50);  // late ticks would touch freed objects here
    DestroyWindow(parent);
}

}  // namespace
}  // namespace quillon::win32
