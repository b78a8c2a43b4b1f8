/*
 * Turns a slider position into a name, a colour and a label; an unknown position leaves the label
 * as the bare prefix, because ModeName then returns an empty string.
 */
#include "ui/modes/WorkingMode.h"

namespace quillon::ui {

std::string ModeName(int position) {
    switch (position) {
        case kModeBasis: return "Basis";
        case kModeProfi: return "Profi";
        case kModeExperte: return "Experte";
        default: return {};
    }
}

TColor ModeTickColor(int position) {
    switch (position) {
        case kModeBasis: return 0x008000;
        case kModeProfi: return 0xFEBC76;
        case kModeExperte: return 0xFF0000;
        default: return clBlack;
    }
}

std::string ModeOfOperationText(int position) { return "Arbeitsweise: " + ModeName(position); }

}  // namespace quillon::ui
