#pragma once
// The platform services the main window is built with. Not owned: the Win32 host (or a test)
// owns them and keeps them alive longer than the window.

#include "platform/Locale.h"
#include "platform/ProcessListMonitor.h"
#include "platform/ProcessOps.h"

namespace quillon {

struct TPlatformServices {
    IProcessOps& processOps;
    const ILocale& locale;
};

}  // namespace quillon
