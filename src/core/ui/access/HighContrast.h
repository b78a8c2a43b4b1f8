#pragma once
// Colours in the system's high-contrast mode: the window is drawn in the system's three colours
// instead of the look's. Every colour keeps its side of the contrast: light ones become the
// window colour, dark ones the text colour, and strong accent colours the highlight colour, so
// that text stays readable on whatever it was drawn on.

#include "ui/Color.h"

namespace quillon::ui::access {

struct THighContrastPalette {
    TColor Window = 0xFFFFFF;
    TColor WindowText = 0x000000;
    TColor Highlight = 0x0078D7;
    bool operator==(const THighContrastPalette&) const = default;
};

// Accent: the channels differ by at least this much (a colour, not a grey).
inline constexpr unsigned kAccentSpread = 0x60;
// Light: perceived brightness (0..255) at least this.
inline constexpr unsigned kLightBrightness = 0x80;

TColor HighContrastColor(TColor look, const THighContrastPalette& palette);

}  // namespace quillon::ui::access
