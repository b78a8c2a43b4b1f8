/*
 * Measures text and pictures by arithmetic on font size and DPI alone.
 */
#include "ui/html/FixedPitchCanvas.h"

namespace quillon::html {

TSize TFixedPitchCanvas::MeasureText(std::string_view utf8, const THtmlFont& font) {
    int chars = 0;
    // UTF-8 continuation bytes are skipped, so "ä" counts once.
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;  // count code points
    return {chars * CharWidth(font), LineHeight(font)};
}

bool TFixedPitchCanvas::ImageSize(std::string_view source, TSize& size) {
    if (source.rfind("idx:", 0) != 0 && source.rfind("ssys:", 0) != 0) return false;
    // At 144 DPI this gives 24.
    const int side = 16 * dpi_ / 96;
    size = {side, side};
    return true;
}

}  // namespace quillon::html
