/*
 * Limits the typed length of a combo box and subclasses its edit part, so that typed characters
 * pass through TProfiles::cbProfilesKeyPress first. A key that comes back as 0 is swallowed.
 */
#include "win32/profiles/ProfileComboKeys.h"

#include <commctrl.h>

#include "profiles/Profiles.h"

namespace quillon::win32 {

namespace {

constexpr UINT_PTR kSubclassId = 0x51F1;

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) noexcept {
    switch (msg) {
        case WM_CHAR: {
            // One UTF-16 unit: a surrogate half is no name character either.
            char32_t key = static_cast<char32_t>(wp & 0xFFFF);
            TProfiles::cbProfilesKeyPress(key);
            if (key == 0) return 0;
            break;
        }
        // The subclass has to come off before the window is gone; the message itself still goes on
        // down the chain.
        case WM_NCDESTROY: RemoveWindowSubclass(hwnd, &EditProc, id); break;
        default: break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

bool AttachProfileKeyFilter(HWND combo) {
    if (!combo) return false;
    SendMessageW(combo, CB_LIMITTEXT, kProfileNameMaxTyped, 0);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(combo, &info) || !info.hwndItem) return false;
    return SetWindowSubclass(info.hwndItem, &EditProc, kSubclassId, 0) != FALSE;
}

}  // namespace quillon::win32
