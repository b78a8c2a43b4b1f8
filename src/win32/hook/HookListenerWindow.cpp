#include "win32/hook/HookListenerWindow.h"

namespace quillon::win32 {
namespace {
constexpr wchar_t kClassName[] = L"QuillonHookListener";

constexpr UINT kKeyboardHookMessage = hook::kHookMessageBase;  // code 0

// Mouse hook messages: base + the mouse message identifier, client area or non-client area.
bool IsMouseHookMessage(UINT msg) noexcept {
    if (msg < hook::kHookMessageBase) return false;
    const UINT code = msg - hook::kHookMessageBase;
    // 0x00AA lies between the non-client middle and X button messages and is none.
    return (code >= WM_NCMOUSEMOVE && code <= WM_NCXBUTTONDBLCLK && code != 0x00AA) ||
           (code >= WM_MOUSEFIRST && code <= WM_MOUSELAST);
}
}  // namespace

HookListenerWindow::~HookListenerWindow() {
    Destroy();
}

bool HookListenerWindow::Create() {
    if (hwnd_) return true;
    if (!RegisterWindowClass(kClassName, nullptr, nullptr, 0)) return false;
    if (!::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr),
                           this))
        return false;
    // A refused filter change keeps the window: events from processes at the same level still come.
    hookMessagesAllowed_ = AllowHookMessages();
    return true;
}

bool HookListenerWindow::AllowHookMessages() const noexcept {
    bool allowed = ::ChangeWindowMessageFilterEx(hwnd_, kKeyboardHookMessage, MSGFLT_ALLOW, nullptr) != FALSE;
    for (UINT msg = hook::kHookMessageBase + WM_NCMOUSEMOVE; msg <= hook::kHookMessageBase + WM_MOUSELAST; ++msg)
        if (IsMouseHookMessage(msg)) allowed &= ::ChangeWindowMessageFilterEx(hwnd_, msg, MSGFLT_ALLOW, nullptr) != FALSE;
    return allowed;
}

void HookListenerWindow::Destroy() noexcept {
    if (hwnd_) ::DestroyWindow(hwnd_);  // WM_NCDESTROY clears hwnd_
}

LRESULT HookListenerWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg < WM_USER) return ::DefWindowProcW(hwnd_, msg, wp, lp);
    // lParam of a mouse event is the window the mouse message was meant for.
    if (IsMouseHookMessage(msg) && !::IsWindow(reinterpret_cast<HWND>(lp))) return 0;
    hook::THookMessage message{msg, static_cast<std::int64_t>(wp), static_cast<std::int64_t>(lp), 0};
    // The sink may stop its client and destroy this window: no member is touched afterwards.
    sink_.HandleHookMessage(message);
    return static_cast<LRESULT>(message.Result);
}

}  // namespace quillon::win32
