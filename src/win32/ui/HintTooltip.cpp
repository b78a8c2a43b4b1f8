/*
 * Sets up a tooltip control whose single tool is the entire owner window, with empty text, and
 * passes mouse messages on to it. Setting a hint's text and activating the tooltip are left to the
 * caller.
 */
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
    // With this flag uId is read as a window handle, so the tool is the window itself and needs no
    // rectangle.
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = owner;
    ti.uId = reinterpret_cast<UINT_PTR>(owner);
    ti.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    if (maxTipWidth > 0) SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, maxTipWidth);
    SendMessageW(tooltip, TTM_ACTIVATE, FALSE, 0);
    return tooltip;
}

void RelayToTooltip(HWND tooltip, HWND window, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (!tooltip) return;
    switch (msg) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: {
            // TTM_RELAYEVENT takes a whole MSG, while a window procedure receives only its parts,
            // so it is put together again here.
            MSG m{window, msg, wp, lp, static_cast<DWORD>(GetMessageTime()), {}};
            SendMessageW(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
            break;
        }
        default: break;
    }
}

}  // namespace quillon::win32
