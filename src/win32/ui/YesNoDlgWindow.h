#pragma once
// The message dialog window TfmYesNoDlg: a borderless, top-most, modal window over the main
// window that draws the dialog's models (caption bar with icon, message, countdown label, check
// box, buttons), feeds clicks and the countdown timer back to the dialog logic and returns when
// the dialog has a modal result. Dragged by its panel. DPI-scaled. UI thread only.

#include <windows.h>

#include <array>
#include <memory>

#include "platform/DialogHost.h"
#include "ui/dialog/YesNoDlg.h"
#include "win32/ui/BaseWindow.h"
#include "win32/ui/Bindings.h"
#include "win32/ui/WidgetHost.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

class YesNoDlgWindow final : public IDialogHost, public BaseWindow<YesNoDlgWindow> {
public:
    static constexpr const wchar_t* kClassName = L"TfmYesNoDlg";
    static constexpr int kClientWidth = 441;   // pixels at 96 DPI
    static constexpr int kClientHeight = 407;

    // `owner` (not owned; may be null) is disabled while a dialog shows and gets it centred on it.
    explicit YesNoDlgWindow(HWND owner) : owner_(owner) {}
    ~YesNoDlgWindow() override;

    void RunModal(ui::TfmYesNoDlg& dialog) override;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    // Called once the window is up and before the loop runs (tests drive the dialog from here).
    std::function<void(HWND)> OnShown;

private:
    bool CreateFor(ui::TfmYesNoDlg& dialog);
    void BuildWidgets();
    void SyncTimer();
    void OnPaint();
    void Press(ui::tDialogButtons b);
    // Moves the keyboard focus to the next visible button (and, with `withMessage`, through the
    // message while it scrolls).
    void MoveFocus(int step, bool withMessage);
    bool MessageHasFocus() const;

    HWND owner_;
    ui::TfmYesNoDlg* dialog_ = nullptr;  // not owned; set during RunModal
    UINT dpi_ = 96;
    std::unique_ptr<WidgetHost> host_;  // one per shown dialog: its controls point into that dialog
    std::unique_ptr<HtmlLabelBinding> message_;  // hlblMessage, a child of the window
    std::array<unique_hicon, 4> icons_;
    bool timerOn_ = false;
    std::optional<ui::tDialogButtons> focus_;
};

}  // namespace quillon::win32
