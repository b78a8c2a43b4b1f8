// The reference program of the cost benchmark: one plain window with a message loop, nothing
// else. Its start-up time, idle CPU and memory are what Windows itself costs under the same
// conditions. The caption is "Trivial Window"; it ends on WM_CLOSE.
// With --track-leave it stays on top and asks to hear when the mouse leaves it, as a list with
// a hover row does: what the system costs while the mouse rests on such a window.

#include <windows.h>

#include <cwchar>

namespace {

bool trackLeave = false;
bool tracking = false;

void TrackLeave(HWND hwnd) {
    if (!trackLeave || tracking) return;
    TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd, 0};
    tracking = TrackMouseEvent(&tme) != FALSE;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_MOUSEMOVE) {
        TrackLeave(hwnd);
        return 0;
    }
    if (msg == WM_MOUSELEAVE) {
        tracking = false;
        return 0;
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        FillRect(ps.hdc, &ps.rcPaint, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"TrivialWindow";
    RegisterClassW(&wc);
    trackLeave = std::wcsstr(GetCommandLineW(), L"--track-leave") != nullptr;
    HWND hwnd = CreateWindowExW(trackLeave ? WS_EX_TOPMOST : 0, wc.lpszClassName, L"Trivial Window", WS_OVERLAPPEDWINDOW,
                                100, 100, 400, 300, nullptr, nullptr, instance, nullptr);
    ShowWindow(hwnd, show);
    if (trackLeave) {
        UpdateWindow(hwnd);
        POINT at{};
        GetCursorPos(&at);
        if (WindowFromPoint(at) == hwnd) TrackLeave(hwnd);  // shown under a resting mouse
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
