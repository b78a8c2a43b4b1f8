/*
 * Starts GDI+ on the first call and hands that call's remembered result to every later one.
 */
#include "win32/ui/GdiPlus.h"

namespace quillon::win32 {

bool EnsureGdiplus() noexcept {
    static const bool started = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

}  // namespace quillon::win32
