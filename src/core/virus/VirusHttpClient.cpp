#include "virus/VirusHttpClient.h"

namespace quillon::virus {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsAllowedServiceUrl(std::string_view url) {
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 32 || c == 127 || c == '\\') return false;
    bool https = false;
    std::size_t start = 0;
    if (StartsWithNoCase(url, "https://")) {
        https = true;
        start = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        start = 7;
    } else {
        return false;
    }
    const std::size_t end = url.find_first_of("/?#", start);
    const std::string_view authority = url.substr(start, end == std::string_view::npos ? url.npos : end - start);
    if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
    if (https) return authority.front() != ':';
    // Plain http only to the loopback test address, with an optional decimal port.
    constexpr std::string_view kLoopback = "127.0.0.1";
    if (authority.substr(0, kLoopback.size()) != kLoopback) return false;
    const std::string_view rest = authority.substr(kLoopback.size());
    if (rest.empty()) return true;
    if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) return false;
    for (char c : rest.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace quillon::virus
