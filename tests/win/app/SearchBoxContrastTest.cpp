// The home page's search box answers its colours in the system's high contrast as the drawn
// controls around it do.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <optional>

#include "../ui_window/TestWindow.h"
#include "app/HostCommon.h"
#include "app/MainWindow.h"
#include "win32/util/UniqueHandle.h"

namespace quillon {
namespace {

TEST(SearchBox, RedTextOnWhiteBecomesTheSystemsColoursInHighContrast) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    app::MainWindow window;
    ASSERT_TRUE(window.Create(SW_SHOW, false));
    uitest::PumpFor(1000);
    const HWND search = GetDlgItem(window.hwnd(), app::kIdSearch);
    ASSERT_NE(search, nullptr);
    SetWindowTextW(search, L"kein solcher Prozess");  // nothing found: red
    uitest::PumpFor(100);
    std::optional<ui::access::THighContrastPalette> contrast;
    window.SetHighContrastSource([&] { return contrast; });
    win32::unique_hdc dc(CreateCompatibleDC(nullptr));
    struct Answer {
        COLORREF text, back, brush;
    };
    auto ask = [&] {
        const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
            window.hwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(search)));
        LOGBRUSH lb{};
        GetObjectW(brush, sizeof lb, &lb);
        return Answer{GetTextColor(dc.get()), GetBkColor(dc.get()), lb.lbColor};
    };
    const Answer look = ask();
    EXPECT_EQ(look.text, RGB(255, 0, 0));
    EXPECT_EQ(look.back, RGB(255, 255, 255));
    EXPECT_EQ(look.brush, RGB(255, 255, 255));
    // Black window, yellow text, cyan highlight: red stands out in the highlight colour.
    contrast = ui::access::THighContrastPalette{0x000000, 0xFFFF00, 0x00FFFF};
    const Answer high = ask();
    EXPECT_EQ(high.text, RGB(0, 255, 255));
    EXPECT_EQ(high.back, RGB(0, 0, 0));
    EXPECT_EQ(high.brush, RGB(0, 0, 0));
    PostMessageW(window.hwnd(), WM_CLOSE, 0, 0);
    uitest::PumpFor(1500);
}

}  // namespace
}  // namespace quillon
