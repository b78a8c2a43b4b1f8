#pragma once
// What the hook client needs from the platform: the loader of Hooklet.dll with its exports,
// and a hidden listener window whose hook messages reach the client. UI thread only.

#include <cstdint>
#include <string>

#include "hook/HookTypes.h"

namespace quillon::hook {

// A window message as the listener window received it; Result is its reply.
struct THookMessage {
    std::uint32_t Msg = 0;
    std::int64_t WParam = 0;
    std::int64_t LParam = 0;
    std::int64_t Result = 0;
};

class IHookMessageSink {
public:
    // Gets every message numbered WM_USER (0x0400) or above.
    virtual void HandleHookMessage(THookMessage& message) = 0;

protected:
    ~IHookMessageSink() = default;
};

class IHookPlatform {
public:
    virtual ~IHookPlatform() = default;

    // One loaded library per process with a reference count, shared by all hook clients.
    // Returns 0, a Windows error code (> 0) or kHookExportError when an export is missing
    // (the library is then released again).
    virtual std::int32_t LoadHookLibrary(const std::string& name) = 0;
    virtual void ReleaseHookLibrary() = 0;
    // The system's text for a Windows error code, the library's texts for 0 and below.
    virtual std::string HookErrorText(std::int32_t code) = 0;

    // The exports of the loaded library; `receiver` is a window handle value.
    virtual std::int32_t AttachReceiver(THookType kind, std::uint64_t receiver, bool isFiltering) = 0;
    virtual std::int32_t DetachReceiver(THookType kind, std::uint64_t receiver) = 0;

    // A hidden window on the calling thread that hands its messages >= WM_USER to `sink` (not
    // owned; it must outlive the window). Returns its handle value, 0 when it cannot be made.
    virtual std::uint64_t CreateListener(IHookMessageSink& sink) = 0;
    virtual void DestroyListener(std::uint64_t window) = 0;

    // A system error box without owner (the library path changed while the hook runs).
    virtual void ShowSystemError(const std::string& text, const std::string& caption) = 0;
};

}  // namespace quillon::hook
