// Ticker costs under Wine: the median time of one tick (scroll + strip repaint, run on the
// calling thread), and the CPU share of the ticker running at its 10 ms interval for a while.
// Prints medians; exits 1 when the window cannot be made.

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ui/ticker/TickerResult.h"
#include "win32/ui/html/TickerControl.h"

using quillon::win32::TTickerControl;

namespace {

void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

double Seconds(const FILETIME& ft) {
    ULARGE_INTEGER v;
    v.LowPart = ft.dwLowDateTime;
    v.HighPart = ft.dwHighDateTime;
    return static_cast<double>(v.QuadPart) / 1e7;
}

double ProcessCpuSeconds() {
    FILETIME c, e, k, u;
    GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
    return Seconds(k) + Seconds(u);
}

}  // namespace

int main() {
    HWND parent = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 120, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!parent) return 1;
    const char* text = "Optimierung ergab <b>Verbesserung</b> von <b>1,23 GB</b>";

    // 1. One tick, on this thread, with the timer stopped.
    double tickMedianUs = 0;
    {
        TTickerControl t;
        if (!t.Create(parent, {0, 0, 400, 20}, true)) return 1;
        quillon::ticker::ConfigureResultTicker(t.Model());
        t.Model().SetHandleAllocated(false);  // keeps the periodic timer off: ticks by hand only
        quillon::ticker::ShowTickerResult(t.Model(), text);
        t.Model().SetNumLoops(0);
        t.Model().SetTimerRunning(true);
        Pump(100);
        t.TickNow();  // the first tick renders the item
        std::vector<double> samples;
        LARGE_INTEGER f, a, b;
        QueryPerformanceFrequency(&f);
        for (int i = 0; i < 3000; ++i) {
            QueryPerformanceCounter(&a);
            t.TickNow();
            QueryPerformanceCounter(&b);
            samples.push_back(static_cast<double>(b.QuadPart - a.QuadPart) * 1e6 / static_cast<double>(f.QuadPart));
            if (i % 50 == 0) PumpPending();
        }
        std::sort(samples.begin(), samples.end());
        tickMedianUs = samples[samples.size() / 2];
        std::printf("ticker tick: median %.1f us, p90 %.1f us over %zu ticks\n", tickMedianUs,
                    samples[samples.size() * 9 / 10], samples.size());
        t.Model().SetActive(false);
    }

    // 2. The real timer at 10 ms for 5 s: CPU time of the whole process against wall time.
    {
        TTickerControl t;
        if (!t.Create(parent, {0, 0, 400, 20}, true)) return 1;
        quillon::ticker::ConfigureResultTicker(t.Model());
        quillon::ticker::ShowTickerResult(t.Model(), text);
        t.Model().SetNumLoops(0);  // endless
        Pump(200);
        const double cpu0 = ProcessCpuSeconds();
        const DWORD wall0 = GetTickCount();
        Pump(5000);
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = (GetTickCount() - wall0) / 1000.0;
        std::printf("ticker at %u ms: %.2f %% of one core (%.3f s CPU in %.2f s), timer running: %d\n",
                    t.Model().Interval(), 100.0 * cpu / wall, cpu, wall, t.TimerRunning() ? 1 : 0);
        t.Model().SetActive(false);
    }
    // 3. The floor: the same periodic timer with an empty callback, and the thread's CPU time
    // per tick measured over many hand-run ticks.
    {
        TIMECAPS tc{};
        timeGetDevCaps(&tc, sizeof(tc));
        const UINT res = std::max<UINT>(1, tc.wPeriodMin);
        timeBeginPeriod(res);
        const UINT id = timeSetEvent(10, res, [](UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}, 0,
                                     TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
        Pump(200);
        const double cpu0 = ProcessCpuSeconds();
        const DWORD wall0 = GetTickCount();
        Pump(5000);
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = (GetTickCount() - wall0) / 1000.0;
        timeKillEvent(id);
        timeEndPeriod(res);
        std::printf("empty 10 ms timer (platform floor): %.2f %% of one core\n", 100.0 * cpu / wall);
    }
    {
        TTickerControl t;
        if (!t.Create(parent, {0, 0, 400, 20}, true)) return 1;
        quillon::ticker::ConfigureResultTicker(t.Model());
        t.Model().SetHandleAllocated(false);
        quillon::ticker::ShowTickerResult(t.Model(), text);
        t.Model().SetNumLoops(0);
        t.Model().SetTimerRunning(true);
        Pump(100);
        t.TickNow();
        FILETIME c, e, k0, u0, k1, u1;
        GetThreadTimes(GetCurrentThread(), &c, &e, &k0, &u0);
        const int n = 20000;
        for (int i = 0; i < n; ++i) {
            t.TickNow();
            if (i % 50 == 0) PumpPending();
        }
        GetThreadTimes(GetCurrentThread(), &c, &e, &k1, &u1);
        const double cpu = Seconds(k1) + Seconds(u1) - Seconds(k0) - Seconds(u0);
        std::printf("ticker tick: %.1f us thread CPU per tick (mean of %d)\n", cpu * 1e6 / n, n);
    }
    DestroyWindow(parent);
    return 0;
}
