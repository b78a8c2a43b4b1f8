#pragma once
// System-wide hotkeys of the main window (RegisterHotKey / UnregisterHotKey on its handle).

#include <cstdint>

namespace quillon {

namespace hotkey_mod {
inline constexpr std::uint32_t Alt = 1;      // MOD_ALT
inline constexpr std::uint32_t Control = 2;  // MOD_CONTROL
inline constexpr std::uint32_t Shift = 4;    // MOD_SHIFT
}  // namespace hotkey_mod

class IHotkeyRegistrar {
public:
    virtual ~IHotkeyRegistrar() = default;
    // False when the system refuses, typically because the combination is taken already.
    virtual bool RegisterHotKey(int id, std::uint32_t modifiers, std::uint32_t virtualKey) = 0;
    // False when no hotkey of that id was registered.
    virtual bool UnregisterHotKey(int id) = 0;
};

}  // namespace quillon
