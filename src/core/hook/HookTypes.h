#pragma once
// What Hooklet.dll and its client agree on: the hook kinds, the result codes of the exports
// AttachReceiver / DetachReceiver and the message numbers of the events. Header only and free
// of <windows.h>: the DLL includes it but links nothing of Quillon.

#include <cstdint>

namespace quillon::hook {

// One byte; the exports take it as the low byte of a 32-bit argument.
enum THookType : std::uint8_t {
    htKeyboard = 0,
    htMouse = 1,
};
inline constexpr int kHookKindCount = 2;

// Result codes of AttachReceiver and DetachReceiver. A positive value is a Windows error code
// (from installing or removing the hook, or ERROR_INVALID_PARAMETER for an unknown kind).
inline constexpr std::int32_t kHookNoError = 0;
inline constexpr std::int32_t kHookExportError = -1;       // reported by the client's loader
inline constexpr std::int32_t kHookDoubleReceiver = -2;
inline constexpr std::int32_t kHookNoReceiver = -3;
inline constexpr std::int32_t kHookReceiverOverload = -4;
inline constexpr std::int32_t kHookAlreadyActive = -5;

// Every event reaches a receiver as WM_USER + code: code 0 for a key stroke, the mouse
// message identifier (WM_MOUSEMOVE, WM_NCLBUTTONDOWN, ...) for a mouse event.
inline constexpr std::uint32_t kHookMessageBase = 0x0400;

// wParam of a mouse event: screen x in the low 16 bits, y in the next 16, the 32-bit value
// sign-extended to 64 bits.
constexpr std::int64_t PackMousePosition(std::int32_t x, std::int32_t y) noexcept {
    const std::uint32_t packed = (static_cast<std::uint32_t>(x) & 0xFFFFu) | (static_cast<std::uint32_t>(y) << 16);
    return static_cast<std::int64_t>(static_cast<std::int32_t>(packed));
}

}  // namespace quillon::hook
