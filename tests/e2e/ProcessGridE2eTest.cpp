#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "Screenshot.h"
#include "ui/window/MainLayout.h"

namespace quillon::e2e {
namespace {

HWND FindGrid(HWND main) { return FindWindowExW(main, nullptr, L"QuillonProcessGrid", nullptr); }

TEST(ProcessGridE2e, ExpandedWindowShowsProcessRowsAndAClickMovesTheSelection) {
    StartedProcess app = StartBeside(L"Quillon.exe");
    ASSERT_TRUE(app.process);
    HWND window = WaitForWindow(app.pid, L"Velmora Quillon Pro", 30000);
    ASSERT_NE(window, nullptr);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    auto S = [dpi](int v) { return MulDiv(v, dpi, 96); };

    // Expand: the grid is at the right of the window.
    RECT client{};
    GetClientRect(window, &client);
    const ui::TMainLayout collapsed = ui::ComputeMainLayout(MulDiv(client.right, 96, dpi), MulDiv(client.bottom, 96, dpi));
    const ui::TBounds b = collapsed.btnExpandCollaps;
    const LPARAM lp = MAKELPARAM(S(b.Left + b.Width / 2), S(b.Top + b.Height / 2));
    PostMessageW(window, WM_MOUSEMOVE, 0, lp);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, lp);
    PostMessageW(window, WM_LBUTTONUP, 0, lp);
    HWND grid = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (grid = FindGrid(window)) != nullptr && IsWindowVisible(grid); }, 10000));

    // Column 3 of the first data row starts at 44 + 32 + 99 = 175 design pixels. Row 1 is the
    // current row (selection colour) once the first refresh has filled the grid (2.5 s ticks).
    auto cell = [&](int row) {
        const RECT r{S(175 + 50), S(row * 32 + 4), S(175 + 56), S(row * 32 + 8)};
        RECT inMain = r;
        MapWindowPoints(grid, window, reinterpret_cast<POINT*>(&inMain), 2);
        return AverageColor(window, inMain);
    };
    EXPECT_TRUE(WaitFor([&] { return cell(1) == 0xFEECA5u; }, 15000)) << std::hex << cell(1);
    EXPECT_TRUE(SaveWindowShot(window, L"process_grid"));
    EXPECT_NE(cell(2), 0xFEECA5u);

    // A click on the second data row selects it (the table may be re-sorted meanwhile; the
    // selection keeps its row).
    const LPARAM row2 = MAKELPARAM(S(300), S(2 * 32 + 10));
    PostMessageW(grid, WM_MOUSEMOVE, 0, row2);
    PostMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, row2);
    PostMessageW(grid, WM_LBUTTONUP, 0, row2);
    EXPECT_TRUE(WaitFor([&] { return cell(2) == 0xFEECA5u && cell(1) != 0xFEECA5u; }, 5000));

    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(app.process.get(), 20000) != WAIT_OBJECT_0) TerminateProcess(app.process.get(), 1);
}

}  // namespace
}  // namespace quillon::e2e
