#pragma once
// The one tooltip a window uses for the hints of everything it draws: a tool for the whole
// window, inactive until a hint is shown. The tooltip does not subclass its window (through the
// common controls' subclassing every message of the window would cost three window-property
// look-ups, each a server round trip under Wine); the window hands its mouse messages on with
// RelayToTooltip instead.

#include <windows.h>

namespace quillon::win32 {

// Creates the tooltip for `owner` (destroyed with the owner window); nullptr on failure.
// `maxTipWidth` in pixels makes long hints wrap; 0 leaves them on one line. `extraStyle`: e.g.
// TTS_BALLOON for balloon-shaped hints.
HWND CreateHintTooltip(HWND owner, int maxTipWidth = 0, DWORD extraStyle = 0) noexcept;

// Hands `msg` to `tooltip` when it is one of the mouse messages a tooltip watches; called by the
// tooltip's window for each message it receives. Does nothing without a tooltip.
void RelayToTooltip(HWND tooltip, HWND window, UINT msg, WPARAM wp, LPARAM lp) noexcept;

}  // namespace quillon::win32
