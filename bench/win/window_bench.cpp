// Timed harness for the main window under Wine: the time of a full repaint of the home page
// (collapsed and expanded) and the CPU the idle program uses. Prints medians.
//   --parts     each visible child window's repaint next to an empty paint of its size
//   --profile   wall time per window class and message while idle
//
// It builds the real window class of Quillon.exe (its source is compiled into this program).

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "win32/ui/Dpi.h"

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

// Sorted times of `runs` repaints of `area` of `hwnd` (null: all; invalidate, paint now), in ms.
std::vector<double> RepaintTimes(HWND hwnd, const RECT* area, int runs) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QueryPerformanceCounter(&a);
        RedrawWindow(hwnd, area, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        QueryPerformanceCounter(&b);
        t.push_back(Millis(a, b, f));
    }
    std::sort(t.begin(), t.end());
    return t;
}

// Median and 95th percentile of `runs` full repaints.
void TimeRepaint(HWND hwnd, const char* what, int runs) {
    const std::vector<double> t = RepaintTimes(hwnd, nullptr, runs);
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

// --profile: wall time spent per window class and message while idle (subclassed procedures).
struct Cost {
    int count = 0;
    double ms = 0;
};
std::map<std::string, Cost> g_costs;
std::map<HWND, WNDPROC> g_original;
int g_depth = 0;

std::string MessageKey(HWND hwnd, UINT msg, WPARAM wp) {
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 63);
    char name[160];
    std::snprintf(name, sizeof name, "%ls ", cls);
    std::string key = name;
    switch (msg) {
        case WM_PAINT: key += "WM_PAINT"; break;
        case WM_TIMER: std::snprintf(name, sizeof name, "WM_TIMER %llu", static_cast<unsigned long long>(wp)); key += name; break;
        default: std::snprintf(name, sizeof name, "msg 0x%04X", msg); key += name; break;
    }
    return key;
}

LRESULT CALLBACK ProfiledProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    const WNDPROC original = g_original[hwnd];
    if (g_depth > 0) return CallWindowProcW(original, hwnd, msg, wp, lp);  // counted by the outer message
    std::string extra;
    if (msg == WM_PAINT) {
        RECT u{};
        GetUpdateRect(hwnd, &u, FALSE);
        char area[64];
        std::snprintf(area, sizeof area, " [%ld,%ld %ldx%ld]", u.left, u.top, u.right - u.left, u.bottom - u.top);
        extra = area;
    }
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    ++g_depth;
    const LRESULT r = CallWindowProcW(original, hwnd, msg, wp, lp);
    --g_depth;
    QueryPerformanceCounter(&b);
    Cost& c = g_costs[MessageKey(hwnd, msg, wp) + extra];
    ++c.count;
    c.ms += Millis(a, b, f);
    return r;
}

void Subclass(HWND hwnd) {
    if (g_original.count(hwnd)) return;
    g_original[hwnd] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ProfiledProc)));
}

void SubclassAll(HWND main) {
    Subclass(main);
    EnumChildWindows(main, [](HWND child, LPARAM) -> BOOL { Subclass(child); return TRUE; }, 0);
    for (HWND w = nullptr; (w = FindWindowExW(HWND_MESSAGE, w, L"QuillonMonitorDelivery", nullptr)) != nullptr;)
        Subclass(w);
}

void PrintCosts(double wallMs) {
    std::vector<std::pair<std::string, Cost>> v(g_costs.begin(), g_costs.end());
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
    double total = 0;
    for (const auto& [k, c] : v) total += c.ms;
    std::printf("handled messages: %.1f ms wall in %.0f s\n", total, wallMs / 1000.0);
    for (const auto& [k, c] : v)
        if (c.ms >= 0.5) std::printf("  %-50s %5d x  %8.2f ms  (%.3f ms each)\n", k.c_str(), c.count, c.ms, c.ms / c.count);
}

LRESULT CALLBACK EmptyPaintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// --parts: the repaint of each visible child window, each next to a window of the same size and
// place whose paint only begins and ends (what the system alone costs per paint).
void TimeParts(HWND main) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = EmptyPaintProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"WindowBenchEmptyPaint";
    RegisterClassW(&wc);
    std::vector<HWND> children;
    EnumChildWindows(main, [](HWND child, LPARAM out) -> BOOL {
        if (IsWindowVisible(child)) reinterpret_cast<std::vector<HWND>*>(out)->push_back(child);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
        RECT rc{};
        GetClientRect(child, &rc);
        if (rc.right <= 0 || rc.bottom <= 0) continue;
        wchar_t cls[64] = {};
        GetClassNameW(child, cls, 63);
        const double own = RepaintTimes(child, nullptr, 100)[50];
        POINT at{0, 0};
        MapWindowPoints(child, main, &at, 1);
        HWND empty = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, at.x, at.y, rc.right, rc.bottom,
                                     main, nullptr, wc.hInstance, nullptr);
        const double bare = RepaintTimes(empty, nullptr, 100)[50];
        DestroyWindow(empty);
        std::printf("repaint %-28ls %4ldx%-4ld median %.3f ms; an empty paint of that size %.3f ms\n", cls, rc.right,
                    rc.bottom, own, bare);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool profile = false, parts = false;
    int seconds = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--profile") == 0) profile = true;
        else if (std::strcmp(argv[i], "--parts") == 0) parts = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::max(5, std::atoi(argv[++i]));
    }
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
    if (parts) TimeParts(hwnd);

    // Idle: the program as it runs all day with no optimisation: monitors, timers, repaints.
    if (profile) SubclassAll(hwnd);
    const unsigned long long cpu0 = ProcessCpu100ns(), ui0 = ThreadCpu100ns();
    const DWORD wall0 = GetTickCount();
    Pump(static_cast<DWORD>(seconds) * 1000);
    const double cpuMs = static_cast<double>(ProcessCpu100ns() - cpu0) / 10000.0;
    const double uiMs = static_cast<double>(ThreadCpu100ns() - ui0) / 10000.0;
    const double wallMs = static_cast<double>(GetTickCount() - wall0);
    std::printf("idle over %.0f s: UI thread %.2f %% of one core (%.0f ms); whole process %.2f %% (%.0f ms, with the "
                "monitor threads' sampling)\n",
                wallMs / 1000.0, uiMs * 100.0 / wallMs, uiMs, cpuMs * 100.0 / wallMs, cpuMs);
    if (profile) PrintCosts(wallMs);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    Pump(1000);
    return 0;
}
