/*
 * Turns label mark-up into plain text by passing the whole string through a fixed chain: line
 * breaks, then tags, then entities, then trimming. Each step works on the output of the one
 * before, so their order decides the result.
 */
#include "ui/HtmlText.h"

#include <cctype>

#include "util/Text.h"

namespace quillon {

namespace {

// Replaces `from` (ASCII, lower case) by `to`, ignoring the letter case of the text.
std::string ReplaceAllNoCase(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool match = i + from.size() <= text.size();
        for (std::size_t k = 0; match && k < from.size(); ++k)
            match = std::tolower(static_cast<unsigned char>(text[i + k])) == from[k];
        if (match) {
            // The inserted text is not scanned again within this pass. `from` must not be empty,
            // or `i` would stand still here.
            out += to;
            i += from.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

std::string HTMLToPlainText(std::string_view text) {
    // The breaks are converted before the loop below, which would otherwise drop them like other
    // tags.
    std::string s = ReplaceAllNoCase(text, "<br>", "\r\n");
    s = ReplaceAllNoCase(s, "<br/>", "\r\n");
    s = ReplaceAllNoCase(s, "<br />", "\r\n");

    std::string stripped;
    stripped.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            const std::size_t close = s.find('>', i);
            if (close == std::string::npos) {  // a "<" without ">" stays as text
                stripped.append(s, i, std::string::npos);
                break;
            }
            i = close + 1;
        } else {
            stripped += s[i++];
        }
    }

    // Entities wait until the tags are gone, so "&lt;b&gt;" survives as "<b>". "&amp;" comes last,
    // so "&amp;lt;" ends as "&lt;" and is not decoded twice.
    stripped = ReplaceAllNoCase(stripped, "&lt;", "<");
    stripped = ReplaceAllNoCase(stripped, "&gt;", ">");
    stripped = ReplaceAllNoCase(stripped, "&nbsp;", " ");
    stripped = ReplaceAllNoCase(stripped, "&amp;", "&");
    return std::string(TrimWhite(stripped));
}

}  // namespace quillon
