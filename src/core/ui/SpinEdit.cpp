#include "ui/SpinEdit.h"

#include <limits>

#include "util/Text.h"

namespace quillon::ui {

std::optional<int> TSpinEdit::Value() const {
    long long v = 0;
    if (!ParseInt64(TrimWhite(Text), v)) return std::nullopt;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace quillon::ui
