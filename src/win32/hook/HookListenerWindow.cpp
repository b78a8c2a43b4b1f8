#include "win32/hook/HookListenerWindow.h"

namespace quillon::win32 {
namespace {
constexpr wchar_t kClassName[] = L"QuillonHookListener";
}

HookListenerWindow::~HookListenerWindow() {
    Destroy();
}

bool HookListenerWindow::Create() {
    if (hwnd_) return true;
    if (!RegisterWindowClass(kClassName, nullptr, nullptr, 0)) return false;
    return ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr),
                             this) != nullptr;
}

void HookListenerWindow::Destroy() noexcept {
    if (hwnd_) ::DestroyWindow(hwnd_);  // WM_NCDESTROY clears hwnd_
}

LRESULT HookListenerWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg < WM_USER) return ::DefWindowProcW(hwnd_, msg, wp, lp);
    hook::THookMessage message{msg, static_cast<std::int64_t>(wp), static_cast<std::int64_t>(lp), 0};
    // The sink may stop its client and destroy this window: no member is touched afterwards.
    sink_.HandleHookMessage(message);
    return static_cast<LRESULT>(message.Result);
}

}  // namespace quillon::win32
