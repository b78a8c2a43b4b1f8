#include "ui/ticker/TickerResult.h"

#include "util/Text.h"

namespace quillon::ticker {

void ConfigureResultTicker(TTickerMarquee& ticker) {
    html::THtmlFont font = ticker.Font();
    ticker.SetColor(0x203653);
    ticker.SetFont(font, 0xFFFFFF);
    ticker.SetInterval(10);
    ticker.SetStep(1);
    ticker.SetNumLoops(2);
    ticker.SetActive(false);
}

std::string TickerResultText(long long gain, std::string_view formattedGain) {
    if (gain > 0) return "Optimierung ergab <b>Verbesserung</b> von <b>" + HtmlEscape(formattedGain) + "</b>";
    return "Optimierung ergab <b>keine Verbesserung</b>";
}

void ShowTickerResult(TTickerMarquee& ticker, std::string_view text) {
    ticker.Reset();
    {
        ticker.Items().BeginUpdate();
        if (ticker.Items().Count() == 0) ticker.Items().Add();
        TMarqueeItem& item = ticker.Items()[0];
        item.SetStyle(msHTML);
        item.SetText(std::string(text));
        ticker.Items().EndUpdate();
    }
    ticker.SetNumLoops(2);
    ticker.SetActive(true);
}

TTickerWindowState TickerActivationChanged(bool activated, bool optimizationBusy, bool optimizeEnabledNow) {
    TTickerWindowState s;
    s.TickerVisible = activated;
    // Starting the ticker leaves the button as the run's feedback set it: the result display
    // enables it together with starting the ticker, and disabling it here made the order of the
    // two decide whether the button greyed for the whole run of the ticker.
    if (activated) s.OptimizeEnabled = optimizeEnabledNow && !optimizationBusy;
    else s.OptimizeEnabled = optimizationBusy ? optimizeEnabledNow : true;
    return s;
}

}  // namespace quillon::ticker
