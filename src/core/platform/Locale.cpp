/*
 * Lower-cases UTF-8 text one code point at a time with fixed range rules, independent of the
 * system's locale. ASCII bytes are handled directly and the rest goes through SimpleLowerCase,
 * which returns code points it has no rule for unchanged.
 */
#include "platform/Locale.h"

#include "util/Utf.h"

namespace quillon {

char32_t SimpleLowerCase(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // Latin-1: À..Þ except ×
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Latin Extended-A: pairs upper/lower, with the odd stretches of the block
    if (c >= 0x100 && c <= 0x137) return (c % 2 == 0) ? c + 1 : c;
    // Capitals are odd from here: 0x139 gives 0x13A, while 0x138 falls between the ranges and
    // stays.
    if (c >= 0x139 && c <= 0x148) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return (c % 2 == 0) ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c % 2 == 1) ? c + 1 : c;
    // Greek
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    // Capital sharp s
    if (c == 0x1E9E) return 0xDF;
    return c;
}

std::string GermanLocale::LowerCase(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {  // fast path for ASCII
            out += static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
            ++pos;
            continue;
        }
        // DecodeUtf8 has to move pos past the sequence, as nothing else advances it on this path.
        AppendUtf8(out, SimpleLowerCase(DecodeUtf8(text, pos)));
    }
    return out;
}

}  // namespace quillon
