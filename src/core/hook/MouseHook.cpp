/*
 * Turns each listener message into a raw event and then, unless that was handled, a decoded move
 * or click. Both stages run synchronously inside the message's delivery.
 */
#include "hook/MouseHook.h"

namespace quillon::hook {

void TMouseHook::HandleHookMessage(THookMessage& message) {
    if (message.Msg < kHookMessageBase) return;
    message.Result = 0;
    const std::uint32_t code = message.Msg - kHookMessageBase;
    const std::int64_t wParam = message.WParam;
    const std::int64_t lParam = message.LParam;
    // Taken before the raw event because its handler may stop or destroy this hook; the check
    // afterwards uses only the token and locals until it passes.
    const auto token = ReceivingToken();
    bool handled = false;
    // The raw event gets both parameters cut to 32 bits; decoding below uses the full values,
    // keeping the whole window handle.
    NotifyUnfiltered(static_cast<int>(code), static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam),
                     handled);
    if (handled || !StillReceiving(token)) return;
    const TMouseHookEvent event = DecodeMouseHookMessage(code, wParam, lParam);
    if (event.IsMove)
        NotifyMouseMove(event.SourceWindow, event.X, event.Y);
    else
        NotifyMouseClick(event.SourceWindow, event.X, event.Y, event.Button, event.Movement);
}

void TMouseHook::NotifyMouseClick(std::uint64_t sourceWindow, int x, int y, TMouseButton button,
                                  TMouseButtonMovement movement) {
    const TMouseClickNotifyEvent handler = OnMouseClick;  // the handler may destroy this object
    if (handler) handler(sourceWindow, x, y, button, movement);
}

void TMouseHook::NotifyMouseMove(std::uint64_t sourceWindow, int x, int y) {
    const TMouseMoveNotifyEvent handler = OnMouseMove;
    if (handler) handler(sourceWindow, x, y);
}

}  // namespace quillon::hook
