// Timed harness for the process grid under Wine: a rebuild from the table plus the repaint it
// causes, with 250 and 1000 processes, when every row's figures changed, when nothing changed,
// and a full repaint of the grid. Prints medians.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ProcessTable.h"
#include "engine/WindowFlags.h"
#include "platform/Locale.h"
#include "ui/grid/ProcessGrid.h"
#include "win32/ui/DrawnIcons.h"
#include "win32/ui/ProcessGrid.h"
#include "win32/ui/html/GdiPlusCanvas.h"

namespace {

using namespace quillon;

// Times a real grid window inside a plain parent window, once for each process count. An update
// travels from the table through the model's rebuild and ModelChanged to UpdateWindow, which
// paints at once; that matters because the program runs no message loop that would deliver a
// pending paint. Each round takes four timings: changed figures, unchanged figures, a full repaint
// and a single row. Refilling the table happens before the counter is read, so it is not measured.
double Millis(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
    return static_cast<double>(b.QuadPart - a.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// The round shifts only the CPU load and the memory after: row 0 shows 0.0 in round 0 and 3.1 in
// round 1, and its memory after grows by 4096 bytes. PIDs, names and row order stay the same, so
// rounds differ in figures and not in processes.
void Fill(TProcessTable& table, int count, int round) {
    table.Clear();
    for (int i = 0; i < count; ++i) {
        TProcessInfo e;
        e.PID = static_cast<std::uint32_t>(100 + i * 4);
        e.ProcessRecord.PID = e.PID;
        e.processName = "C:\\Program Files\\Hersteller\\Produkt\\Anwendung" + std::to_string(i) + ".exe";
        e.ProcessRecord.Performance.CPUUsage = ((i + round) * 31 % 100) / 10.0;
        e.ProcessRecord.VersionInfo.Description = "Beschreibung " + std::to_string(i);
        e.ProcessRecord._ImageIndex = i % 20;
        e.i64MemBefore = static_cast<std::uint64_t>(count - i) * 1048576;
        e.i64MemAfter = e.i64MemBefore / 2 + static_cast<std::uint64_t>(round) * 4096;
        e.byNewPriority = static_cast<TPriorityCode>(1 + i % 6);
        e.bIgnore = i % 7 == 0;
        table.Append(std::move(e));
    }
}

struct Stats {
    double median, p95;
};
// Takes the vector by value, so sorting leaves the caller's samples in order. It must not be
// empty, since both indexes would then be out of range.
Stats Summarise(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    // With 60 samples these are indexes 30 and 57 of the sorted times, so an even count takes the
    // upper middle value. With 5 samples they are 2 and 4, which makes p95 the maximum.
    return {t[t.size() / 2], t[t.size() * 95 / 100]};
}

void Run(HWND parent, int rows, int runs) {
    TProcessTable table;
    TWindowFlags flags;
    GermanLocale locale;
    ui::TCheckBox onlyProtect{"cbOnlyBoostAndProtect"};
    ui::TProcessGrid model(table, flags, locale, onlyProtect);
    win32::ProcessGridWindow grid(model);
    win32::unique_himagelist images = win32::MakeWindowImageList(16);
    if (!grid.Create(parent, 1, {win32::FixedImages(images.get()), &win32::SystemSmallImageList}, 96)) {
        std::printf("grid window could not be created\n");
        return;
    }
    grid.Place({0, 0, 760, 640}, 96, true);  // 19 data rows in view, like an expanded window
    // Round 0 is painted untimed; the loop starts at round 1, so its first pass already finds
    // changed figures.
    Fill(table, rows, 0);
    model.RefreshProcGrid();
    grid.ModelChanged();
    UpdateWindow(grid.hwnd());

    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    std::vector<double> changed, same, full, oneRow;
    for (int i = 1; i <= runs; ++i) {
        Fill(table, rows, i);  // every row's figures differ from the last round
        QueryPerformanceCounter(&a);
        model.RefreshProcGrid();
        grid.ModelChanged();
        UpdateWindow(grid.hwnd());
        QueryPerformanceCounter(&b);
        changed.push_back(Millis(a, b, f));

        QueryPerformanceCounter(&a);
        // The table was not refilled, so this rebuild arrives at the figures already shown.
        // UpdateWindow paints only if something was invalidated.
        model.RefreshProcGrid();
        grid.ModelChanged();
        UpdateWindow(grid.hwnd());
        QueryPerformanceCounter(&b);
        same.push_back(Millis(a, b, f));

        QueryPerformanceCounter(&a);
        // Invalidates the whole client area and paints it before returning, without touching the
        // model, so this is the cost of drawing alone.
        RedrawWindow(grid.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        QueryPerformanceCounter(&b);
        full.push_back(Millis(a, b, f));

        RECT row{0, 33, 760, 66};  // the first data row, as a refresh that changed one process repaints it
        QueryPerformanceCounter(&a);
        InvalidateRect(grid.hwnd(), &row, FALSE);
        UpdateWindow(grid.hwnd());
        QueryPerformanceCounter(&b);
        oneRow.push_back(Millis(a, b, f));
    }
    const Stats c = Summarise(changed), s = Summarise(same), r = Summarise(full), o = Summarise(oneRow);
    std::printf("%4d rows: rebuild + repaint, all rows changed: median %.2f ms, p95 %.2f ms\n", rows, c.median, c.p95);
    std::printf("%4d rows: rebuild + repaint, nothing changed:  median %.2f ms, p95 %.2f ms\n", rows, s.median, s.p95);
    std::printf("%4d rows: full repaint of the grid:            median %.2f ms, p95 %.2f ms (%d runs)\n", rows,
                r.median, r.p95, runs);
    std::printf("%4d rows: repaint of one row:                  median %.2f ms, p95 %.2f ms\n", rows, o.median, o.p95);
}

}  // namespace

int main(int argc, char** argv) {
    // At least 5 runs are made, also for text that is not a number, which atoi turns into 0. This
    // keeps the sample vectors from being empty.
    const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
    WNDCLASSW wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"GridBenchParent";
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, wc.lpszClassName, L"grid bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 800, 700,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    // The parent has to be visible for the grid inside it to be painted; this shows it without
    // taking the activation from another window.
    ShowWindow(parent, SW_SHOWNOACTIVATE);
    for (int rows : {250, 1000}) Run(parent, rows, runs);
    DestroyWindow(parent);
    return 0;
}
