#pragma once
// The areas of one window that a handler wants repainted, gathered and handed to the system in
// one request. Under Wine every InvalidateRect is a round trip to the server, and one monitor
// interval can change a gauge per processor and several grid rows. UI thread only.

#include <windows.h>

#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

class RepaintRegion {
public:
    // An empty area is left out. Client pixels of the window it is later given to.
    void Add(const RECT& area);
    // Marks everything added as needing a repaint (without erasing) and starts empty again.
    // Should the system have no room for the region, the whole window is repainted instead.
    void Invalidate(HWND window);
    bool Empty() const { return count_ == 0; }

private:
    RECT first_{};
    unique_hrgn region_;  // from the second area on
    int count_ = 0;
    bool whole_ = false;  // a region could not be made
};

}  // namespace quillon::win32
