#pragma once
// The mouse hook client: every system-wide mouse event as a move or a click, on the UI thread.

#include <cstdint>
#include <functional>

#include "hook/MouseHookMessage.h"
#include "hook/SysHook.h"

namespace quillon::hook {

// sourceWindow: handle value of the window the mouse message is for; x, y: screen coordinates.
using TMouseClickNotifyEvent = std::function<void(std::uint64_t sourceWindow, int x, int y, TMouseButton button,
                                                  TMouseButtonMovement movement)>;
using TMouseMoveNotifyEvent = std::function<void(std::uint64_t sourceWindow, int x, int y)>;

class TMouseHook : public TSysHook {
public:
    using TSysHook::TSysHook;
    ~TMouseHook() override = default;

    TMouseClickNotifyEvent OnMouseClick;
    TMouseMoveNotifyEvent OnMouseMove;

    void HandleHookMessage(THookMessage& message) override;

protected:
    THookType GetHookKind() const override { return htMouse; }
    std::string ClassName() const override { return "TMouseHook"; }
    virtual void NotifyMouseClick(std::uint64_t sourceWindow, int x, int y, TMouseButton button,
                                  TMouseButtonMovement movement);
    virtual void NotifyMouseMove(std::uint64_t sourceWindow, int x, int y);
};

}  // namespace quillon::hook
