#pragma once
// The main window's placement file on a real window: the monitors and the desktop from
// Windows, the computed placement applied to the window. UI thread only.

#include <windows.h>

#include "settings/WindowPlacement.h"

namespace quillon::win32 {

// The window's bounds now, the virtual screen and every monitor with its work area.
TPlacementInput GatherPlacementInput(HWND hwnd);

// Loads the placement file at `fileName` (UTF-8) and moves the window to the stored normal
// bounds when the file held them. Returns the result: when Maximize is set the caller shows
// the window maximised (it then maximises on the monitor of the stored bounds, and restoring
// brings it back to them).
TPlacementResult LoadFormPlacement(HWND hwnd, const std::string& fileName);

// Writes the window's normal bounds (`normalBounds`: its bounds when last neither maximised
// nor minimised) and `maximized`. False when the file could not be written.
bool SaveFormPlacement(const std::string& fileName, const TScreenRect& normalBounds, bool maximized);
// The same with whether `hwnd` is maximised now.
inline bool SaveFormPlacement(HWND hwnd, const std::string& fileName, const TScreenRect& normalBounds) {
    return SaveFormPlacement(fileName, normalBounds, IsZoomed(hwnd) != FALSE);
}

TScreenRect ToScreenRect(const RECT& rc);

}  // namespace quillon::win32
