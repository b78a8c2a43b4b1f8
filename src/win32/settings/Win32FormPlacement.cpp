/*
 * Gathers the window's bounds and the monitors, has LoadPlacement work out the stored placement
 * from them and the file, and moves the window when one was found. Saving runs the other way and
 * reports what UpdateFile returns.
 */
#include "win32/settings/Win32FormPlacement.h"

namespace quillon::win32 {

namespace {

// `data` is the address of the monitor list. A monitor that cannot be read is skipped, and TRUE
// keeps the enumeration going.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO mi{sizeof(mi)};
    if (GetMonitorInfoW(monitor, &mi))
        reinterpret_cast<std::vector<TMonitorArea>*>(data)->push_back({ToScreenRect(mi.rcMonitor), ToScreenRect(mi.rcWork)});
    return TRUE;
}

}  // namespace

TScreenRect ToScreenRect(const RECT& rc) { return TScreenRect{rc.left, rc.top, rc.right, rc.bottom}; }

TPlacementInput GatherPlacementInput(HWND hwnd) {
    TPlacementInput in;
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    in.Current = ToScreenRect(rc);
    in.MaximizedNow = IsZoomed(hwnd) != FALSE;
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    // The origin is negative when a monitor lies left of or above the primary one: x = -1920 and a
    // width of 3840 give a right edge of 1920.
    in.VirtualScreen = {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&in.Monitors));
    if (in.Monitors.empty()) {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        in.Monitors.push_back({in.VirtualScreen, ToScreenRect(work)});
    }
    return in;
}

TPlacementResult LoadFormPlacement(HWND hwnd, const std::string& fileName) {
    const TIniFile file(fileName);
    const TPlacementResult result = LoadPlacement(file, GatherPlacementInput(hwnd));
    if (result.Found) {
        const TScreenRect& r = result.NormalBounds;
        SetWindowPos(hwnd, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return result;
}

bool SaveFormPlacement(const std::string& fileName, const TScreenRect& normalBounds, bool maximized) {
    TIniFile file(fileName);
    SavePlacement(file, normalBounds, maximized);
    return file.UpdateFile();
}

}  // namespace quillon::win32
