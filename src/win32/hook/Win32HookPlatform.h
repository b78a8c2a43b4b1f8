#pragma once
// The hook client's platform on Windows: the process's Hooklet.dll loader and message-only
// listener windows on the calling thread. UI thread only.

#include <memory>

#include "hook/HookPlatform.h"
#include "win32/hook/HookListenerWindow.h"

namespace quillon::win32 {

class Win32HookPlatform final : public hook::IHookPlatform {
public:
    Win32HookPlatform() = default;
    ~Win32HookPlatform() override;

    std::int32_t LoadHookLibrary(const std::string& name) override;
    void ReleaseHookLibrary() override;
    std::string HookErrorText(std::int32_t code) override;
    // Without a loaded library these return kHookExportError.
    std::int32_t AttachReceiver(hook::THookType kind, std::uint64_t receiver, bool isFiltering) override;
    std::int32_t DetachReceiver(hook::THookType kind, std::uint64_t receiver) override;
    std::uint64_t CreateListener(hook::IHookMessageSink& sink) override;
    void DestroyListener(std::uint64_t window) override;
    void ShowSystemError(const std::string& text, const std::string& caption) override;

private:
    std::unique_ptr<HookListenerWindow> listener_;
    // A destroyed listener is kept until the next one is made: DestroyListener may be called
    // from inside the listener's own window procedure.
    std::unique_ptr<HookListenerWindow> retired_;
    int libraryReferences_ = 0;  // references this object holds on the process's loader
};

}  // namespace quillon::win32
