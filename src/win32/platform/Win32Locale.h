#pragma once

#include "platform/Locale.h"

namespace quillon::win32 {

// The user's locale: decimal separator (LOCALE_SDECIMAL) and linguistic lower-casing.
class Win32Locale final : public ILocale {
public:
    Win32Locale();
    char DecimalSeparator() const override { return decimal_; }
    std::string LowerCase(std::string_view text) const override;

private:
    char decimal_ = ',';
};

}  // namespace quillon::win32
