#pragma once
// Processes the window messages pending on the calling thread (timers, input, monitor
// deliveries) and returns, so a long pass keeps the window responsive. A WM_QUIT met on the way
// is put back so the main loop still ends. UI thread only.

#include "platform/MessagePump.h"

namespace quillon::win32 {

class Win32MessagePump final : public IMessagePump {
public:
    void ProcessMessages() override;
};

}  // namespace quillon::win32
