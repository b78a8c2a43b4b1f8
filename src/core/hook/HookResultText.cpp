/*
 * Negates a code from 0 to -5 into a table index, so the texts must keep the order of the result
 * codes.
 */
#include "hook/HookResultText.h"

namespace quillon::hook {

std::string HookResultText(std::int32_t code) {
    static constexpr const char* kTexts[] = {
        "No error.",       "DLL export error.",   "Doublereceiver.",
        "Noreceiver.",     "Receiveroverload.",   "Hook already active.",
    };
    // Code -2 picks kTexts[2]; -6 falls through to the numbered text.
    if (code <= 0 && code >= -5) return kTexts[-code];
    return "Unknown error " + std::to_string(code);
}

}  // namespace quillon::hook
