#pragma once
// The hidden (message-only) window that Hooklet.dll posts the hook messages to. Messages
// numbered WM_USER and above go to the sink, all others to DefWindowProc. The window belongs
// to the thread that creates it.
//
// The hooks run inside other processes, often at a lower integrity level than an elevated
// Quillon: the window lets exactly the hook's message numbers through UIPI (and nothing else).
// Since any such process can post these numbers, a mouse event whose source window does not
// exist is dropped before it reaches the sink.

#include <windows.h>

#include "hook/HookPlatform.h"
#include "win32/ui/BaseWindow.h"

namespace quillon::win32 {

class HookListenerWindow : public BaseWindow<HookListenerWindow> {
public:
    explicit HookListenerWindow(hook::IHookMessageSink& sink) noexcept : sink_(sink) {}
    ~HookListenerWindow();
    HookListenerWindow(const HookListenerWindow&) = delete;
    HookListenerWindow& operator=(const HookListenerWindow&) = delete;

    bool Create();
    void Destroy() noexcept;

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    // True when every hook message number was let through the message filter at Create.
    bool HookMessagesAllowed() const noexcept { return hookMessagesAllowed_; }

private:
    bool AllowHookMessages() const noexcept;

    hook::IHookMessageSink& sink_;  // not owned
    bool hookMessagesAllowed_ = false;
};

}  // namespace quillon::win32
