#pragma once
// The one tooltip a window uses for the hints of everything it draws: a tool for the whole
// window, inactive until a hint is shown.

#include <windows.h>

namespace quillon::win32 {

// Creates the tooltip for `owner` (destroyed with the owner window); nullptr on failure.
// `maxTipWidth` in pixels makes long hints wrap; 0 leaves them on one line. `extraStyle`: e.g.
// TTS_BALLOON for balloon-shaped hints.
HWND CreateHintTooltip(HWND owner, int maxTipWidth = 0, DWORD extraStyle = 0) noexcept;

}  // namespace quillon::win32
