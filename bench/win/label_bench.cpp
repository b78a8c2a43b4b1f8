// Timed harness for the HTML label under Wine: the cost of laying out one of the top-consumer
// labels after its text changed, and of painting it with an unchanged layout. Prints medians.

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/ProcessEngine.h"
#include "util/Format.h"
#include "win32/ui/DrawnIcons.h"
#include "win32/ui/GdiPlus.h"
#include "win32/ui/html/HtmlLabel.h"

namespace {

// Breaks the cost of one HTML label into timed steps and prints a line for each. The layout runs
// come first, and the paints after them reuse the label as the last of those runs left it. The
// label is painted to a DIB section and to a display-compatible back buffer, and single drawing
// calls are timed on both, so that a paint can be set against its parts. Both surfaces must
// outlive the Graphics objects and canvases built on them.
double Millis(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
    return static_cast<double>(b.QuadPart - a.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// Passes f the run number, from 0 to runs - 1, and times each call alone; sorting and printing
// stay outside the measured span. runs must be at least 1, because the results are read by index.
// With 200 runs the median is t[100] and p95 is t[190], both picked from the samples, not
// interpolated.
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

}  // namespace

int main() {
    using namespace quillon;
    win32::EnsureGdiplus();
    const HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 300, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    win32::THtmlLabel label;
    if (!parent || !label.Create(parent, RECT{10, 10, 480, 90}, 1)) {
        std::printf("cannot create the label\n");
        return 1;
    }
    label.SetFont({"Segoe UI", 9});
    // images keeps ownership and the label gets the bare handle, so the list has to stay in scope
    // for all the paints below.
    const win32::unique_himagelist images = win32::MakeWindowImageList(16);
    label.SetImages(images.get());
    const std::string templ = MostCPULabelTemplate(2, false);
    // The last argument cycles from 1.5 to 7.5, so two runs in a row never get the same text: run
    // 6 gives 7.5, run 7 gives 1.5 again.
    auto text = [&](int i) {
        return FormatText(templ,
                          {0LL, std::string_view("4242"), std::string_view("Beispielprogramm Beispiel GmbH"),
                           std::string_view("beispiel.exe"), FormatArg(1.5 + i % 7)},
                          ',');
    };
    Time("layout after a text change (CPU top-consumer label)", 200, [&](int i) {
        label.SetText(text(i));
        label.Layout();
    });
    win32::unique_hdc mem(CreateCompatibleDC(nullptr));
    BITMAPINFO bi{};
    // 470 x 80 is the label's rectangle (480 - 10 by 90 - 10). The negative height orders the rows
    // top down, so bits points at the top row.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 470, -80, 1, 32, BI_RGB};
    void* bits = nullptr;
    win32::unique_hbitmap bmp(CreateDIBSection(mem.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    win32::SelectObjectGuard sel(mem.get(), bmp.get());
    Time("paint with an unchanged layout", 200, [&](int) { label.PaintTo(mem.get(), 470, 80); });
    {
        // The label's own back buffer is compatible with the display, not a DIB section.
        HDC screen = GetDC(nullptr);
        win32::PaintBuffer buffer;
        buffer.Ensure(screen, 470, 80);
        ReleaseDC(nullptr, screen);
        Time("paint with an unchanged layout, on the label's back buffer", 200,
             [&](int) { label.PaintTo(buffer.dc(), 470, 80); });
        HIMAGELIST sys = win32::SystemSmallImageList();
        Time("  ImageList_Draw of a system icon on the back buffer", 200,
             [&](int) { ImageList_Draw(sys, 0, buffer.dc(), 0, 0, ILD_NORMAL); });
        Time("  DrawTextW 60 characters on the back buffer", 200, [&](int) {
            RECT rc{0, 0, 470, 20};
            DrawTextW(buffer.dc(), L"Anwendung: Beispielprogramm Beispiel GmbH (beispiel.exe) 12 MB", -1, &rc, DT_SINGLELINE);
        });
        Gdiplus::Graphics g(buffer.dc());
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        g.SetPageUnit(Gdiplus::UnitPixel);
        win32::TGdiPlusCanvas canvas(g, 96, {});
        const html::THtmlFont font{"Segoe UI", 9};
        Time("  canvas DrawText 60 characters on the back buffer", 200, [&](int) {
            canvas.DrawText(0, 0, "Anwendung: Beispielprogramm Beispiel GmbH (beispiel.exe) 12 MB", font, 0, false);
        });
        Time("  canvas FillRect on the back buffer", 200, [&](int) { canvas.FillRect({0, 0, 100, 20}, 0xFF0000); });
    }
    // Layout is not called by hand: whatever laying out the new text needs happens inside the two
    // timed calls.
    Time("text change, layout and paint", 200, [&](int i) {
        label.SetText(text(i));
        label.PaintTo(mem.get(), 470, 80);
    });
    // What one paint is made of.
    Time("  GDI+ graphics on the memory DC", 200, [&](int) { Gdiplus::Graphics g(mem.get()); });
    {
        Gdiplus::Graphics g(mem.get());
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        g.SetPageUnit(Gdiplus::UnitPixel);
        win32::TGdiPlusCanvas canvas(g, 96, {});
        const html::THtmlFont font{"Segoe UI", 9};
        Time("  canvas DrawText, 12 characters", 200, [&](int) { canvas.DrawText(0, 0, "Anwendung: b", font, 0, false); });
        Time("  canvas DrawText, 60 characters", 200, [&](int) {
            canvas.DrawText(0, 0, "Anwendung: Beispielprogramm Beispiel GmbH (beispiel.exe) 12 MB", font, 0, false);
        });
        Time("  canvas FillRect", 200, [&](int) { canvas.FillRect({0, 0, 100, 20}, 0xFF0000); });
        // Uses the DIB's own memory without copying it: 470 pixels of 4 bytes give a stride of
        // 1880, positive because the rows run top down. bmp must outlive this bitmap.
        Gdiplus::Bitmap onBits(470, 80, 470 * 4, PixelFormat32bppRGB, static_cast<BYTE*>(bits));
        Gdiplus::Graphics gb(&onBits);
        win32::TGdiPlusCanvas direct(gb, 96, {});
        Time("  canvas DrawText, 60 characters, GDI+ on the DIB's bits", 200, [&](int) {
            direct.DrawText(0, 0, "Anwendung: Beispielprogramm Beispiel GmbH (beispiel.exe) 12 MB", font, 0, false);
        });
        Time("  canvas FillRect, GDI+ on the DIB's bits", 200, [&](int) { direct.FillRect({0, 0, 100, 20}, 0xFF0000); });
        HIMAGELIST sys = win32::SystemSmallImageList();
        Time("  icon from the system list via GetHDC", 200, [&](int) {
            // Each call makes a new icon that the caller must destroy, so creating and freeing it
            // count in the time.
            win32::unique_hicon icon(ImageList_GetIcon(sys, 0, ILD_NORMAL));
            // g cannot be used for drawing until ReleaseHDC hands the DC back.
            HDC dc = g.GetHDC();
            DrawIconEx(dc, 0, 0, icon.get(), 16, 16, 0, nullptr, DI_NORMAL);
            g.ReleaseHDC(dc);
        });
    }
    DestroyWindow(parent);
    return 0;
}
