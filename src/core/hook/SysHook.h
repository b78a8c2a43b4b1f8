#pragma once
// The hook client: loads Hooklet.dll, registers a hidden listener window as a posting
// receiver of one hook kind and hands the arriving hook messages to the kind's decoder.
// Inactive -> Start succeeds -> active -> Stop -> inactive; destruction stops first.
// UI thread only: Start, Stop and the events all run there.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hook/HookPlatform.h"

namespace quillon::hook {

// (code, wParam, lParam, handled): raised first for every hook message; setting handled
// stops the message there.
using TSysHookUnfilteredEvent = std::function<void(int code, int wParam, int lParam, bool& handled)>;

class TSysHook : public IHookMessageSink {
public:
    explicit TSysHook(IHookPlatform& platform) noexcept : platform_(platform) {}  // not owned
    virtual ~TSysHook();
    TSysHook(const TSysHook&) = delete;
    TSysHook& operator=(const TSysHook&) = delete;

    // Empty text on success (also when already active), else the reason.
    [[nodiscard]] std::string Start();
    void Stop();
    bool Active() const noexcept { return FActive; }

    const std::string& HookDLL() const noexcept { return FHookDLLName; }
    // Path or name of the library; refused while active (false, the old value kept, and the
    // system error box "hook is active!" with DisplayName as caption).
    [[nodiscard]] bool SetHookDLL(const std::string& value) { return WriteHookDLL(value); }

    // The component's name (`Name`), or its class name when that is empty.
    virtual std::string DisplayName() const { return Name.empty() ? ClassName() : Name; }
    std::string Name;

    TSysHookUnfilteredEvent OnUnfiltered;

protected:
    virtual THookType GetHookKind() const = 0;
    virtual std::string ClassName() const { return "TSysHook"; }
    virtual bool WriteHookDLL(const std::string& value);
    virtual void NotifyUnfiltered(int code, int wParam, int lParam, bool& handled);

    // For the decoders: an event handler may stop or even destroy this object. Take a token
    // before raising an event and ask it afterwards before touching any member again.
    std::weak_ptr<const bool> ReceivingToken() const noexcept { return receiving_; }
    static bool StillReceiving(const std::weak_ptr<const bool>& token) noexcept {
        const auto alive = token.lock();
        return alive && *alive;
    }

private:
    IHookPlatform& platform_;
    bool FActive = false;
    std::string FHookDLLName;
    bool FIsFiltering = false;        // nothing sets it: the client is a posting receiver
    std::uint64_t FListenerWnd = 0;   // listener window handle, 0 when none
    THookType attachedKind_ = htMouse;
    std::shared_ptr<bool> receiving_ = std::make_shared<bool>(false);  // true while active
};

}  // namespace quillon::hook
