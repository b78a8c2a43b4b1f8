/*
 * Pure width arithmetic: the functions only return what the window should do, and the caller
 * applies it.
 */
#include "ui/modes/WindowWidth.h"

namespace quillon::ui {

int WidthForKind(TWidthKind kind, int currentWidth, int minWidth) {
    switch (kind) {
        case TWidthKind::Collapse: return minWidth;
        case TWidthKind::Expand: return 2 * minWidth;
        case TWidthKind::Toggle: break;
    }
    // Any width above the minimum collapses: with a minimum of 400, 600 becomes 400.
    return currentWidth <= minWidth ? 2 * minWidth : minWidth;
}

int AllowedWidth(int requestedWidth, bool settingsDown, int minWidth) {
    if (settingsDown && requestedWidth < 2 * minWidth) return 2 * minWidth;
    return requestedWidth;
}

// Each rule reads the sizes passed in, not the results of earlier rules, so several can fire
// together.
TResizeActions MetroFormResizeRules(const TResizeInput& in) {
    TResizeActions out;
    if (in.GridWidth < 50) out.SnapCollapsed = true;
    if (in.GridWidth > in.SizerWidth) out.GridWidth = in.SizerWidth;
    if (in.SearchBox.Left + in.SearchBox.Width > in.SearchFrame.Left + in.SearchFrame.Width - 16)
        out.SearchBoxWidth = in.SearchFrame.Width - 32;
    if (in.LastCoreBottom && in.BadGuysTop < *in.LastCoreBottom) out.GrowClientHeight = *in.LastCoreBottom - in.BadGuysTop;
    return out;
}

}  // namespace quillon::ui
