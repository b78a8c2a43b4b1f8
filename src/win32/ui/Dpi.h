#pragma once
// DPI helpers: everything is designed at 96 DPI and scaled to the window's monitor.

#include <windows.h>

namespace quillon::win32 {

UINT WindowDpi(HWND hwnd) noexcept;
inline int Scale(int value96, UINT dpi) noexcept { return MulDiv(value96, static_cast<int>(dpi), 96); }

}  // namespace quillon::win32
