#pragma once
// The request to hear the mouse leave a window (WM_MOUSELEAVE), made only while something under
// the mouse is lit. Wine asks where the mouse is every few hundred milliseconds for each window
// that wants to hear it leave, also while the mouse rests; Windows tells without asking.
// UI thread only.

#include <windows.h>

namespace quillon::win32 {

class MouseLeaveRequest {
public:
    // Asks (`want`) or stops asking; nothing when that is so already. A failed request is tried
    // again by the next call.
    void Want(HWND window, bool want) noexcept {
        if (want == asked_ || !window) return;
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE | (want ? 0u : TME_CANCEL), window, 0};
        if (TrackMouseEvent(&tme)) asked_ = want;
    }
    // WM_MOUSELEAVE arrived: the request is used up.
    void Left() noexcept { asked_ = false; }

private:
    bool asked_ = false;
};

}  // namespace quillon::win32
