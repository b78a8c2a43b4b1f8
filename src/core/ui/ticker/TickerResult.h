#pragma once
// The main window's use of the ticker: its set-up, the announcement of an optimisation's
// result, and what the window does when the ticker starts or stops.

#include <string>
#include <string_view>

#include "ui/ticker/TickerMarquee.h"

namespace quillon::ticker {

// Home-page ticker: dark blue with white text, 10 ms interval, 1 pixel per tick, two loops,
// inactive until a result is shown.
void ConfigureResultTicker(TTickerMarquee& ticker);

// "Optimierung ergab <b>Verbesserung</b> von <b>SIZE</b>" for a gain, otherwise the
// no-improvement text. `formattedGain` is the size text of the gain.
std::string TickerResultText(long long gain, std::string_view formattedGain);

// Starts the ticker with a result: empty area, the first item (added when missing) becomes an
// HTML item with the text, two loops, active. Raises OnMarqueeDeactivated(true).
void ShowTickerResult(TTickerMarquee& ticker, std::string_view text);

// What the window shows after the ticker started (activated) or stopped.
struct TTickerWindowState {
    bool TickerVisible = false;
    bool OptimizeEnabled = true;  // the button "Jetzt optimieren..."
};
// The ticker is visible exactly while it runs. Its start leaves the button as it is (disabled
// while an optimisation is running); its stop enables the button unless an optimisation is
// running.
TTickerWindowState TickerActivationChanged(bool activated, bool optimizationBusy, bool optimizeEnabledNow);

}  // namespace quillon::ticker
