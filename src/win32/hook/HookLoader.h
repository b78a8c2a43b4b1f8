#pragma once
// The process's one binding of Hooklet.dll, shared by all hook clients: module handle, load
// reference count and the three resolved exports. The library is bound at run time only;
// nothing imports it. UI thread only (not locked).

#include <windows.h>

#include <cstdint>
#include <string>

#include "hook/HookTypes.h"

namespace quillon::win32 {

using AttachReceiverProc = std::int32_t(WINAPI*)(hook::THookType hookType, HWND receiver, BOOLEAN isFiltering);
using DetachReceiverProc = std::int32_t(WINAPI*)(hook::THookType hookType, HWND receiver);
using LastErrorProc = DWORD(WINAPI*)();

struct HookLibraryExports {
    AttachReceiverProc AttachReceiver = nullptr;
    DetachReceiverProc DetachReceiver = nullptr;
    LastErrorProc LastError = nullptr;  // must exist, not called by the client
};

// UTF-8 path or name. Loaded already: one more reference, 0. Otherwise LoadLibrary (a name
// without directory is looked up in the program's folder and the system folders, never in the
// current directory); a name whose extension is not ".dll" is tried once more with ".dll".
// Returns 0, the Windows error code, or kHookExportError (library released again).
std::int32_t LoadHookLibrary(const std::string& name);
// Drops one reference; the last one frees the library and forgets the exports.
void ReleaseHookLibrary();
// The exports while the library is loaded, else null.
const HookLibraryExports* LoadedHookLibrary() noexcept;
// The system's text for a Windows error code (> 0), the library's texts for 0 and below.
std::string HookErrorText(std::int32_t code);

}  // namespace quillon::win32
