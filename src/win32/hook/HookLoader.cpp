#include "win32/hook/HookLoader.h"

#include "hook/HookResultText.h"
#include "hook/LibraryFileName.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {
namespace {

struct LoaderState {
    unique_hmodule module;
    int references = 0;
    HookLibraryExports exports;
};

LoaderState& State() {
    static LoaderState state;
    return state;
}

// Full paths load that file; bare names are not looked up in the current directory, where
// anybody may have put a DLL of that name.
HMODULE LoadByName(const std::string& name, DWORD& error) {
    HMODULE module = ::LoadLibraryExW(ToWide(name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    error = module ? ERROR_SUCCESS : ::GetLastError();
    return module;
}

template <typename Proc>
Proc Resolve(HMODULE module, const char* exportName) {
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(::GetProcAddress(module, exportName)));
}

}  // namespace

std::int32_t LoadHookLibrary(const std::string& name) {
    LoaderState& state = State();
    if (state.module) {
        ++state.references;
        return hook::kHookNoError;
    }
    DWORD error = ERROR_SUCCESS;
    HMODULE module = LoadByName(name, error);
    if (!module) {
        if (const auto retry = hook::DllRetryName(name)) module = LoadByName(*retry, error);
    }
    if (!module) return static_cast<std::int32_t>(error != ERROR_SUCCESS ? error : ERROR_MOD_NOT_FOUND);
    state.module.reset(module);
    ++state.references;
    state.exports.AttachReceiver = Resolve<AttachReceiverProc>(module, "AttachReceiver");
    state.exports.DetachReceiver = Resolve<DetachReceiverProc>(module, "DetachReceiver");
    state.exports.LastError = Resolve<LastErrorProc>(module, "LastError");
    if (!state.exports.AttachReceiver || !state.exports.DetachReceiver || !state.exports.LastError) {
        ReleaseHookLibrary();
        return hook::kHookExportError;
    }
    return hook::kHookNoError;
}

void ReleaseHookLibrary() {
    LoaderState& state = State();
    if (!state.module) return;
    if (--state.references > 0) return;
    state.exports = HookLibraryExports{};
    state.references = 0;
    state.module.reset();
}

const HookLibraryExports* LoadedHookLibrary() noexcept {
    const LoaderState& state = State();
    return state.module ? &state.exports : nullptr;
}

std::string HookErrorText(std::int32_t code) {
    if (code >= 1) {
        wchar_t* buffer = nullptr;
        const DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
        std::wstring text(buffer ? buffer : L"", length);
        if (buffer) ::LocalFree(buffer);
        while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
            text.pop_back();
        // A code without system text must still read as a failure, never as "".
        if (!text.empty()) return ToUtf8(text);
    }
    return hook::HookResultText(code);
}

}  // namespace quillon::win32
