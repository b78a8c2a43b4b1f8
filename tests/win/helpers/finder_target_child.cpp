// A child process for the application finder's test: one titled top-level window holding a
// push button, at a place and size given on the command line.
//
// Command line: finder_target_child.exe X Y WIDTH HEIGHT [EXIT_AFTER_MS]
// The window is titled "Finder-Zielfenster", the button "Innen". The process ends when the
// window is closed or after EXIT_AFTER_MS (default 120000).

#include <windows.h>

#include <cstdlib>

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    auto arg = [&](int i, int fallback) { return i < argc ? std::atoi(argv[i]) : fallback; };
    const int x = arg(1, 400), y = arg(2, 300), w = arg(3, 320), h = arg(4, 220);
    const UINT exitAfter = static_cast<UINT>(arg(5, 120000));

    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"FinderTargetWindow";
    RegisterClassW(&wc);
    HWND frame = CreateWindowExW(0, wc.lpszClassName, L"Finder-Zielfenster", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w,
                                 h, nullptr, nullptr, instance, nullptr);
    if (!frame) return 1;
    RECT client{};
    GetClientRect(frame, &client);
    CreateWindowExW(0, L"BUTTON", L"Innen", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, client.right - 40,
                    client.bottom - 40, frame, nullptr, instance, nullptr);
    SetForegroundWindow(frame);
    SetTimer(nullptr, 0, exitAfter, nullptr);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        if (m.message == WM_TIMER && m.hwnd == nullptr) break;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
