#include "win32/platform/Win32ExplorerShell.h"

#include <shellapi.h>

#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

using DisableRedirection = BOOL(WINAPI*)(PVOID*);
using RevertRedirection = BOOL(WINAPI*)(PVOID);

// Looked up by name when first needed; null where the system lacks them.
struct Redirection {
    DisableRedirection disable = nullptr;
    RevertRedirection revert = nullptr;
};

const Redirection& RedirectionFunctions() {
    static const Redirection r = [] {
        Redirection out;
        if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
            out.disable = reinterpret_cast<DisableRedirection>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")));
            out.revert = reinterpret_cast<RevertRedirection>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64RevertWow64FsRedirection")));
        }
        return out;
    }();
    return r;
}

// Switches the redirection off for its lifetime and restores it, also on early returns.
class RedirectionOff {
public:
    RedirectionOff() {
        const Redirection& r = RedirectionFunctions();
        if (r.disable && r.revert) active_ = r.disable(&old_) != FALSE;
    }
    ~RedirectionOff() {
        if (active_) RedirectionFunctions().revert(old_);
    }
    RedirectionOff(const RedirectionOff&) = delete;
    RedirectionOff& operator=(const RedirectionOff&) = delete;

private:
    PVOID old_ = nullptr;
    bool active_ = false;
};

bool ShellLaunch(HWND owner, const std::wstring& verb, const std::wstring& file, const std::wstring& parameters) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(owner, verb.c_str(), file.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace

Win32ExplorerShell::Win32ExplorerShell(HWND owner, Launcher launcher)
    : owner_(owner), launcher_(launcher ? std::move(launcher) : Launcher(&ShellLaunch)) {}

std::wstring Win32ExplorerShell::SelectParameters(const std::wstring& path) { return L"/select, \"" + path + L"\""; }

bool Win32ExplorerShell::FileExists(const std::wstring& path) {
    // Opening for no access follows links to their target and reads no data.
    unique_hfile file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) return false;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32ExplorerShell::ShowFileInExplorer(const std::string& path) {
    // A double quote cannot be part of a file name; refusing it keeps the path one argument.
    if (path.empty() || path.find('"') != std::string::npos || path.find('\0') != std::string::npos) return false;
    const std::wstring wide = ToWide(path);
    RedirectionOff redirection;
    if (!FileExists(wide)) return false;
    return launcher_(owner_, L"OPEN", L"explorer.exe", SelectParameters(wide));
}

}  // namespace quillon::win32
