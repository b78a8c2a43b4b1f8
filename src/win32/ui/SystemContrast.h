#pragma once
// The system's high-contrast mode and its colours. UI thread.

#include <windows.h>

#include <functional>
#include <optional>

#include "ui/access/HighContrast.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

// The palette while high contrast is on (window, text and highlight colours of the system);
// nothing while it is off. Asked of the system once and kept until a window is told of a change
// (IsContrastChange): under Wine each question is several server round trips and a registry
// read, and every paint asks.
std::optional<ui::access::THighContrastPalette> SystemHighContrast();

// Where a window asks for the palette at paint time: the system by default, a fixed one in tests.
using HighContrastSource = std::function<std::optional<ui::access::THighContrastPalette>()>;

// A message that tells a top-level window its colours may have changed: the system's colours
// or its high-contrast mode. Such a message also makes the next SystemHighContrast() ask the
// system again.
bool IsContrastChange(UINT msg, WPARAM wp);

// A standard control's colours as its parent answers WM_CTLCOLOR*: the look's text colour on
// the look's background, or their high-contrast counterparts. Keeps the background's brush.
class ControlColors {
public:
    // Sets the DC's text and background colours and returns the background brush (owned here;
    // valid until the next call with another colour).
    HBRUSH Answer(HDC dc, ui::TColor text, ui::TColor back,
                  const std::optional<ui::access::THighContrastPalette>& contrast);

private:
    unique_hbrush brush_;
    ui::TColor brushColor_ = 0;
};

}  // namespace quillon::win32
