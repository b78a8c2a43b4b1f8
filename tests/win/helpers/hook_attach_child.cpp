// A second process for the Hooklet tests: loads the library, attaches a given window as a
// posting mouse receiver, signals a named event and waits for another; it then ends without
// detaching, so the library's unload has to clean up after it.
//
// Command line: DLL-PATH WINDOW-HANDLE(decimal) READY-EVENT QUIT-EVENT
// Exit code: 0 attached and ended normally, 2 bad arguments, 3 load failed, 4 attach failed.

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cwchar>

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 5) return 2;
    HMODULE library = LoadLibraryW(argv[1]);
    if (!library) return 3;
    using AttachProc = std::int32_t(WINAPI*)(unsigned char, HWND, BOOLEAN);
    auto attach = reinterpret_cast<AttachProc>(reinterpret_cast<void*>(GetProcAddress(library, "AttachReceiver")));
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    HANDLE quit = OpenEventW(SYNCHRONIZE, FALSE, argv[4]);
    if (!attach || !ready || !quit) return 2;
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::wcstoull(argv[2], nullptr, 10)));
    if (attach(1, window, FALSE) != 0) return 4;
    SetEvent(ready);
    WaitForSingleObject(quit, 30000);
    return 0;  // no detach, no FreeLibrary
}
