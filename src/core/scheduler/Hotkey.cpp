/*
 * Keeps one system-wide hotkey in step with its check box and starts an optimisation when it is
 * pressed. Start-up, mouse and space bar all lead to ApplyHotkey, which leaves the box checked
 * only if the system accepted the combination. WMHotKey then receives the id of the pressed
 * hotkey.
 */
#include "scheduler/Hotkey.h"

#include "scheduler/ShortCut.h"
#include "util/Format.h"
#include "util/Text.h"

namespace quillon {

THotkeyControl::THotkeyControl(IHotkeyRegistrar& registrar, TMessageDialogs& messages,
                               ui::THotKeyField& edtHKOptimize, ui::TCheckBox& cbHotkeyOptimize,
                               std::function<void()> runOptimization)
    : registrar_(registrar),
      messages_(messages),
      edtHKOptimize_(edtHKOptimize),
      cbHotkeyOptimize_(cbHotkeyOptimize),
      runOptimization_(std::move(runOptimization)) {}

void THotkeyControl::ApplyHotkey(ui::THotKeyField& field, ui::TCheckBox& box, bool silent) {
    // The optimise field's tag 11 gives 266, the id WMHotKey compares with.
    const int id = static_cast<int>(field.Tag) + kHotkeyIdOffset;
    if (!box.Checked) {
        (void)registrar_.UnregisterHotKey(id);
        return;
    }
    // Our own earlier registration under this id would make the system refuse the same
    // combination again (first start registers, then the first showing registers once more),
    // so it is dropped first.
    (void)registrar_.UnregisterHotKey(id);
    const TShortCut sc = field.HotKey;
    if (registrar_.RegisterHotKey(id, HotkeyModifiers(sc), ShortCutKey(sc))) return;

    if (!silent)
        messages_.MsgError(FormatText("Die Tastenkombination %s wird bereits auf diesem Rechner verwendet",
                                      {std::string_view(HtmlEscape(ShortCutToText(sc)))}));
    box.Checked = false;
    if (!silent) field.SetFocus();
}

void THotkeyControl::PrepareInitialHotkeys() {
    if (FInitialHotkeysPrepared) return;
    // Set before the attempt, so a refused combination is not tried again at the next call.
    FInitialHotkeysPrepared = true;
    cbHotkeyOptimize_.Checked = true;
    ApplyHotkey(edtHKOptimize_, cbHotkeyOptimize_, true);
}

void THotkeyControl::cbHotkeyOptimizeMouseUp() { ApplyHotkey(edtHKOptimize_, cbHotkeyOptimize_, false); }

void THotkeyControl::cbHotkeyOptimizeKeyUp(unsigned key) {
    // The space bar is the key that toggles a focused check box; other keys, such as Tab, leave
    // the registration alone.
    if (key == kVK_SPACE) ApplyHotkey(edtHKOptimize_, cbHotkeyOptimize_, false);
}

// A registered combination is caught by the system and would not reach the field, so it is
// released while the user edits. The box must be checked again to register the new one.
void THotkeyControl::edtHKOptimizeEnter() {
    (void)registrar_.UnregisterHotKey(kOptimizeHotkeyId);
    cbHotkeyOptimize_.Checked = false;
}

void THotkeyControl::WMHotKey(int id) {
    if (id == kOptimizeHotkeyId && runOptimization_) runOptimization_();
}

}  // namespace quillon
