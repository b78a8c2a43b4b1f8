#pragma once
// Shortcut values: a virtual-key code in the low byte plus Shift, Ctrl and Alt bits; and their
// German text ("Strg+Alt+O"), as the hotkey field and the settings file use them.

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

inline constexpr TShortCut ShortCut(std::uint8_t virtualKey, TShortCut modifiers) {
    return static_cast<TShortCut>(virtualKey | modifiers);
}
inline constexpr std::uint8_t ShortCutKey(TShortCut s) { return static_cast<std::uint8_t>(s & 0xFF); }

// The key's name ("O", "F9", "Entf", "Num 5"); empty for a key without a name.
std::string KeyName(std::uint8_t virtualKey);
// "Umsch+", "Strg+", "Alt+" in this order, then the key name; empty for 0 or an unnamed key.
std::string ShortCutToText(TShortCut shortCut);
// The inverse of ShortCutToText (letter case ignored); 0 for a text that is no shortcut.
TShortCut TextToShortCut(std::string_view text);
// The modifier flags of RegisterHotKey for the shortcut's Shift, Ctrl and Alt bits.
std::uint32_t HotkeyModifiers(TShortCut shortCut);

}  // namespace quillon
