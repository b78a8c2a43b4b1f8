#pragma once
// Lets long operations on the UI thread keep the window responsive: processes the window
// messages that are pending now (timers, input, monitor events) and returns. Handlers may run
// inside the call, so the caller must hold its locks and flags before pumping.

namespace quillon {

class IMessagePump {
public:
    virtual ~IMessagePump() = default;
    virtual void ProcessMessages() = 0;
};

}  // namespace quillon
