// Painting of the drawn panel: controls outside the update region are left alone, and what is
// painted matches a full paint; the mouse lighting a control repaints that control only, and
// the panel asks to hear the mouse leave only while a control is lit.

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
    CountingSquare(int& count, ui::TColor color, bool interactive = false)
        : count_(count), color_(color), interactive_(interactive) {}
    void Paint(Painter& p, const WidgetState& st) override {
        ++count_;
        p.Fill(Bounds(), st.hot ? 0x000000 : color_);
    }
    bool Interactive() const override { return interactive_; }

private:
    int& count_;
    ui::TColor color_;
    bool interactive_;
};

// Paints the host on WM_PAINT and hands it the mouse.
bool HostMessages(WidgetHost& host, UINT msg, LPARAM lp, LRESULT& r) {
    r = 0;
    const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    switch (msg) {
        case WM_ERASEBKGND: r = 1; return true;
        case WM_PAINT: host.Paint(0xFFFFFF); return true;
        case WM_MOUSEMOVE: host.OnMouseMove(pt); return true;
        case WM_MOUSELEAVE: host.OnMouseLeave(); return true;
        default: return false;
    }
}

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

// Under Wine a window that asks to hear the mouse leave costs a poll every few hundred
// milliseconds while the mouse rests on it.
TEST(WidgetHostPaint, TheMouseRepaintsOnlyTheControlsItLightsAndAsksForTheLeaveOnlyOverOne) {
    WidgetHost host;
    uitest::TestWindow window{[&host](UINT msg, WPARAM, LPARAM lp, LRESULT& r) { return HostMessages(host, msg, lp, r); }};
    host.Attach(window.hwnd(), 96);
    std::vector<int> paints(3, 0);
    for (int i = 0; i < 3; ++i) {
        const ui::TBounds b{10 + 100 * i, 10, 40, 40};
        host.Make<CountingSquare>([b] { return b; }, {}, paints[static_cast<std::size_t>(i)], 0x00FF00, true);
    }
    SetWindowPos(window.hwnd(), HWND_TOPMOST, 100, 100, 400, 120, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(window.hwnd());
    ASSERT_EQ(paints, (std::vector<int>{1, 1, 1}));

    const auto moveTo = [&](int x, int y) {
        POINT pt{x, y};
        ClientToScreen(window.hwnd(), &pt);
        SetCursorPos(pt.x, pt.y);
        SendMessageW(window.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        UpdateWindow(window.hwnd());
    };
    const auto asked = [&] {
        TRACKMOUSEEVENT q{sizeof(q), TME_QUERY};
        return TrackMouseEvent(&q) && q.hwndTrack == window.hwnd() && (q.dwFlags & TME_LEAVE) != 0;
    };
    moveTo(80, 30);  // the empty panel between the squares
    EXPECT_FALSE(asked());
    EXPECT_EQ(paints, (std::vector<int>{1, 1, 1}));
    moveTo(30, 30);
    EXPECT_TRUE(asked());
    EXPECT_EQ(paints, (std::vector<int>{2, 1, 1}));
    moveTo(230, 30);  // from the first square to the last: the middle one stays as it is
    EXPECT_EQ(paints, (std::vector<int>{3, 1, 2}));
    moveTo(240, 40);  // within the lit square: nothing to repaint
    EXPECT_EQ(paints, (std::vector<int>{3, 1, 2}));
    moveTo(80, 30);
    EXPECT_FALSE(asked()) << "off the controls the panel no longer asks";
    EXPECT_EQ(paints, (std::vector<int>{3, 1, 3}));

    // Lit, then the mouse jumps out of the window: the leave unlights the square.
    moveTo(130, 30);
    EXPECT_EQ(paints, (std::vector<int>{3, 2, 3}));
    SetCursorPos(700, 700);
    MSG msg;
    const DWORD end = GetTickCount() + 3000;
    while (paints[1] < 3 && GetTickCount() < end) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(20);
    }
    EXPECT_EQ(paints, (std::vector<int>{3, 3, 3}));
    HDC dc = GetDC(window.hwnd());
    const COLORREF middle = GetPixel(dc, 130, 30);
    ReleaseDC(window.hwnd(), dc);
    if (middle != CLR_INVALID) {
        EXPECT_EQ(middle, RGB(0x00, 0xFF, 0x00));  // drawn unlit again
    }
}

}  // namespace
}  // namespace quillon::win32
