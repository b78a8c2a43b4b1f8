#pragma once
// The named mutex that marks a running instance (local to the user's session), and the one-shot
// sender a second start uses to hand over.

#include <windows.h>

#include <string>

#include "startup/AppLifecycle.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

class TInstanceMutex final : public startup::IInstanceMutex {
public:
    bool OpenExisting(const std::string& name) override;
    TCreateResult Create(const std::string& name) override;
    void Close() override { handle_.reset(); }
    bool Held() const override { return static_cast<bool>(handle_); }

private:
    unique_handle handle_;
};

// Sends `text` with a temporary mailslot component (not activated) and frees it.
void SendWithTemporaryMailSlot(const std::string& mailBox, const std::string& recipient, const std::string& text);

// A second start's hand-over: allows the running instance to take the foreground (Windows
// lets only the process that has it give it away), then sends `text` as above.
void HandOverToRunningInstance(const std::string& mailBox, const std::string& recipient, const std::string& text);

}  // namespace quillon::win32
