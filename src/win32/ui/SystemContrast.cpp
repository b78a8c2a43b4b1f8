#include "win32/ui/SystemContrast.h"

#include <windows.h>

namespace quillon::win32 {

namespace {
ui::TColor SysColor(int index) {
    const COLORREF c = GetSysColor(index);
    return ui::RGBColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
}  // namespace

std::optional<ui::access::THighContrastPalette> SystemHighContrast() {
    HIGHCONTRASTW hc{sizeof(hc)};
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) || !(hc.dwFlags & HCF_HIGHCONTRASTON))
        return std::nullopt;
    return ui::access::THighContrastPalette{SysColor(COLOR_WINDOW), SysColor(COLOR_WINDOWTEXT), SysColor(COLOR_HIGHLIGHT)};
}

}  // namespace quillon::win32
