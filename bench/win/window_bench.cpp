// Timed harness for the main window under Wine: the time of a full repaint of the home page
// (collapsed and expanded) and the CPU the idle program uses. Prints medians.
//
// It builds the real window class of Quillon.exe (its source is compiled into this program).

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/MainWindow.cpp"

namespace {

double Millis(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
    return static_cast<double>(b.QuadPart - a.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// Runs the message loop as Quillon.exe does (blocking GetMessage) for `ms` milliseconds.
void Pump(DWORD ms) {
    const UINT_PTR stop = SetTimer(nullptr, 0, ms, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == stop) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(nullptr, stop);
}

// Median and 95th percentile of `runs` full repaints (invalidate all, paint now).
void TimeRepaint(HWND hwnd, const char* what, int runs) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QueryPerformanceCounter(&a);
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        QueryPerformanceCounter(&b);
        t.push_back(Millis(a, b, f));
    }
    std::sort(t.begin(), t.end());
    std::printf("full repaint, %s: median %.2f ms, p95 %.2f ms (%d runs)\n", what, t[t.size() / 2],
                t[t.size() * 95 / 100], runs);
}

unsigned long long ThreadCpu100ns() {
    FILETIME c, e, k, u;
    GetThreadTimes(GetCurrentThread(), &c, &e, &k, &u);
    auto v = [](FILETIME x) { return (static_cast<unsigned long long>(x.dwHighDateTime) << 32) | x.dwLowDateTime; };
    return v(k) + v(u);
}

unsigned long long ProcessCpu100ns() {
    FILETIME c, e, k, u;
    GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
    auto v = [](FILETIME x) { return (static_cast<unsigned long long>(x.dwHighDateTime) << 32) | x.dwLowDateTime; };
    return v(k) + v(u);
}

}  // namespace

int main() {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    quillon::app::MainWindow window;
    if (!window.Create(SW_SHOW, false)) {
        std::printf("cannot create the window\n");
        return 1;
    }
    HWND hwnd = window.hwnd();
    Pump(3000);  // first samples of the monitors, first table refresh
    TimeRepaint(hwnd, "home page collapsed (510 x 600)", 200);
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    SetWindowPos(hwnd, nullptr, 0, 0, MulDiv(1020, quillon::win32::WindowDpi(hwnd), 96), rc.bottom - rc.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    Pump(500);
    TimeRepaint(hwnd, "home page expanded (1020 x 600)", 200);

    // Idle: the program as it runs all day with no optimisation: monitors, timers, repaints.
    const int seconds = 20;
    const unsigned long long cpu0 = ProcessCpu100ns(), ui0 = ThreadCpu100ns();
    const DWORD wall0 = GetTickCount();
    Pump(static_cast<DWORD>(seconds) * 1000);
    const double cpuMs = static_cast<double>(ProcessCpu100ns() - cpu0) / 10000.0;
    const double uiMs = static_cast<double>(ThreadCpu100ns() - ui0) / 10000.0;
    const double wallMs = static_cast<double>(GetTickCount() - wall0);
    std::printf("idle over %.0f s: UI thread %.2f %% of one core (%.0f ms); whole process %.2f %% (%.0f ms, with the "
                "monitor threads' sampling)\n",
                wallMs / 1000.0, uiMs * 100.0 / wallMs, uiMs, cpuMs * 100.0 / wallMs, cpuMs);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    Pump(1000);
    return 0;
}
