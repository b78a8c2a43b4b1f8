// Timed harness for the scrolling HTML label under Wine, at the size of the message dialog's
// text area: setting and laying out very long texts, and painting and scrolling them. Prints
// medians.

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "win32/ui/GdiPlus.h"
#include "win32/ui/html/HtmlLabel.h"

namespace {

double Millis(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
    return static_cast<double>(b.QuadPart - a.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

template <typename F>
void Time(const char* what, int runs, F&& f) {
    LARGE_INTEGER fr, a, b;
    QueryPerformanceFrequency(&fr);
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QueryPerformanceCounter(&a);
        f(i);
        QueryPerformanceCounter(&b);
        t.push_back(Millis(a, b, fr));
    }
    std::sort(t.begin(), t.end());
    std::printf("%s: median %.3f ms, p95 %.3f ms (%d runs)\n", what, t[t.size() / 2], t[t.size() * 95 / 100], runs);
}

std::string Lines(int count, int variant) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Zeile " + std::to_string(i + variant) + " mit <b>etwas</b> Text<br>";
    return text;
}

}  // namespace

int main() {
    using namespace quillon;
    win32::EnsureGdiplus();
    const HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    win32::THtmlLabel label;
    if (!parent || !label.Create(parent, RECT{10, 10, 421, 215}, 1)) {
        std::printf("cannot create the label\n");
        return 1;
    }
    label.SetFont({"Segoe UI", 10});
    label.SetScrollable(true);
    win32::unique_hdc mem(CreateCompatibleDC(nullptr));
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 411, -205, 1, 32, BI_RGB};
    void* bits = nullptr;
    win32::unique_hbitmap bmp(CreateDIBSection(mem.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    win32::SelectObjectGuard sel(mem.get(), bmp.get());
    auto paint = [&] {
        RECT rc{};
        GetClientRect(label.hwnd(), &rc);
        label.PaintTo(mem.get(), rc.right, rc.bottom);
    };

    Time("2000 lines: set text and lay out", 10, [&](int i) {
        label.SetText(Lines(2000, i));
        label.Layout();
    });
    label.ScrollTo(label.Layout().Height / 2);
    Time("2000 lines: paint in the middle", 50, [&](int) { paint(); });
    Time("2000 lines: one line down and paint", 50, [&](int) {
        SendMessageW(label.hwnd(), WM_KEYDOWN, VK_DOWN, 0);
        paint();
    });
    Time("one word of 100000 letters: set text and lay out", 5, [&](int i) {
        label.SetText(std::string(100000, static_cast<char>('a' + i % 26)));
        label.Layout();
    });
    Time("one word of 100000 letters: paint", 10, [&](int) { paint(); });
    std::printf("scroll bar with 2000 lines: %s\n", (label.SetText(Lines(2000, 0)), label.HasScrollBar()) ? "yes" : "no");
    DestroyWindow(parent);
    return 0;
}
