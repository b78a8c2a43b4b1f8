#pragma once
// What the host's page and feature files share: the window's colours, the ids of its child
// controls and window timers. Private to src/app. UI thread only.

#include <windows.h>

#include "ui/Color.h"
#include "win32/platform/Win32Locale.h"

namespace quillon::app {

constexpr int kResizeBorder = 6;  // pixels at 96 DPI

// Window timers of the host itself (the models' timers get ids from 100 on, TimerBinding).
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT_PTR kTrayAnimationTimer = 2;
constexpr UINT_PTR kRunLaterTimer = 3;  // a start-up step's delayed work (Lifecycle.cpp)
// 40: the virus page's marquee (VirusPage.cpp).

// Child control ids.
constexpr int kIdSearch = 1001, kIdSpin = 1002, kIdHotkey = 1004, kIdProfiles = 1005, kIdGrid = 1006;

constexpr ui::TColor kTitleColor = 0x15498F;
constexpr ui::TColor kPanelColor = 0xF5F8FD;
constexpr ui::TColor kCardColor = 0xFFFFFF;
constexpr ui::TColor kInk = 0x15498F;
constexpr ui::TColor kFrameColor = 0xB6D0EE;

// The user's decimal separator for the gauges' texts.
inline char LocaleDecimal() {
    static const win32::Win32Locale locale;
    return locale.DecimalSeparator();
}

}  // namespace quillon::app
