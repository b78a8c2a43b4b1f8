#include "win32/scheduler/Win32MessagePump.h"

#include <windows.h>

namespace quillon::win32 {

void Win32MessagePump::ProcessMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // As the main loop's IsDialogMessage does: the message filter moves the focus on Tab
        // from a child window back to the drawn controls.
        if (::CallMsgFilterW(&msg, MSGF_DIALOGBOX)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace quillon::win32
