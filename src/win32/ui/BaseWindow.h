#pragma once
// One window base for every window class of the program. `this` is stored at WM_NCCREATE in
// GWLP_USERDATA; messages before that go to DefWindowProc. The procedure is noexcept: a
// handler that throws ends in DefWindowProc, nothing crosses into Windows.

#include <windows.h>

namespace quillon::win32 {

template <typename Derived>
class BaseWindow {
public:
    HWND hwnd() const noexcept { return hwnd_; }

    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
        Derived* self = nullptr;
        if (msg == WM_NCCREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            self = static_cast<Derived*>(cs->lpCreateParams);
            self->hwnd_ = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        } else {
            self = reinterpret_cast<Derived*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        }
        if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
        LRESULT result = 0;
        try {
            result = self->HandleMessage(msg, wp, lp);
        } catch (...) {
            result = DefWindowProcW(hwnd, msg, wp, lp);
        }
        if (msg == WM_NCDESTROY) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            self->hwnd_ = nullptr;
        }
        return result;
    }

protected:
    // Registers the class once per process (idempotent) with this window procedure.
    static bool RegisterWindowClass(const wchar_t* className, HICON icon, HICON smallIcon, UINT style = CS_DBLCLKS) {
        WNDCLASSEXW wc = {sizeof(wc)};
        if (GetClassInfoExW(GetModuleHandleW(nullptr), className, &wc)) return true;
        wc.cbSize = sizeof(wc);
        wc.style = style;
        wc.lpfnWndProc = &BaseWindow::WndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hIcon = icon;
        wc.hIconSm = smallIcon;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = nullptr;  // we paint everything (no flicker)
        wc.lpszClassName = className;
        return RegisterClassExW(&wc) != 0;
    }

    HWND hwnd_ = nullptr;
};

}  // namespace quillon::win32
