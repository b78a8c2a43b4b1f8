#pragma once
// Starting Quillon.exe from the test's own folder and finding its windows.

#include <windows.h>

#include <string>

#include "win32/util/UniqueHandle.h"

namespace quillon::e2e {

std::wstring ExeDir();

struct StartedProcess {
    win32::unique_handle process;
    DWORD pid = 0;
};

// Starts `exe` (a file in the test's folder) with `arguments`; empty process on failure.
StartedProcess StartBeside(const std::wstring& exe, const std::wstring& arguments = L"");

// Waits up to `timeoutMs` for a top-level window of `pid` with that caption.
HWND WaitForWindow(DWORD pid, const wchar_t* caption, DWORD timeoutMs);

}  // namespace quillon::e2e
