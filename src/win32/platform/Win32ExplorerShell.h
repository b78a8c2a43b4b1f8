#pragma once
// Explorer with a file selected: "explorer.exe /select, "path"" through ShellExecuteW, with the
// file-system redirection for 32-bit processes switched off around the check and the start.

#include <windows.h>

#include <functional>
#include <string>

#include "platform/ExplorerShell.h"

namespace quillon::win32 {

class Win32ExplorerShell final : public IExplorerShell {
public:
    // How Explorer is started: ShellExecuteW-like (owner, verb, file, parameters); true when
    // it started. Tests put a recorder here.
    using Launcher = std::function<bool(HWND owner, const std::wstring& verb, const std::wstring& file,
                                        const std::wstring& parameters)>;

    // `owner` (not owned) is the window Explorer is started for; may be null.
    explicit Win32ExplorerShell(HWND owner, Launcher launcher = {});
    bool ShowFileInExplorer(const std::string& path) override;

    // The parameters for `path`: /select, followed by the path in double quotes.
    static std::wstring SelectParameters(const std::wstring& path);
    // A file (not a folder) exists at `path`, links followed.
    static bool FileExists(const std::wstring& path);

private:
    HWND owner_;
    Launcher launcher_;
};

}  // namespace quillon::win32
