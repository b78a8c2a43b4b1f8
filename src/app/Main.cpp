// Quillon.exe: the main routine.

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "MainWindow.h"

namespace {

// The start switch "hide", introduced by "-" or "/", letter case ignored.
bool HasHideSwitch() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    bool found = false;
    for (int i = 1; argv && i < argc && !found; ++i) {
        std::wstring arg = argv[i];
        const auto first = arg.find_first_not_of(L" \t"), last = arg.find_last_not_of(L" \t");
        arg = first == std::wstring::npos ? L"" : arg.substr(first, last - first + 1);
        found = arg.size() == 5 && (arg[0] == L'-' || arg[0] == L'/') && _wcsicmp(arg.c_str() + 1, L"hide") == 0;
    }
    LocalFree(argv);
    return found;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);

    quillon::app::MainWindow window;
    if (!window.Create(showCommand, HasHideSwitch())) return 1;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window.hwnd(), &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
