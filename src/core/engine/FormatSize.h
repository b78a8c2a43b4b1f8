#pragma once

#include <cstdint>
#include <string>

#include "platform/Locale.h"

namespace quillon {

// A byte count as text with a unit of powers of 1024 ("953,67 MB"); never more than three
// digits before the decimal separator. A negative count stays in bytes.
std::string FormatSize(std::int64_t bytes, char decimalSeparator);
inline std::string FormatSize(std::int64_t bytes, const ILocale& locale) {
    return FormatSize(bytes, locale.DecimalSeparator());
}

}  // namespace quillon
