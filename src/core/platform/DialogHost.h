#pragma once
// Shows a message dialog modally. The host builds a window from the dialog's models, lets the
// user act on it (button clicks, the check box) and fires the dialog's countdown timer, and
// returns once the dialog has a modal result (or the window was closed some other way).
// The dialog's own logic (results, countdown, focus) lives in ui::TfmYesNoDlg.

namespace quillon {

namespace ui {
class TfmYesNoDlg;
}

class IDialogHost {
public:
    virtual ~IDialogHost() = default;
    // UI thread only. Timers and monitor events of the main window keep running meanwhile.
    virtual void RunModal(ui::TfmYesNoDlg& dialog) = 0;
};

}  // namespace quillon
