// Timed harness for the scrolling HTML label under Wine, at the size of the message dialog's
// text area: setting and laying out very long texts, and painting and scrolling them. Prints
// medians.

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/dialog/YesNoDlg.h"
#include "win32/ui/GdiPlus.h"
#include "win32/ui/YesNoDlgWindow.h"
#include "win32/ui/html/HtmlLabel.h"

namespace {

// Times a scrollable label with very long texts, then a whole message dialog from its creation to
// its first paint. The label steps depend on their order: each paint or scroll step works on the
// text that the step before it left in the label. Label paints go to a memory bitmap, while the
// dialog paints its real window and is closed from its own shown callback.
double Millis(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
    return static_cast<double>(b.QuadPart - a.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// runs must be at least 1. With few runs p95 is simply the slowest one: 10 runs read t[5] and
// t[9], 5 runs read t[2] and t[4].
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

// variant shifts the line numbers, so each run gets a different text of the same shape:
// Lines(2000, 1) counts from 2 to 2001.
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
    // Reads the client size afresh for each paint, since a standard scroll bar takes its width
    // from the client area.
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
        // Sent, not posted, so the key is handled before paint() runs; no message loop is needed.
        SendMessageW(label.hwnd(), WM_KEYDOWN, VK_DOWN, 0);
        paint();
    });
    Time("one word of 100000 letters: set text and lay out", 5, [&](int i) {
        label.SetText(std::string(100000, static_cast<char>('a' + i % 26)));
        label.Layout();
    });
    Time("one word of 100000 letters: paint", 10, [&](int) { paint(); });
    Time("100000 characters of short words: set text and lay out", 5, [&](int i) {
        // Each word adds 3 characters, so the loop ends at 100002, after 33334 words. Building the
        // string is part of the measured time.
        std::string words;
        while (words.size() < 100000) words += static_cast<char>('a' + i % 26) + std::string("b ");
        label.SetText(words);
        label.Layout();
    });
    // The comma operator sets the text first and drops that result; only HasScrollBar() chooses
    // between yes and no.
    std::printf("scroll bar with 2000 lines: %s\n", (label.SetText(Lines(2000, 0)), label.HasScrollBar()) ? "yes" : "no");

    // The whole dialog: creating the window and its controls, laying the message out and
    // showing it, up to the start of its message loop and its first paint. (Closing is not
    // timed: without a window manager Wine waits for the hidden window for up to two seconds.)
    for (const int lines : {3, 2000}) {
        const std::string text = Lines(lines, 0);
        std::vector<double> t;
        for (int run = 0; run < 5; ++run) {
            ui::TfmYesNoDlg dlg;
            dlg.ShowUserMessage("Quillon - Info", text, ui::inInfo, ui::kButtonsOK, false);
            win32::YesNoDlgWindow host(nullptr);
            LARGE_INTEGER fr, a, b;
            QueryPerformanceFrequency(&fr);
            // Must be set before ShowModal, which blocks until the dialog closes. RDW_UPDATENOW
            // paints the window and its children before the call returns, so b is taken after the
            // paint.
            host.OnShown = [&](HWND hwnd) {
                RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                QueryPerformanceCounter(&b);
                // Posted, so the close is handled only after this callback has returned and b is
                // already taken.
                PostMessageW(hwnd, WM_CLOSE, 0, 0);
            };
            QueryPerformanceCounter(&a);
            dlg.ShowModal(host);
            t.push_back(Millis(a, b, fr));
        }
        std::sort(t.begin(), t.end());
        std::printf("message dialog with %d lines: open and paint: median %.3f ms (5 runs)\n", lines, t[2]);
    }
    DestroyWindow(parent);
    return 0;
}
