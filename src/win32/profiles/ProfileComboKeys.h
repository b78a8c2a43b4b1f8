#pragma once
// The keyboard rule of the profile box: its edit part takes at most 20 characters, and only
// those the profile box accepts (letters A-Z and a-z, digits, "-", "_", backspace); every
// other typed character is dropped before the edit sees it. UI thread only.

#include <windows.h>

namespace quillon::win32 {

// `combo` is a drop-down combo box (CBS_DROPDOWN). False when it has no edit part. The filter
// goes with the edit window.
bool AttachProfileKeyFilter(HWND combo);

}  // namespace quillon::win32
