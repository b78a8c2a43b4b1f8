#pragma once
// What the process-list monitor learns about a process once, when it first sees it. Every
// function is quiet: a process that denies access or has gone gives empty results.

#include <windows.h>

#include <cstdint>
#include <string>

namespace quillon::win32 {

// Opens a process with the richest access that is granted: PROCESS_ALL_ACCESS, then
// QUERY_INFORMATION | VM_READ | VM_OPERATION, then QUERY_INFORMATION, then
// QUERY_LIMITED_INFORMATION. Null when all fail. The caller owns the handle.
HANDLE OpenProcessWithFallback(std::uint32_t pid) noexcept;

// Full Win32 path of the executable (needs QUERY_LIMITED_INFORMATION); empty when unknown.
std::wstring QueryImagePath(HANDLE process);

// The process's command line: from the system where it offers it (Windows 8.1 and later,
// QUERY_LIMITED_INFORMATION), otherwise read from the process's parameters block (needs
// QUERY_INFORMATION | VM_READ). Empty when neither works.
std::wstring QueryCommandLine(HANDLE process);

// True when the process runs as an account of the NT AUTHORITY domain (SYSTEM, LOCAL SERVICE,
// NETWORK SERVICE, ...). Decided by the account's SID, which unlike its name is the same on
// every language of Windows. `hasUser` is false when the token cannot be read.
bool IsNtAuthorityAccount(HANDLE process, bool& hasUser);

struct VersionTexts {
    std::wstring description;  // FileDescription
    std::wstring productName;  // ProductName
};
VersionTexts ReadVersionTexts(const std::wstring& path);

// Index of the file's small icon in the system image list; `fallback` when the file has no
// icon of its own or cannot be read. The thread must have initialised COM.
int SystemIconIndex(const std::wstring& path, int fallback);
// The index of svchost.exe's icon, the stand-in for executables without one.
int SvchostIconIndex();

}  // namespace quillon::win32
