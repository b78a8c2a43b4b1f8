#pragma once
// The global optimise hotkey: registered for the main window while its check box is on, and
// starting an optimisation run when the system reports it. UI thread only.

#include <functional>

#include "platform/HotkeyRegistrar.h"
#include "ui/Controls.h"
#include "ui/HotKeyField.h"
#include "ui/dialog/MessageDialogs.h"

namespace quillon {

// The hotkey id of a field: its tag plus 255.
inline constexpr int kHotkeyIdOffset = 255;
inline constexpr int kOptimizeHotkeyTag = 11;
inline constexpr int kOptimizeHotkeyId = kOptimizeHotkeyTag + kHotkeyIdOffset;  // 266
inline constexpr unsigned kWM_HOTKEY = 0x0312;
inline constexpr unsigned kVK_SPACE = 0x20;

class THotkeyControl {
public:
    // `runOptimization` starts an optimisation run. References are not owned.
    THotkeyControl(IHotkeyRegistrar& registrar, TMessageDialogs& messages, ui::THotKeyField& edtHKOptimize,
                   ui::TCheckBox& cbHotkeyOptimize, std::function<void()> runOptimization);

    bool FInitialHotkeysPrepared = false;

    // Registers the field's combination when the box is checked, else unregisters it. On a
    // refused registration the box goes off; unless silent, with an error and focus on the field.
    void ApplyHotkey(ui::THotKeyField& field, ui::TCheckBox& box, bool silent);
    void PrepareInitialHotkeys();

    // ---- handlers ----
    void cbHotkeyOptimizeMouseUp();
    void cbHotkeyOptimizeKeyUp(unsigned key);
    void edtHKOptimizeEnter();
    void WMHotKey(int id);

private:
    IHotkeyRegistrar& registrar_;
    TMessageDialogs& messages_;
    ui::THotKeyField& edtHKOptimize_;
    ui::TCheckBox& cbHotkeyOptimize_;
    std::function<void()> runOptimization_;
};

}  // namespace quillon
