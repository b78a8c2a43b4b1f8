#pragma once
// Colour values of the mark-up: "#RRGGBB", "#RGB" (each digit doubled), "$BBGGRR" (the
// framework's colour layout, blue in the high byte) or a colour name such as "Red".

#include <optional>
#include <string_view>

#include "ui/html/HtmlCanvas.h"

namespace quillon::html {

// The colour, or nothing when the text is unreadable (the caller keeps its current colour).
std::optional<TColorRGB> ParseHtmlColor(std::string_view text) noexcept;

}  // namespace quillon::html
