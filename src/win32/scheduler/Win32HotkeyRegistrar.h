#pragma once
// System-wide hotkeys of one window through RegisterHotKey / UnregisterHotKey. The system
// posts WM_HOTKEY with the id to that window. Windows drops the registrations when the window
// is destroyed. UI thread of the window only.

#include <windows.h>

#include "platform/HotkeyRegistrar.h"

namespace quillon::win32 {

class Win32HotkeyRegistrar final : public IHotkeyRegistrar {
public:
    explicit Win32HotkeyRegistrar(HWND window) noexcept : window_(window) {}

    bool RegisterHotKey(int id, std::uint32_t modifiers, std::uint32_t virtualKey) override;
    bool UnregisterHotKey(int id) override;
    // GetLastError of the last refused call (ERROR_HOTKEY_ALREADY_REGISTERED when taken).
    DWORD LastError() const noexcept { return lastError_; }

private:
    HWND window_;  // not owned
    DWORD lastError_ = ERROR_SUCCESS;
};

}  // namespace quillon::win32
