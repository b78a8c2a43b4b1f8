#pragma once
// Colours of the UI models: 0xRRGGBB, the way the look table writes them (#RRGGBB).

#include <cstdint>

namespace quillon::ui {

using TColor = std::uint32_t;

constexpr TColor RGBColor(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }
constexpr unsigned RedOf(TColor c) { return (c >> 16) & 0xFF; }
constexpr unsigned GreenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr unsigned BlueOf(TColor c) { return c & 0xFF; }

inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0xFF0000;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x000080;

}  // namespace quillon::ui
