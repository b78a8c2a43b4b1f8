#pragma once
// The platform services the main window is built with. Not owned: the Win32 host (or a test)
// owns them and keeps them alive longer than the window.

#include "platform/DialogHost.h"
#include "platform/HotkeyRegistrar.h"
#include "platform/Locale.h"
#include "platform/MessagePump.h"
#include "platform/ProcessListMonitor.h"
#include "platform/ProcessOps.h"

namespace quillon {

struct TPlatformServices {
    IProcessOps& processOps;
    const ILocale& locale;
    // Optional: when absent the window uses a stand-in that pumps nothing, shows no dialog
    // (each counts as closed with Abbruch) and registers no hotkey.
    IMessagePump* messagePump = nullptr;
    IDialogHost* dialogHost = nullptr;
    IHotkeyRegistrar* hotkeys = nullptr;  // bound to the main window's handle
    int screenDpiY = 96;                  // logical pixels per inch of the screen (dialog caption indents)
};

}  // namespace quillon
