// Quillon.exe: the main routine.

#include <windows.h>
#include <commctrl.h>

#include "MainWindow.h"
#include "startup/CommandLine.h"
#include "win32/util/WinString.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);

    quillon::app::MainWindow window;
    // Another instance runs: it has been asked to come to the front, and this start ends.
    if (!window.InitInstance()) return 0;
    const std::string commandLine = quillon::win32::ToUtf8(GetCommandLineW());
    if (!window.Create(showCommand, quillon::startup::HasSwitch(commandLine, quillon::startup::kHideSwitch))) return 1;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Only keys have anything for the dialog navigation (Tab, Enter, Esc, mnemonics); other
        // messages go straight to their windows. IsDialogMessage would only dispatch them, after
        // running the thread's message filter hook for each (three server round trips under Wine).
        const bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
        if (key && IsDialogMessageW(window.hwnd(), &msg)) continue;
        // The update wizard is worked like a dialog (Tab, Enter, Esc).
        if (HWND wizard = window.UpdateWizardWindow();
            key && wizard && (msg.hwnd == wizard || IsChild(wizard, msg.hwnd)) && IsDialogMessageW(wizard, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
