/*
 * Reduces a colour to one of three palette entries, testing channel spread first and weighted
 * brightness second.
 */
#include "ui/access/HighContrast.h"

#include <algorithm>

namespace quillon::ui::access {

TColor HighContrastColor(TColor look, const THighContrastPalette& palette) {
    const unsigned r = RedOf(look), g = GreenOf(look), b = BlueOf(look);
    const unsigned hi = std::max({r, g, b}), lo = std::min({r, g, b});
    // Comes before brightness: pure yellow, brightness 225, becomes Highlight, not Window.
    if (hi - lo >= kAccentSpread) return palette.Highlight;
    const unsigned brightness = (r * 299 + g * 587 + b * 114) / 1000;
    return brightness >= kLightBrightness ? palette.Window : palette.WindowText;
}

}  // namespace quillon::ui::access
