#include "HookWrapper.h"

#include <cstring>

#include "hook/HookTypes.h"

namespace quillon::hooklib {

using hook::kHookAlreadyActive;
using hook::kHookDoubleReceiver;
using hook::kHookNoError;
using hook::kHookNoReceiver;
using hook::kHookReceiverOverload;

namespace {
std::uint64_t HandleValue(HWND window) noexcept { return reinterpret_cast<std::uintptr_t>(window); }
}  // namespace

MutexLock::MutexLock(HANDLE mutex) noexcept : mutex_(mutex) {
    const DWORD wait = ::WaitForSingleObject(mutex, INFINITE);
    owned_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    if (!owned_) error_ = wait == WAIT_FAILED ? ::GetLastError() : ERROR_TIMEOUT;
}

MutexLock::~MutexLock() {
    if (owned_) ::ReleaseMutex(mutex_);
}

void THookWrapper::Setup(const std::wstring& objectName, const TStaticHookData& data, HINSTANCE module,
                         SECURITY_ATTRIBUTES* security) noexcept {
    wrpStatic = data;
    module_ = module;
    wrpReceivers = hook::THookReceivers{};
    // Only the process that creates the mutex owns it now; an existing mutex is opened without
    // ownership. Only that holder may initialise the block.
    wrpHookMutex.reset(::CreateMutexW(security, TRUE, (objectName + L"Mutex").c_str()));
    if (!wrpHookMutex) {
        wrpLastError = ::GetLastError();
        return;
    }
    const bool holdsMutex = ::GetLastError() != ERROR_ALREADY_EXISTS;
    wrpMemFile.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, security, PAGE_READWRITE, 0,
                                          sizeof(hook::TSharedHookData), (objectName + L"Shared").c_str()));
    if (!wrpMemFile) {
        wrpLastError = ::GetLastError();
    } else {
        const bool isNew = ::GetLastError() != ERROR_ALREADY_EXISTS;
        wrpShared.reset(static_cast<hook::TSharedHookData*>(
            ::MapViewOfFile(wrpMemFile.get(), FILE_MAP_WRITE, 0, 0, sizeof(hook::TSharedHookData))));
        // A new page-file mapping starts zeroed; the holder clears it once more under the lock.
        // Another loader that happened to create the mapping must not: a process that holds
        // the mutex may already have entered receivers into it.
        if (!wrpShared)
            wrpLastError = ::GetLastError();
        else if (isNew && holdsMutex)
            std::memset(wrpShared.get(), 0, sizeof(hook::TSharedHookData));
    }
    if (holdsMutex) ::ReleaseMutex(wrpHookMutex.get());
}

void THookWrapper::Free() noexcept {
    for (int i = hook::UsedReceivers(wrpReceivers) - 1; i >= 0; --i)
        (void)DetachReceiver(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(wrpReceivers.Receivers[i].Window)));
    wrpShared.reset();
    wrpMemFile.reset();
    wrpHookMutex.reset();
}

std::int32_t THookWrapper::AttachReceiver(HWND receiver, bool isFiltering) noexcept {
    if (!wrpShared) return kHookNoError;
    MutexLock lock(wrpHookMutex.get());
    if (!lock.Owned()) return static_cast<std::int32_t>(lock.Error());
    hook::THookReceivers& table = wrpShared.get()->Receivers;
    const std::uint64_t window = HandleValue(receiver);
    if (hook::FindReceiver(table, window) >= 0) return kHookDoubleReceiver;
    if (!hook::AppendReceiver(table, window, isFiltering)) return kHookReceiverOverload;
    (void)hook::AppendReceiver(wrpReceivers, window, isFiltering);
    return table.Count == 1 ? ActivateHook() : kHookNoError;
}

std::int32_t THookWrapper::DetachReceiver(HWND receiver) noexcept {
    if (!wrpShared) return kHookNoError;
    MutexLock lock(wrpHookMutex.get());
    if (!lock.Owned()) return static_cast<std::int32_t>(lock.Error());
    hook::THookReceivers& table = wrpShared.get()->Receivers;
    const std::uint64_t window = HandleValue(receiver);
    const int index = hook::FindReceiver(table, window);
    if (index < 0) return kHookNoReceiver;
    hook::RemoveReceiver(wrpReceivers, hook::FindReceiver(wrpReceivers, window));
    hook::RemoveReceiver(table, index);
    return table.Count == 0 ? DeactivateHook() : kHookNoError;
}

std::int32_t THookWrapper::ActivateHook() noexcept {
    if (!wrpShared) return kHookNoError;
    MutexLock lock(wrpHookMutex.get());
    hook::TSharedHookData& shared = *wrpShared.get();
    if (shared.HookCallback != 0) return kHookAlreadyActive;
    HHOOK installed = ::SetWindowsHookExW(wrpStatic.HookType, wrpStatic.HookCallback, module_, 0);
    const DWORD error = installed ? ERROR_SUCCESS : ::GetLastError();
    shared.HookCallback = reinterpret_cast<std::uintptr_t>(installed);
    return static_cast<std::int32_t>(error);
}

std::int32_t THookWrapper::DeactivateHook() noexcept {
    if (!wrpShared) return kHookNoError;
    MutexLock lock(wrpHookMutex.get());
    hook::TSharedHookData& shared = *wrpShared.get();
    DWORD error = ERROR_SUCCESS;
    if (shared.HookCallback != 0) {
        if (!::UnhookWindowsHookEx(reinterpret_cast<HHOOK>(static_cast<std::uintptr_t>(shared.HookCallback))))
            error = ::GetLastError();
        shared.HookCallback = 0;
    }
    shared.Receivers.Count = 0;
    return static_cast<std::int32_t>(error);
}

void THookWrapper::Broadcast(std::uint32_t code, WPARAM wParam, LPARAM lParam, LRESULT& result) noexcept {
    hook::THookReceivers& table = wrpShared.get()->Receivers;
    const UINT message = hook::kHookMessageBase + code;
    int i = 0;
    while (i < hook::UsedReceivers(table)) {
        const hook::THookReceiver entry = table.Receivers[i];
        HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(entry.Window));
        bool delivered;
        if (entry.Filtering) {
            // Bounded: a hung or slow receiver costs at most the timeout, never the hook.
            DWORD_PTR reply = 0;
            delivered = ::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                                              kFilterSendTimeoutMs, &reply) != 0;
            if (delivered && result == 0) result = static_cast<LRESULT>(reply);
        } else {
            // Never blocks; a full queue still counts as delivered, only a dead window does not.
            delivered = ::PostMessageW(window, message, wParam, lParam) || ::GetLastError() != ERROR_INVALID_WINDOW_HANDLE;
        }
        if (delivered)
            ++i;
        else
            hook::RemoveReceiver(table, i);  // the last entry moved into slot i: look at it next
    }
}

void THookWrapper::CallNextHook(int nCode, WPARAM wParam, LPARAM lParam, LRESULT& result) noexcept {
    const LRESULT next = ::CallNextHookEx(
        reinterpret_cast<HHOOK>(static_cast<std::uintptr_t>(wrpShared.get()->HookCallback)), nCode, wParam, lParam);
    if (result == 0) result = next;
}

}  // namespace quillon::hooklib
