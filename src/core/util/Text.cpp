/*
 * Holds independent helpers that trim, split, replace, escape, compare and parse text. They work
 * byte by byte and without a locale. The ones that return a string_view hand back a slice of their
 * argument, so the text behind it must outlive the result.
 */
#include "util/Text.h"

#include <charconv>

namespace quillon {

// Without the casts, UTF-8 bytes from 0x80 up would be negative where char is signed and would be
// trimmed too. Text of blanks alone gives an empty view.
std::string_view TrimWhite(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return text.substr(b, e - b);
}

// Empty parts are kept: "a;;b" split at ";" gives "a", "" and "b", and empty text gives one empty
// part.
std::vector<std::string> SplitString(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t pos = text.find(separator, start);
        if (pos == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues behind the inserted text, so replacing "a" by "aa" ends instead of finding its
        // own output again.
        pos += to.size();
    }
    return text;
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view ExtractFileName(std::string_view path) {
    // The colon counts as a separator too: "C:a.txt" gives "a.txt". A path that ends in a
    // separator gives an empty name.
    const std::size_t pos = path.find_last_of("\\/:");
    return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

bool ParseInt64(std::string_view text, long long& value) {
    // from_chars accepts a leading minus but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "12x" parses without an error but stops at the "x". `value` is then
    // already 12 although the result is false.
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace quillon
