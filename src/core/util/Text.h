#pragma once
// Small text helpers shared by the core.

#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// Removes leading and trailing control characters and spaces (code <= 32).
std::string_view TrimWhite(std::string_view text);
std::vector<std::string> SplitString(std::string_view text, char separator);
// Replaces every occurrence of `from` (non-empty) by `to`.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
// Escapes &, < and > so that text from outside can be put into HTML mark-up as plain text.
std::string HtmlEscape(std::string_view text);
// Equality ignoring the case of ASCII letters (tag, attribute and keyword names).
bool EqualsNoCaseAscii(std::string_view a, std::string_view b) noexcept;
// The file-name part of a Windows or POSIX path.
std::string_view ExtractFileName(std::string_view path);
// Parses a whole decimal integer (optional sign); false on anything else or overflow.
bool ParseInt64(std::string_view text, long long& value);

}  // namespace quillon
