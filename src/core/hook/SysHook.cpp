#include "hook/SysHook.h"

#include "hook/HookResultText.h"

namespace quillon::hook {

TSysHook::~TSysHook() {
    Stop();
}

std::string TSysHook::Start() {
    if (FActive) return {};
    if (FHookDLLName.empty()) return kHookNoLibraryText;
    const std::int32_t loaded = platform_.LoadHookLibrary(FHookDLLName);
    if (loaded != kHookNoError) return platform_.HookErrorText(loaded);
    FListenerWnd = platform_.CreateListener(*this);
    if (FListenerWnd == 0) {
        platform_.ReleaseHookLibrary();
        return kHookNoWindowText;
    }
    const THookType kind = GetHookKind();
    const std::int32_t attached = platform_.AttachReceiver(kind, FListenerWnd, FIsFiltering);
    if (attached != kHookNoError) {
        // Nothing is detached: whatever the attach left in the table is the library's.
        platform_.DestroyListener(FListenerWnd);
        FListenerWnd = 0;
        platform_.ReleaseHookLibrary();
        return platform_.HookErrorText(attached);
    }
    attachedKind_ = kind;
    FActive = true;
    *receiving_ = true;
    return {};
}

void TSysHook::Stop() {
    if (!FActive) return;
    *receiving_ = false;
    if (FListenerWnd != 0) {
        // The receiver leaves the table before its window goes, so no event is posted to a
        // window that no longer exists.
        (void)platform_.DetachReceiver(attachedKind_, FListenerWnd);
        platform_.DestroyListener(FListenerWnd);
        FListenerWnd = 0;
    }
    platform_.ReleaseHookLibrary();
    FActive = false;
}

bool TSysHook::WriteHookDLL(const std::string& value) {
    if (FActive) {
        platform_.ShowSystemError("hook is active!", DisplayName());
        return false;
    }
    FHookDLLName = value;
    return true;
}

void TSysHook::NotifyUnfiltered(int code, int wParam, int lParam, bool& handled) {
    const TSysHookUnfilteredEvent handler = OnUnfiltered;  // the handler may destroy this object
    if (handler) handler(code, wParam, lParam, handled);
}

}  // namespace quillon::hook
