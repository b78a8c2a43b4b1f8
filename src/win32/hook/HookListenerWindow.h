#pragma once
// The hidden (message-only) window that Hooklet.dll posts the hook messages to. Messages
// numbered WM_USER and above go to the sink, all others to DefWindowProc. The window belongs
// to the thread that creates it.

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

private:
    hook::IHookMessageSink& sink_;  // not owned
};

}  // namespace quillon::win32
