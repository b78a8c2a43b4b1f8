/*
 * Builds the strings behind the action links: mark-up whose anchors name actions, the hints for
 * those anchors, and the addresses for web search and help. Hints are found by exact comparison,
 * so an anchor renamed in the mark-up must be renamed in the hint table too. Both address builders
 * pass the given base through the same check and fall back to a built-in one. The local page
 * lookup rebuilds its prefix the same way, so it recognises the addresses the help builder
 * returns.
 */
#include "ui/actions/ActionLinks.h"

#include "ui/modes/WorkingMode.h"

namespace quillon::ui {

std::string BuildActionPanelHTML(int mode, bool onlyProtect) {
    std::string html = "<b>Gewählten Prozess:</b><br><br>";
    const char* common =
        "<a href=\"shrinknow\"><img=\"idx:5\"></a> <a href=\"google\"><img=\"idx:8\"></a> "
        "<a href=\"viruscheck\"><img=\"idx:7\"></a>";
    // Any mode value other than these two, including one out of range, gets just the common links.
    if (mode != kModeProfi && mode != kModeExperte) return html + common;
    html += "<a href=\"protect\"><img=\"idx:0\"></a>";
    if (!onlyProtect) {
        if (mode == kModeProfi)
            html += " <a href=\"ignore\"><img=\"idx:1\"></a>";
        else
            html += " <a href=\"suppress\"><img=\"idx:4\"></a> <a href=\"ignore\"><img=\"idx:1\"></a>"
                    " <a href=\"super\"><img=\"idx:2\"></a>";
    }
    return html + " " + common;
}

std::string ActionLinkHint(std::string_view anchor) {
    struct Entry {
        std::string_view anchor, hint;
    };
    static constexpr Entry kHints[] = {
        {"protect", "Schützen und Beschleunigen"}, {"suppress", "Zügeln"},
        {"ignore", "Ignorieren"},                  {"shrinknow", "Jetzt schrumpfen"},
        {"super", "Super-Beschleunigen"},          {"google", "Google-Suche"},
        {"viruscheck", "Virus-Check"},             {"onlyprotect", "Nur Schützen & Beschleunigen"},
    };
    for (const Entry& e : kHints)
        if (e.anchor == anchor) return std::string(e.hint);
    return {};
}

std::string PercentEncodeQueryValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (const char ch : value) {
        // Where char is signed, a byte above 0x7F would be negative and the shift below would
        // index before kHex. As unsigned, the UTF-8 bytes of "ü" give "%C3%BC".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool IsHttpsBaseAddress(std::string_view base) {
    constexpr std::string_view kScheme = "https://";
    // Checking the prefix first also guarantees that the substr below starts inside the string.
    if (base.substr(0, kScheme.size()) != kScheme) return false;
    const std::string_view rest = base.substr(kScheme.size());
    // The host ends at the first colon, or at the end of the string when there is none. A slash,
    // "@" or "?" stays in the host or port part and fails the character tests.
    const std::size_t colon = rest.find(':');
    const std::string_view host = rest.substr(0, colon);
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (const char c : host)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    if (colon == std::string_view::npos) return true;
    const std::string_view port = rest.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (const char c : port)
        if (c < '0' || c > '9') return false;
    return true;
}

namespace {

std::string SafeBase(std::string_view base, const char* fallback) {
    return IsHttpsBaseAddress(base) ? std::string(base) : std::string(fallback);
}

}  // namespace

std::string WebSearchAddress(std::string_view base, std::string_view name) {
    if (name.empty()) return {};
    return SafeBase(base, kDefaultWebSearchBase) + "/search?newwindow=1&q=" + PercentEncodeQueryValue(name);
}

std::string HelpAddress(std::string_view base, TQuillonMode mode) {
    // Preset so that a mode value outside the enum still opens a valid page.
    const char* path = "/quillon-hilfe/bedienoberflaeche.html";
    switch (mode) {
        case TQuillonMode::qnmHome: path = "/quillon-hilfe/bedienoberflaeche.html"; break;
        case TQuillonMode::qnmVirus: path = "/quillon-hilfe/virus-check-google-suche.html"; break;
        case TQuillonMode::qnmSettingsOptions: path = "/quillon-hilfe/einstellungen.html"; break;
        case TQuillonMode::qnmSettingsLists: path = "/quillon-hilfe/einstellungen.html#behandlung-anwendungen"; break;
    }
    return SafeBase(base, kDefaultHelpBase) + path;
}

std::string LocalHelpPage(std::string_view url, std::string_view base) {
    // Uses the same fallback as HelpAddress; otherwise a rejected base would give addresses that
    // never match here.
    const std::string prefix = SafeBase(base, kDefaultHelpBase) + "/quillon-hilfe/";
    if (url.substr(0, prefix.size()) != prefix) return {};
    const std::string_view page = url.substr(prefix.size());
    const std::string_view file = page.substr(0, page.find('#'));
    constexpr std::string_view kExt = ".html";
    // The "<=" also turns down a bare ".html", which has no file name before the extension.
    if (file.size() <= kExt.size() || file.substr(file.size() - kExt.size()) != kExt) return {};
    // With no dot, slash or backslash allowed, the name can't leave the help folder; upper-case
    // letters are refused as well.
    for (const char c : file.substr(0, file.size() - kExt.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return {};
    // Starts with its "#" when present, which is why "#" is allowed below; it is empty for a page
    // without a fragment.
    const std::string_view fragment = page.substr(file.size());
    for (const char c : fragment)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '#')) return {};
    return std::string(page);
}

}  // namespace quillon::ui
