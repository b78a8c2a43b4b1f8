#pragma once
// The system's high-contrast mode and its colours. UI thread.

#include <optional>

#include "ui/access/HighContrast.h"

namespace quillon::win32 {

// The palette while high contrast is on (window, text and highlight colours of the system);
// nothing while it is off.
std::optional<ui::access::THighContrastPalette> SystemHighContrast();

}  // namespace quillon::win32
