/*
 * Reads a program file's version resource through the Win32 version API and returns its version
 * number and product name as text. OwnVersionInfo finds the running program's path and hands it to
 * ReadVersionInfo. A step that fails leaves its field empty; no error code is reported.
 */
#include "win32/platform/VersionInfo.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "win32/util/WinString.h"

namespace quillon::win32 {

TVersionInfo ReadVersionInfo(const std::wstring& path) {
    TVersionInfo info;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return info;
    // The pointers that VerQueryValueW returns below point into this buffer, so it must outlive
    // them.
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return info;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) && fixed &&
        len >= sizeof(VS_FIXEDFILEINFO)) {
        char text[64];
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                      HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
        info.FileVersion = text;
    }
    struct Translation {
        WORD language, codePage;
    }* translations = nullptr;
    if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &len) &&
        translations && len >= sizeof(Translation)) {
        wchar_t key[64];
        // The block is named by language and code page as zero-padded hex: 0x0409 and 0x04b0 give
        // 040904b0.
        swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\ProductName", translations->language, translations->codePage);
        wchar_t* product = nullptr;
        if (VerQueryValueW(data.data(), key, reinterpret_cast<void**>(&product), &len) && product && len > 0)
            info.ProductName = ToUtf8(product);
    }
    return info;
}

TVersionInfo OwnVersionInfo() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A return value equal to the buffer size means the path was cut off; the buffer then
        // doubles, 260 to 520 characters and so on.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return ReadVersionInfo(path);
}

}  // namespace quillon::win32
