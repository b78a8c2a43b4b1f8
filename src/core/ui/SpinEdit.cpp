#include "ui/SpinEdit.h"

#include <algorithm>
#include <limits>

#include "util/Text.h"

namespace quillon::ui {

std::optional<int> TSpinEdit::Value() const {
    long long v = 0;
    if (!ParseInt64(TrimWhite(Text), v)) return std::nullopt;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

bool TSpinEdit::Step(int steps) {
    const long long from = Value().value_or(MinValue);
    // In 64 bits: a typed value near the ends of int plus a step must not overflow.
    const long long to = std::clamp(from + static_cast<long long>(steps) * Increment, static_cast<long long>(MinValue),
                                    static_cast<long long>(std::max(MinValue, MaxValue)));
    const std::string before = Text;
    SetValue(static_cast<int>(to));
    return Text != before;
}

}  // namespace quillon::ui
