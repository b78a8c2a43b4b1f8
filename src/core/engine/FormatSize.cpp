#include "engine/FormatSize.h"

#include "util/Format.h"

namespace quillon {

std::string FormatSize(std::int64_t bytes, char decimalSeparator) {
    static constexpr const char* kUnits[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};
    double d = static_cast<double>(bytes);
    int i = 0;
    while (i < 6 && d >= 1024.0) {
        d /= 1024.0;
        ++i;
    }
    if (i < 6 && d >= 1000.0) {  // 1000..1023 of a unit is written in the next unit
        d /= 1024.0;
        ++i;
    }
    return FormatFixed(d, 2, decimalSeparator) + " " + kUnits[i];
}

}  // namespace quillon
