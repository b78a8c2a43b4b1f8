/*
 * Turns dotted version text into four numbers, orders two such versions and writes them back as
 * text.
 */
#include "update/UpdateVersion.h"

namespace quillon::update {

std::optional<TVersion> ParseVersion(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    TVersion v{};
    std::size_t part = 0;
    std::size_t digits = 0;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c == '.') {
            // A dot closes the current part. An empty part or a fourth dot is refused, so part
            // never leaves 0..3.
            if (digits == 0 || part == 3) return std::nullopt;
            v[part++] = value;
            value = 0;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            // Checking after each digit keeps value far from overflow: 65536 is refused, and so is
            // 000001 for its six digits.
            if (++digits > 5 || value > 65535) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) return std::nullopt;
    // The last part has no dot after it: "1.2" stores 2 here and becomes 1.2.0.0.
    v[part] = value;
    return v;
}

int CompareVersions(const TVersion& a, const TVersion& b) {
    // The first differing part decides, compared as a number, so 1.10 is newer than 1.9.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

std::string VersionText(const TVersion& v) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

}  // namespace quillon::update
