#include "hook/MouseHookMessage.h"

namespace quillon::hook {

TMouseHookEvent DecodeMouseHookMessage(std::uint32_t code, std::int64_t wParam, std::int64_t lParam) noexcept {
    TMouseHookEvent event;
    const auto packed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(wParam));
    event.X = static_cast<std::int16_t>(packed & 0xFFFFu);
    event.Y = static_cast<std::int16_t>(packed >> 16);
    event.SourceWindow = static_cast<std::uint64_t>(lParam);
    const std::uint32_t n = code & 0x0Fu;
    if (n == 0) {
        event.IsMove = true;
        return event;
    }
    // Three messages per button (down, up, double-click) from 1 on: left, right, middle; the
    // identifiers past the middle button (wheel, extra buttons) count as the left button.
    const std::uint32_t k = n - 1;
    static constexpr TMouseButton kButtons[] = {mbLeft, mbRight, mbMiddle};
    event.Button = k / 3 < 3 ? kButtons[k / 3] : mbLeft;
    static constexpr TMouseButtonMovement kMovements[] = {mbmDown, mbmUp, mbmDouble};
    event.Movement = kMovements[k % 3];
    return event;
}

}  // namespace quillon::hook
