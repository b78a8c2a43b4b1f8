#include "win32/hook/Win32HookPlatform.h"

#include "win32/hook/HookLoader.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {
namespace {
HWND ToHwnd(std::uint64_t value) noexcept { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value)); }
}  // namespace

Win32HookPlatform::~Win32HookPlatform() {
    if (listener_) listener_->Destroy();
    while (libraryReferences_ > 0) ReleaseHookLibrary();
}

std::int32_t Win32HookPlatform::LoadHookLibrary(const std::string& name) {
    const std::int32_t result = win32::LoadHookLibrary(name);
    if (result == hook::kHookNoError) ++libraryReferences_;
    return result;
}

void Win32HookPlatform::ReleaseHookLibrary() {
    if (libraryReferences_ <= 0) return;
    --libraryReferences_;
    win32::ReleaseHookLibrary();
}

std::string Win32HookPlatform::HookErrorText(std::int32_t code) {
    return win32::HookErrorText(code);
}

std::int32_t Win32HookPlatform::AttachReceiver(hook::THookType kind, std::uint64_t receiver, bool isFiltering) {
    const HookLibraryExports* library = LoadedHookLibrary();
    if (!library) return hook::kHookExportError;
    return library->AttachReceiver(kind, ToHwnd(receiver), isFiltering ? TRUE : FALSE);
}

std::int32_t Win32HookPlatform::DetachReceiver(hook::THookType kind, std::uint64_t receiver) {
    const HookLibraryExports* library = LoadedHookLibrary();
    if (!library) return hook::kHookExportError;
    return library->DetachReceiver(kind, ToHwnd(receiver));
}

std::uint64_t Win32HookPlatform::CreateListener(hook::IHookMessageSink& sink) {
    if (listener_) DestroyListener(reinterpret_cast<std::uintptr_t>(listener_->hwnd()));
    retired_.reset();
    auto window = std::make_unique<HookListenerWindow>(sink);
    if (!window->Create()) return 0;
    listener_ = std::move(window);
    return reinterpret_cast<std::uintptr_t>(listener_->hwnd());
}

void Win32HookPlatform::ShowSystemError(const std::string& text, const std::string& caption) {
    MessageBoxW(nullptr, ToWide(text).c_str(), ToWide(caption).c_str(), MB_OK | MB_ICONERROR);
}

void Win32HookPlatform::DestroyListener(std::uint64_t window) {
    if (!listener_ || reinterpret_cast<std::uintptr_t>(listener_->hwnd()) != window) return;
    listener_->Destroy();
    retired_ = std::move(listener_);
}

}  // namespace quillon::win32
