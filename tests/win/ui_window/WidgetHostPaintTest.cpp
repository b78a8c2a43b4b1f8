// Painting of the drawn panel: controls outside the update region are left alone, and what is
// painted matches a full paint.

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "TestWindow.h"
#include "win32/ui/WidgetHost.h"

namespace quillon::win32 {
namespace {

// A square of one colour that counts its paints.
class CountingSquare : public Widget {
public:
    CountingSquare(int& count, ui::TColor color) : count_(count), color_(color) {}
    void Paint(Painter& p, const WidgetState&) override {
        ++count_;
        p.Fill(Bounds(), color_);
    }

private:
    int& count_;
    ui::TColor color_;
};

TEST(WidgetHostPaint, TwoSeparateChangesPaintOnlyTheirControls) {
    WidgetHost host;
    uitest::TestWindow window{[&host](UINT msg, WPARAM, LPARAM, LRESULT& r) {
        r = 0;
        if (msg == WM_ERASEBKGND) {
            r = 1;
            return true;
        }
        if (msg != WM_PAINT) return false;
        host.Paint(0xFFFFFF);
        return true;
    }};
    host.Attach(window.hwnd(), 96);
    std::vector<int> paints(3, 0);
    const ui::TColor colors[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int i = 0; i < 3; ++i) {
        const ui::TBounds b{10 + 100 * i, 10, 40, 40};
        host.Make<CountingSquare>([b] { return b; }, {}, paints[static_cast<std::size_t>(i)], colors[i]);
    }
    SetWindowPos(window.hwnd(), nullptr, 0, 0, 400, 120, SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(window.hwnd(), SW_SHOWNOACTIVATE);
    UpdateWindow(window.hwnd());
    ASSERT_EQ(paints, (std::vector<int>{1, 1, 1}));

    // The first and the last square change: the rectangle round them covers the middle one too.
    RECT first{10, 10, 50, 50}, last{210, 10, 250, 50};
    InvalidateRect(window.hwnd(), &first, FALSE);
    InvalidateRect(window.hwnd(), &last, FALSE);
    UpdateWindow(window.hwnd());
    EXPECT_EQ(paints, (std::vector<int>{2, 1, 2}));

    // What is on the screen is still all three squares.
    HDC dc = GetDC(window.hwnd());
    const COLORREF middle = GetPixel(dc, 130, 30), right = GetPixel(dc, 230, 30);
    ReleaseDC(window.hwnd(), dc);
    if (middle != CLR_INVALID) {  // reading back the window is not possible on every display
        EXPECT_EQ(middle, RGB(0x00, 0xFF, 0x00));
        EXPECT_EQ(right, RGB(0x00, 0x00, 0xFF));
    }

    // One change: painted alone as before.
    InvalidateRect(window.hwnd(), &last, FALSE);
    UpdateWindow(window.hwnd());
    EXPECT_EQ(paints, (std::vector<int>{2, 1, 3}));
}

}  // namespace
}  // namespace quillon::win32
