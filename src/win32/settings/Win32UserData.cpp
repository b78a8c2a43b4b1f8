/*
 * Answers questions about the user's folders, the program file and the clock from the shell and
 * the system. A failed query gives an empty string, or version 1 for the program's version.
 * ProgramMajorVersion builds on ProgramFilePath, and CreateFolders on FolderExists.
 */
#include "win32/settings/Win32UserData.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

// An item list of the shell, freed through the shell's allocator.
struct PidlTraits {
    static LPITEMIDLIST invalid() noexcept { return nullptr; }
    static void close(LPITEMIDLIST pidl) noexcept {
        IMalloc* malloc = nullptr;
        if (SUCCEEDED(SHGetMalloc(&malloc)) && malloc) {
            malloc->Free(pidl);
            malloc->Release();
        }
    }
};
using unique_pidl = unique_any<LPITEMIDLIST, PidlTraits>;

}  // namespace

std::string Win32UserData::RoamingAppDataFolder() const {
    LPITEMIDLIST raw = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &raw)) || !raw) return {};
    unique_pidl pidl(raw);
    wchar_t buffer[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(pidl.get(), buffer)) return {};
    return ToUtf8(buffer);
}

std::string Win32UserData::ProgramFilePath() const {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A full buffer means the path was cut, so the buffer doubles and the call is repeated: a
        // path of 300 units fills the first 260, then fits into 520. The search ends once a buffer
        // of 32768 or more was too small.
        if (n < path.size()) {
            path.resize(n);
            return ToUtf8(path);
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

int Win32UserData::ProgramMajorVersion() const {
    constexpr int kWithoutResource = 1;  // this version's number
    const std::wstring path = ToWide(ProgramFilePath());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return kWithoutResource;
    std::string block(size, '\0');
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return kWithoutResource;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    // `info` points into `block`, so the block has to stay alive until the version is read.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info || len < sizeof(*info))
        return kWithoutResource;
    // The high word holds the major number: 0x00020005, version 2.5, gives 2.
    return static_cast<int>(HIWORD(info->dwFileVersionMS));
}

bool Win32UserData::FolderExists(const std::string& path) const {
    const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32UserData::CreateFolders(const std::string& path) {
    std::wstring wide = ToWide(path);
    while (!wide.empty() && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
    // An existing folder also makes this call return an error code, so FolderExists decides
    // instead.
    SHCreateDirectoryExW(nullptr, wide.c_str(), nullptr);  // the result is checked below
    return FolderExists(path);
}

TDateTime Win32UserData::LocalNow() const {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return TDateTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace quillon::win32
