#pragma once
// The mouse events a hook receiver gets from Hooklet.dll, turned into moves and clicks.
// Only the low four bits of the mouse message identifier count, so client-area and
// non-client messages map alike; wheel and extra-button messages come out as left-button
// clicks.

#include <cstdint>

namespace quillon::hook {

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
enum TMouseButtonMovement : std::uint8_t { mbmDown, mbmUp, mbmDouble };

struct TMouseHookEvent {
    bool IsMove = false;
    std::uint64_t SourceWindow = 0;  // window the mouse message is for (HWND value)
    int X = 0;                       // screen coordinates
    int Y = 0;
    TMouseButton Button = mbLeft;    // clicks only
    TMouseButtonMovement Movement = mbmDown;
};

// `code`: the message number minus WM_USER (the mouse message identifier); `wParam`: the packed
// cursor position; `lParam`: the target window.
TMouseHookEvent DecodeMouseHookMessage(std::uint32_t code, std::int64_t wParam, std::int64_t lParam) noexcept;

}  // namespace quillon::hook
