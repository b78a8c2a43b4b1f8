/*
 * Translates between packed 16-bit shortcuts, their German text and the flags RegisterHotKey
 * takes. KeyName is the one source of key names: ShortCutToText puts modifier prefixes before its
 * result, and TextToShortCut strips such prefixes and then tries KeyName on one key code after
 * another until a name matches. A name added there works in both directions, provided no lower
 * code already yields it.
 */
#include "scheduler/ShortCut.h"

#include "platform/HotkeyRegistrar.h"

namespace quillon {

namespace {

struct TNamedKey {
    std::uint8_t vk;
    const char* name;
};

// Names of the keys that are neither letters, digits nor function keys (German keyboard).
constexpr TNamedKey kNamedKeys[] = {
    {0x08, "Rück"},     {0x09, "Tab"},      {0x0D, "Eingabe"}, {0x13, "Pause"},  {0x1B, "Esc"},
    {0x20, "Leer"},     {0x21, "Bild auf"}, {0x22, "Bild ab"}, {0x23, "Ende"},   {0x24, "Pos1"},
    {0x25, "Links"},    {0x26, "Auf"},      {0x27, "Rechts"},  {0x28, "Ab"},     {0x2C, "Druck"},
    {0x2D, "Einfg"},    {0x2E, "Entf"},     {0x6A, "Num *"},   {0x6B, "Num +"},  {0x6D, "Num -"},
    {0x6E, "Num ,"},    {0x6F, "Num /"},    {0xBB, "+"},       {0xBC, ","},      {0xBD, "-"},
    {0xBE, "."},
};

// Both arrays share one index, so their entries must stay in step; their order is also the order
// in which ShortCutToText writes the prefixes.
constexpr std::string_view kModifierNames[3] = {"Umsch+", "Strg+", "Alt+"};
constexpr TShortCut kModifierBits[3] = {scShift, scCtrl, scAlt};

// ASCII-only case folding: every name above is ASCII but "Rück", which is compared as is.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string KeyName(std::uint8_t vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, static_cast<char>(vk));
    if (vk >= 0x60 && vk <= 0x69) return "Num " + std::string(1, static_cast<char>('0' + vk - 0x60));
    if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x70 + 1);
    for (const auto& k : kNamedKeys)
        if (k.vk == vk) return k.name;
    return {};
}

std::string ShortCutToText(TShortCut shortCut) {
    const std::string key = KeyName(ShortCutKey(shortCut));
    if (key.empty()) return {};
    std::string text;
    for (int i = 0; i < 3; ++i)
        if (shortCut & kModifierBits[i]) text += kModifierNames[i];
    return text + key;
}

TShortCut TextToShortCut(std::string_view text) {
    TShortCut modifiers = 0;
    // Passes repeat until one strips nothing, so the prefixes may come in any order: "Alt+Strg+O"
    // loses "Alt+" in the first pass and "Strg+" in the second.
    for (bool found = true; found;) {
        found = false;
        for (int i = 0; i < 3; ++i) {
            const std::string_view m = kModifierNames[i];
            // The strict size comparison leaves at least one character for the key: "Strg++" keeps
            // "+", which is key 0xBB, while a bare "Strg+" stays whole, matches no key name and
            // yields 0.
            if (text.size() > m.size() && EqualNoCase(text.substr(0, m.size()), m)) {
                modifiers |= kModifierBits[i];
                text.remove_prefix(m.size());
                found = true;
            }
        }
    }
    if (text.empty()) return 0;
    for (int vk = 1; vk <= 0xFE; ++vk) {
        const std::string name = KeyName(static_cast<std::uint8_t>(vk));
        if (!name.empty() && EqualNoCase(name, text)) return ShortCut(static_cast<std::uint8_t>(vk), modifiers);
    }
    return 0;
}

std::uint32_t HotkeyModifiers(TShortCut shortCut) {
    std::uint32_t flags = 0;
    // The sc bits lie in the high byte and differ from the system's flag values, so each one is
    // mapped by itself.
    if (shortCut & scShift) flags |= hotkey_mod::Shift;
    if (shortCut & scAlt) flags |= hotkey_mod::Alt;
    if (shortCut & scCtrl) flags |= hotkey_mod::Control;
    return flags;
}

}  // namespace quillon
