#pragma once
// The four treatment flags of an application as the working mode lets them count.

#include <string_view>

#include "engine/TreatmentLists.h"

namespace quillon {

struct TTreatmentFlags {
    bool ignore = false;
    bool boost = false;
    bool superBoost = false;
    bool suppress = false;
};

// `lowerPath` is the lower-cased executable path. Basis: none; Profi: ignore and protect and
// boost; Experte: all four.
inline TTreatmentFlags TreatmentOf(const TTreatmentLists& lists, std::string_view lowerPath, int workingMode) {
    TTreatmentFlags f;
    if (workingMode == 0) return f;
    f.ignore = lists.IsInIgnoreListLower(lowerPath);
    f.boost = lists.IsInBoostListLower(lowerPath);
    f.superBoost = workingMode == 2 && lists.IsInSuperBoostListLower(lowerPath);
    f.suppress = workingMode == 2 && lists.IsInSuppressListLower(lowerPath);
    return f;
}

}  // namespace quillon
