#pragma once
// The message dialog window TfmYesNoDlg: a borderless, top-most, modal window over the main
// window that draws the dialog's models (caption bar with icon, message, countdown label, check
// box, buttons), feeds clicks, keys and the countdown timer back to the dialog logic and returns
// when the dialog has a modal result. Dragged by its panel. DPI-scaled. UI thread only.
//
// A dialog requested while another one is up (a timer's or a mailslot message's error while a
// question waits) opens over it, owned by it: the one below is disabled until the one above is
// answered, then it is back as it was and keeps its own answer. Each shown dialog has a window
// of its own (YesNoDlgFrame); the host keeps the stack of them.

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/DialogHost.h"
#include "ui/dialog/YesNoDlg.h"
#include "win32/ui/BaseWindow.h"
#include "win32/ui/Bindings.h"
#include "win32/ui/WidgetHost.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

// The window of one shown dialog; lives for one YesNoDlgWindow::RunModal.
class YesNoDlgFrame final : public BaseWindow<YesNoDlgFrame> {
public:
    static constexpr const wchar_t* kClassName = L"TfmYesNoDlg";
    static constexpr int kClientWidth = 441;  // pixels at 96 DPI
    static constexpr int kClientHeight = 407;

    // `centreOn` (may be null): the main window the dialog is centred on; `owner` (may be null):
    // the window that owns the dialog and is disabled while it shows (the main window, or the
    // dialog below); `depth`: how many dialogs are open below this one.
    YesNoDlgFrame(HWND centreOn, HWND owner, int depth) : centreOn_(centreOn), owner_(owner), depth_(depth) {}
    ~YesNoDlgFrame();
    YesNoDlgFrame(const YesNoDlgFrame&) = delete;
    YesNoDlgFrame& operator=(const YesNoDlgFrame&) = delete;

    // Shows `dialog` and runs its loop until it has a modal result or the window is gone.
    // `onShown` (may be empty) is called once the window is up, before the loop runs.
    void Run(ui::TfmYesNoDlg& dialog, const std::function<void(HWND)>& onShown);
    // A dialog opened over this one (or closed again): an answer this one gets meanwhile (its
    // countdown) hides it at once instead of leaving it on the screen until the one above goes.
    void SetCovered(bool covered) { covered_ = covered; }

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

private:
    // Keyboard stops: the four buttons, the message while it scrolls, the check box.
    enum Stop : int { kStopMessage = 4, kStopCheckBox = 5, kStopCount = 6 };

    bool CreateFor(ui::TfmYesNoDlg& dialog);
    void BuildWidgets();
    void SyncTimer();
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void Press(ui::tDialogButtons b);
    // Moves the keyboard focus one stop on; `allStops`: Tab (the message while it scrolls and
    // the check box are stops too); otherwise the arrow keys, which stay on the buttons.
    void MoveFocus(int step, bool allStops);
    bool MessageHasFocus() const;
    bool CheckBoxHasFocus() const;
    void ToggleCheckBox();

    HWND centreOn_;
    HWND owner_;
    int depth_;
    ui::TfmYesNoDlg* dialog_ = nullptr;  // not owned; set during Run
    UINT dpi_ = 96;
    std::unique_ptr<WidgetHost> host_;
    std::unique_ptr<HtmlLabelBinding> message_;  // hlblMessage, a child of the window
    std::array<unique_hicon, 4> icons_;
    bool timerOn_ = false;
    bool covered_ = false;
    std::optional<ui::tDialogButtons> focus_;  // the button with the keyboard focus
    bool checkFocus_ = false;                  // the check box has it instead
};

class YesNoDlgWindow final : public IDialogHost {
public:
    static constexpr const wchar_t* kClassName = YesNoDlgFrame::kClassName;
    static constexpr int kClientWidth = YesNoDlgFrame::kClientWidth;
    static constexpr int kClientHeight = YesNoDlgFrame::kClientHeight;

    // `owner` (not owned; may be null) is disabled while a dialog shows and gets it centred on it.
    explicit YesNoDlgWindow(HWND owner) : owner_(owner) {}
    ~YesNoDlgWindow() override = default;
    YesNoDlgWindow(const YesNoDlgWindow&) = delete;
    YesNoDlgWindow& operator=(const YesNoDlgWindow&) = delete;

    // Re-entrant: called again while a dialog is up, it opens the new one over it.
    void RunModal(ui::TfmYesNoDlg& dialog) override;

    // Called for every dialog once its window is up and before its loop runs (tests drive the
    // dialog from here).
    std::function<void(HWND)> OnShown;

    // The window of the dialog on top, null when none is open; how many are open.
    HWND hwnd() const { return open_.empty() ? nullptr : open_.back()->hwnd(); }
    std::size_t OpenCount() const { return open_.size(); }

private:
    HWND owner_;
    std::vector<YesNoDlgFrame*> open_;  // the frames on the stacks of the running RunModal calls
};

}  // namespace quillon::win32
