/*
 * Takes an http or https address apart into scheme, host, port and request target, and decides
 * whether an address meets the https-or-loopback rule. Parsing is a chain of refusals: forbidden
 * characters, scheme, "@", host, then port; the first failure returns no value. The rule is
 * applied to the parsed parts, so it judges the same host that a caller of the parser gets.
 */
#include "util/HttpAddress.h"

namespace quillon {

namespace {

// Only `s` is folded to lower case, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool HostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

std::optional<THttpAddress> ParseHttpAddress(std::string_view url) {
    // The cast keeps bytes from 0x80 up from comparing as negative where char is signed. They pass
    // here and are refused only in the host.
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '\\') return std::nullopt;
    THttpAddress a;
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) {
        a.Https = true;
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else {
        return std::nullopt;
    }
    // Parsers disagree on where a user part ends ("h#@x", "h?@x"): no "@" before the path at all.
    if (rest.substr(0, rest.find('/')).find('@') != std::string_view::npos) return std::nullopt;
    const std::size_t end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    std::string_view after = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    // The first colon splits: a second one lands in the port text and fails the digit test there.
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-') return std::nullopt;
    for (const char c : host)
        if (!HostChar(c)) return std::nullopt;
    a.Host = std::string(host);
    a.Port = a.Https ? 443 : 80;
    if (colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        // Five digits at most keep `value` below 100000, so it cannot overflow before the range
        // test.
        if (port.empty() || port.size() > 5) return std::nullopt;
        unsigned value = 0;
        for (const char c : port) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value < 1 || value > 65535) return std::nullopt;
        a.Port = static_cast<std::uint16_t>(value);
    }
    after = after.substr(0, after.find('#'));  // the fragment never goes to the server
    // The target has to start with "/": "?x=1#top" has lost "#top" by now and becomes "/?x=1".
    a.PathAndQuery = after.empty() ? std::string("/") : after.front() == '?' ? "/" + std::string(after) : std::string(after);
    return a;
}

bool IsHttpsOrLoopbackAddress(std::string_view url) {
    const auto a = ParseHttpAddress(url);
    // The host is compared as text, so "localhost" over plain http is refused.
    return a && (a->Https || a->Host == "127.0.0.1");
}

}  // namespace quillon
