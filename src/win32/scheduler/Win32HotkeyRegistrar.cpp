/*
 * Registers and drops hotkeys for one window and keeps the error code of a refused call, which a
 * later success leaves in place.
 */
#include "win32/scheduler/Win32HotkeyRegistrar.h"

namespace quillon::win32 {

bool Win32HotkeyRegistrar::RegisterHotKey(int id, std::uint32_t modifiers, std::uint32_t virtualKey) {
    if (::RegisterHotKey(window_, id, modifiers, virtualKey)) return true;
    lastError_ = ::GetLastError();
    return false;
}

bool Win32HotkeyRegistrar::UnregisterHotKey(int id) {
    if (::UnregisterHotKey(window_, id)) return true;
    lastError_ = ::GetLastError();
    return false;
}

}  // namespace quillon::win32
