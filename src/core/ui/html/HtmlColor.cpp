/*
 * Turns a colour written as text into an RGB value. The first character picks the path: "#" and
 * "$" hand the rest to one hexadecimal reader, and other text is looked up in a table of names
 * without regard to case. Unreadable text gives no value, not a default colour.
 */
#include "ui/html/HtmlColor.h"

#include "util/Text.h"

#include <array>

namespace quillon::html {

namespace {

int HexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::uint32_t> ParseHex(std::string_view digits) noexcept {
    // Eight digits fill the 32 bits exactly, so the shift below loses nothing.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return v;
}


struct NamedColor {
    const char* name;
    TColorRGB rgb;
};

// The framework's named colours (without their "cl" prefix).
constexpr std::array<NamedColor, 22> kNames = {{
    {"Black", 0x000000},  {"Maroon", 0x800000}, {"Green", 0x008000},      {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080}, {"Teal", 0x008080},       {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},    {"Lime", 0x00FF00},       {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},      {"White", 0xFFFFFF},
    {"LtGray", 0xC0C0C0}, {"DkGray", 0x808080}, {"MoneyGreen", 0xC0DCC0}, {"SkyBlue", 0xA6CAF0},
    {"Cream", 0xFFFBF0},  {"MedGray", 0xA0A0A4},
}};

}  // namespace

std::optional<TColorRGB> ParseHtmlColor(std::string_view text) noexcept {
    if (text.empty()) return std::nullopt;
    if (text[0] == '#') {
        const std::string_view digits = text.substr(1);
        if (digits.size() == 6) return ParseHex(digits);
        if (digits.size() == 3) {
            const auto v = ParseHex(digits);
            if (!v) return std::nullopt;
            const std::uint32_t r = (*v >> 8) & 0xF, g = (*v >> 4) & 0xF, b = *v & 0xF;
            // Multiplying a digit by 0x11 doubles it: "#F80" gives 0xFF, 0x88 and 0x00, so
            // 0xFF8800.
            return (r * 0x11) << 16 | (g * 0x11) << 8 | (b * 0x11);
        }
        return std::nullopt;
    }
    if (text[0] == '$') {
        const auto v = ParseHex(text.substr(1));
        if (!v || *v > 0xFFFFFF) return std::nullopt;  // system colours have no fixed value
        // Swaps the outer bytes and leaves green in place: "$0000FF" reads as 0x0000FF and becomes
        // 0xFF0000, red.
        return (*v & 0xFF) << 16 | (*v & 0xFF00) | (*v >> 16 & 0xFF);
    }
    for (const auto& n : kNames)
        if (EqualsNoCaseAscii(text, n.name)) return n.rgb;
    return std::nullopt;
}

}  // namespace quillon::html
