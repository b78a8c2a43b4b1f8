/*
 * Decides which profile names may become file names and builds the paths of a profile's files from
 * an accepted name. The check walks the name as UTF-8 and refuses characters and names Windows
 * treats specially; path building goes through it first. The filter for single keys is separate
 * and stricter.
 */
#include "profiles/ProfileNames.h"

#include <array>

#include "util/Text.h"

namespace quillon {

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when it is not valid (overlong forms,
// surrogates and values above U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) noexcept {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07;
    else return 0;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Smallest code point for each length, indexed by n: the bytes C0 80 decode to 0, below 0x80
    // for n = 2, and are refused as overlong.
    static constexpr std::array<char32_t, 5> kMin{0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (cp >= 0x80 && cp < 0xA0) return 0;  // C1 control characters
    return n;
}

bool IsReservedDeviceName(std::string_view name) noexcept {
    // Windows maps these names to devices whatever the extension: "CON.prof" is the console.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (const char* reserved : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (EqualsNoCaseAscii(base, reserved)) return true;
    // The length test limits this to one digit: com1.txt is refused, COM10 passes.
    if (base.size() == 4 && (EqualsNoCaseAscii(base.substr(0, 3), "COM") || EqualsNoCaseAscii(base.substr(0, 3), "LPT")) &&
        base[3] >= '0' && base[3] <= '9')
        return true;
    return false;
}

}  // namespace

// Narrower than IsSafeProfileName: a space or ä is refused as a key but allowed inside a name. 8
// is backspace.
bool ProfileKeyAccepted(char32_t key) noexcept {
    return key == 8 || key == U'-' || key == U'_' || (key >= U'0' && key <= U'9') || (key >= U'A' && key <= U'Z') ||
           (key >= U'a' && key <= U'z');
}

bool IsSafeProfileName(std::string_view name) noexcept {
    if (name.empty() || name.size() > kProfileNameMaxBytes) return false;
    if (name == "." || name == "..") return false;
    if (name.front() == ' ' || name.back() == ' ' || name.back() == '.') return false;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t n = Utf8SequenceLength(name, i);
        if (n == 0) return false;
        if (n == 1) {
            // Bytes of longer sequences are 0x80 or above, so only single bytes need the ASCII
            // checks.
            const unsigned char c = static_cast<unsigned char>(name[i]);
            if (c < 0x20 || c == 0x7F) return false;
            for (char bad : std::string_view("<>:\"/\\|?*"))
                if (name[i] == bad) return false;
        }
        i += n;
    }
    return !IsReservedDeviceName(name);
}

std::optional<TProfilePaths> ProfilePathsOf(std::string_view userDataPath, std::string_view name) {
    if (!IsSafeProfileName(name)) return std::nullopt;
    const std::string base = std::string(userDataPath) + std::string(name);
    return TProfilePaths{base + kProfileFileExtension, base + "_pab.vlmo", base + "_ign.vlmo", base + "_sup.vlmo",
                         base + "_sub.vlmo"};
}

}  // namespace quillon
