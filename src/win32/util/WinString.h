#pragma once
// The one pair of UTF-8 <-> UTF-16 helpers used at Win32 calls.

#include <string>
#include <string_view>

namespace quillon::win32 {

std::wstring ToWide(std::string_view utf8);
std::string ToUtf8(std::wstring_view wide);

}  // namespace quillon::win32
