/*
 * Supplies the user's decimal separator and lower-casing from Windows' locale settings. The
 * separator is read once on construction; LowerCase handles ASCII text directly and gives other
 * text to Windows, with GermanLocale as the fallback.
 */
#include "win32/platform/Win32Locale.h"

#include <windows.h>

#include "win32/util/WinString.h"

namespace quillon::win32 {

Win32Locale::Win32Locale() {
    wchar_t buf[8] = {};
    // The separator is kept as one char, so just an ASCII character is accepted; otherwise
    // decimal_ keeps its initial value.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) > 0 && buf[0] != 0 && buf[0] < 0x80)
        decimal_ = static_cast<char>(buf[0]);
}

std::string Win32Locale::LowerCase(std::string_view text) const {
    // Empty text counts as ASCII and comes back empty.
    bool ascii = true;
    for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {  // the common case for paths; same result as the linguistic mapping
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return out;
    }
    const std::wstring wide = ToWide(text);
    // The first call has no output buffer and returns the length needed. Lengths are passed
    // explicitly, so no terminator is counted.
    const int n = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING, wide.data(),
                                static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr, 0);
    if (n <= 0) return GermanLocale().LowerCase(text);
    std::wstring lower(static_cast<std::size_t>(n), L'\0');
    LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING, wide.data(),
                  static_cast<int>(wide.size()), lower.data(), n, nullptr, nullptr, 0);
    return ToUtf8(lower);
}

}  // namespace quillon::win32
