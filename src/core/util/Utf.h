#pragma once
// UTF-8 <-> UTF-16 conversion. Core strings are UTF-8; UTF-16 appears only at file formats
// and at Win32 calls. Malformed input never throws: bad sequences become U+FFFD.

#include <string>
#include <string_view>

namespace quillon {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Decodes one code point at `pos` and advances `pos`; U+FFFD for a malformed sequence.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace quillon
