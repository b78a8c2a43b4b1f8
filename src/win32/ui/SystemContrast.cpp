#include "win32/ui/SystemContrast.h"

#include "win32/ui/Painter.h"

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

HBRUSH ControlColors::Answer(HDC dc, ui::TColor text, ui::TColor back,
                             const std::optional<ui::access::THighContrastPalette>& contrast) {
    if (contrast) {
        text = ui::access::HighContrastColor(text, *contrast);
        back = ui::access::HighContrastColor(back, *contrast);
    }
    SetTextColor(dc, ToColorRef(text));
    SetBkColor(dc, ToColorRef(back));
    if (!brush_ || brushColor_ != back) {
        brush_.reset(CreateSolidBrush(ToColorRef(back)));
        brushColor_ = back;
    }
    return brush_.get();
}

}  // namespace quillon::win32
