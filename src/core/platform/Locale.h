#pragma once
// Locale services: the user's decimal separator and linguistic lower-casing.

#include <string>
#include <string_view>

namespace quillon {

class ILocale {
public:
    virtual ~ILocale() = default;
    virtual char DecimalSeparator() const = 0;
    // Locale-aware lower-casing of UTF-8 text.
    virtual std::string LowerCase(std::string_view text) const = 0;
};

// Portable German behaviour: decimal comma, and lower-casing of the Latin, Greek and Cyrillic
// letters (simple one-to-one mappings). Used natively and in tests.
class GermanLocale final : public ILocale {
public:
    explicit GermanLocale(char decimalSeparator = ',') : decimal_(decimalSeparator) {}
    char DecimalSeparator() const override { return decimal_; }
    std::string LowerCase(std::string_view text) const override;

private:
    char decimal_;
};

// Lower-cases one Unicode code point by the simple mappings of GermanLocale.
char32_t SimpleLowerCase(char32_t c);

}  // namespace quillon
