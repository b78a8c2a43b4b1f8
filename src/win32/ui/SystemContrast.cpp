/*
 * Reads the high-contrast palette into one function-local static and answers later queries from
 * it. IsContrastChange only marks that copy stale; the next query does the reading. ControlColors
 * gets a palette from its caller and maps both colours through it before use.
 */
#include "win32/ui/SystemContrast.h"

#include "win32/ui/Painter.h"

namespace quillon::win32 {

namespace {
ui::TColor SysColor(int index) {
    const COLORREF c = GetSysColor(index);
    return ui::RGBColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The last answer of the system, until a change message.
struct KnownContrast {
    bool known = false;
    std::optional<ui::access::THighContrastPalette> palette;
};
KnownContrast& Known() {
    static KnownContrast known;
    return known;
}
}  // namespace

std::optional<ui::access::THighContrastPalette> SystemHighContrast() {
    KnownContrast& k = Known();
    if (k.known) return k.palette;
    // Set before asking, so "off" or a failed call is also kept, as an empty palette, and not
    // retried on every paint.
    k.known = true;
    k.palette.reset();
    HIGHCONTRASTW hc{sizeof(hc)};
    if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON))
        k.palette = ui::access::THighContrastPalette{SysColor(COLOR_WINDOW), SysColor(COLOR_WINDOWTEXT), SysColor(COLOR_HIGHLIGHT)};
    return k.palette;
}

bool IsContrastChange(UINT msg, WPARAM wp) {
    // The palette holds colour values, so a colour change makes it stale even while the mode stays
    // on.
    const bool change = msg == WM_SYSCOLORCHANGE || (msg == WM_SETTINGCHANGE && wp == SPI_SETHIGHCONTRAST);
    if (change) Known().known = false;
    return change;
}

HBRUSH ControlColors::Answer(HDC dc, ui::TColor text, ui::TColor back,
                             const std::optional<ui::access::THighContrastPalette>& contrast) {
    if (contrast) {
        text = ui::access::HighContrastColor(text, *contrast);
        back = ui::access::HighContrastColor(back, *contrast);
    }
    SetTextColor(dc, ToColorRef(text));
    SetBkColor(dc, ToColorRef(back));
    // Compares the mapped colour, so a contrast switch renews the brush. The null test covers a
    // first colour of 0, which equals brushColor_'s initial value.
    if (!brush_ || brushColor_ != back) {
        brush_.reset(CreateSolidBrush(ToColorRef(back)));
        brushColor_ = back;
    }
    return brush_.get();
}

}  // namespace quillon::win32
