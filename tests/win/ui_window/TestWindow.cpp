/*
 * Provides a bare top-level window that offers each message to a callback first, message pumps for
 * waiting, and a reader for screen pixels. The window carries a pointer to its C++ object in its
 * user data, set while it is being created and cleared before it is destroyed. PumpFor is built on
 * PumpUntil, and tests pump so that windows can paint before GrabScreen copies what is on the
 * screen.
 */
#include "TestWindow.h"

#include "win32/util/UniqueHandle.h"

namespace quillon::uitest {

TestWindow::TestWindow(Handler h) : handler(std::move(h)) {
    // A static local registers the class once per process, since registering the same name again
    // would fail.
    static const ATOM cls = [] {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpfnWndProc = &TestWindow::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QuillonUiTestWindow";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        return RegisterClassExW(&wc);
    }();
    (void)cls;
    hwnd_ = CreateWindowExW(0, L"QuillonUiTestWindow", L"test", WS_OVERLAPPEDWINDOW, 10, 10, 600, 500, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
}

TestWindow::~TestWindow() {
    if (hwnd_) {
        // Cleared first, so messages sent during destruction get default handling and do not reach
        // the handler.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

LRESULT CALLBACK TestWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->handler && self->handler(msg, wp, lp, result)) return result;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned difference stays right when the tick count wraps around.
        if (GetTickCount() - start > timeoutMs) return done();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Waits at most 10 ms, so the condition is tested again even when no message arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

std::vector<std::uint32_t> GrabScreen(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return {};
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    void* bits = nullptr;
    win32::unique_hdc mem(CreateCompatibleDC(nullptr));
    win32::unique_hbitmap dib(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!mem || !dib) return {};
    {
        win32::SelectObjectGuard select(mem.get(), dib.get());
        HDC screen = GetDC(nullptr);
        BitBlt(mem.get(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
    }
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> out(p, p + static_cast<std::size_t>(w) * h);
    for (auto& c : out) c &= 0xFFFFFF;
    return out;
}

}  // namespace quillon::uitest
