#include "win32/ui/HintTooltip.h"

#include <commctrl.h>

namespace quillon::win32 {

HWND CreateHintTooltip(HWND owner, int maxTipWidth, DWORD extraStyle) noexcept {
    HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP | extraStyle,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    if (!tooltip) return nullptr;
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = owner;
    ti.uId = reinterpret_cast<UINT_PTR>(owner);
    ti.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    if (maxTipWidth > 0) SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, maxTipWidth);
    SendMessageW(tooltip, TTM_ACTIVATE, FALSE, 0);
    return tooltip;
}

}  // namespace quillon::win32
