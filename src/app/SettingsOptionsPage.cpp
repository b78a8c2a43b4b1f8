// The settings page's tab "Optimierung": automatic optimisation and its limits, the period's
// spin edit, the optimise hotkey, tray and update options, start with Windows, the resets and
// the version label; the hotkey's window message.
#include "MainWindow.h"

#include "HostCommon.h"
#include "win32/ui/Widgets.h"

namespace quillon::app {

// Binds the drawn controls of the tab to their models in fm_ and m_, with click handlers that run
// the window logic. Positions are relative to the page's corner. The spin edit and the hotkey
// field are child windows made in CreateOptionsFields; the rows at 150 and 190 leave room for
// them, so move both sides together.
void MainWindow::BuildOptionsTab() {
    using namespace win32;
    auto optTab = [this] { return OnCard(ui::kCardSettings) && form_->pcSettings.ActivePageIndex() == ui::kTabOptimize; };
    auto row = [this](int dx, int dy, int w, int h) { return SettingsRow(dx, dy, w, h); };
    auto refresh = [this] { Refresh(); };
    host_.Make<CheckBoxWidget>(row(16, 14, 20, 22), optTab, fm_->cbAutoOptimizeRegistered,
                               [this] { fm_->cbAutoOptimizeRegisteredClick(); })
        .drawCaption = false;
    // The label stands in for the box's caption: it flips Checked first, because the click handler
    // works on the new state. Its 36 pixels leave room for a second line and end at 50, just above
    // the track bar at 52.
    AddHtml(cbAutoOptimizeCaption_, row(40, 14, -16, 36), optTab, 10, false, Fixed(kInk), 0xFFFFFF).onPlainClick = [this] {
        fm_->cbAutoOptimizeRegistered.Checked = !fm_->cbAutoOptimizeRegistered.Checked;
        fm_->cbAutoOptimizeRegisteredClick();
        Refresh();
    };
    host_.Make<RealTrackBarWidget>(row(16, 52, -16, 30), optTab, fm_->tbMemoryLimitRegistered,
                                   [this](double p) { fm_->tbMemoryLimitRegisteredPositionChanged(p); }, LocaleDecimal());
    AddHtml(fm_->lblMaxCPULimit, row(16, 86, -16, 22), optTab, 10, false, Fixed(kInk), 0xFFFFFF);
    host_.Make<RealTrackBarWidget>(row(16, 110, -16, 30), optTab, fm_->tbCPULimitRegistered,
                                   [this](double p) { fm_->tbCPULimitRegisteredPositionChanged(p); }, LocaleDecimal());
    host_.Make<LabelWidget>(row(16, 150, 130, 24), optTab, fm_->lblAllSeconds, FontSpec{13}, Fixed(kInk),
                            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // A click applies the hotkey on the mouse's release; Space toggles the box and its key-up
    // applies it (OnOptionsMessage).
    hotkeyBox_ = &host_.Make<CheckBoxWidget>(row(16, 190, 196, 22), optTab, fm_->cbHotkeyOptimize, [this] {
        // With Space, the key-down has set the flag before the box toggles, so this call is
        // skipped and the key-up applies the hotkey. Without the check, one key press would apply
        // it twice.
        if (!hotkeyBoxByKey_) fm_->cbHotkeyOptimizeMouseUp();
        Refresh();
    });
    // The field's caption above it: the field has the rest of the row for long combinations.
    host_.Make<LabelWidget>(row(214, 174, 200, 16), optTab, fm_->lbl5, FontSpec{11}, Fixed(kInk),
                            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    host_.Make<CheckBoxWidget>(row(16, 226, -16, 36), optTab, m_.cbOptionShowBalloon, [this] {
        // The tray logic keeps its own copy of this option, so each change of the box has to be
        // passed on.
        form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
        Refresh();
    });
    host_.Make<CheckBoxWidget>(row(16, 266, -16, 22), optTab, m_.cbVLRD_AutoCheckUpdate, refresh);
    host_.Make<GlowButtonWidget>(row(16, 300, 340, 28), optTab, m_.btnRunAsWindowsTask, Glyph::Text, kPanelButtonColors,
                                 [this] {
                                     autostart_->btnRunAsWindowsTaskClick();
                                     Refresh();
                                 });
    host_.Make<GlowButtonWidget>(row(16, 334, 340, 28), optTab, m_.btnVLRD_Update, Glyph::Text, kPanelButtonColors,
                                 [this] {
                                     updateCheck_->btnVLRD_UpdateClick();
                                     Refresh();
                                 });
    host_.Make<PushButtonWidget>(row(16, 368, 340, 28), optTab, fm_->btnResetMessageIDArray, std::function<bool()>{},
                                 [this] {
                                     if (settings_) settings_->btnResetMessageIDArrayClick();
                                     // Copied again after the reset, so that the tray agrees with
                                     // the box whatever the reset left in it. The two reset
                                     // buttons both need this.
                                     form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
                                 },
                                 kPanelButtonColors);
    host_.Make<GlowButtonWidget>(row(16, 402, 340, 28), optTab, m_.btnResetToDefault, Glyph::Text, kPanelButtonColors,
                                 [this] {
                                     if (settings_) settings_->btnResetToDefaultClick();
                                     form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
                                     Refresh();
                                 });
    host_.Make<LabelWidget>(row(16, 440, 300, 20), optTab, m_.lblVLRD_Version, FontSpec{12}, Fixed(0x696969),
                            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

}

// Needs hwnd_ as the parent of both fields, and fm_ for their models, so it runs after the window
// and its logic exist.
void MainWindow::CreateOptionsFields() {
    spin_ = std::make_unique<win32::SpinEditBinding>(hwnd_, kIdSpin, fm_->sedtOptimizeTimer, [this] {
        fm_->sedtOptimizeTimerChange();
        Refresh();  // "Opt. alle N s" and the countdown show the new period
    });
    hotkey_ = std::make_unique<win32::HotKeyBinding>(hwnd_, kIdHotkey, fm_->edtHKOptimize, [this] { Refresh(); });
    hotkey_->onEnter = [this] {
        fm_->edtHKOptimizeEnter();  // off until the box is ticked again
        Refresh();
    };
    // Copied into both placement functions below, which outlive this method and run at every
    // layout.
    const auto onOptionsTab = [this] {
        return OnCard(ui::kCardSettings) && form_->pcSettings.ActivePageIndex() == ui::kTabOptimize;
    };
    AddChild(kIdSpin, *spin_, [this, onOptionsTab] {
        const ui::TBounds p = layout_.pcSettingsPage;
        // Visibility is passed at layout time, so after a change of card or tab the field shows or
        // hides only with the next layout. The label before it ends at 16 + 130 = 146, four pixels
        // to the left.
        spin_->Place({p.Left + 150, p.Top + 150, 80, 24}, dpi_, onOptionsTab());
    });
    AddChild(kIdHotkey, *hotkey_, [this, onOptionsTab] {
        const ui::TBounds p = layout_.pcSettingsPage;
        // The last argument is the width from the field to the page's right margin: on a page 648
        // wide, 648 - 214 - 16 = 418 against the 160 given as its normal width.
        hotkey_->Place({p.Left + 214, p.Top + 190, 160, 24}, dpi_, onOptionsTab(), p.Width - 214 - 16);
    });
}

// Returns true when the message is used up. Space counts only while the hotkey box has the focus;
// other keys are left to the window.
bool MainWindow::OnOptionsMessage(UINT msg, WPARAM wp) {
    if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && wp == VK_SPACE && hotkeyBox_ && host_.FocusedWidget() == hotkeyBox_) {
        if (msg == WM_KEYDOWN) {
            hotkeyBoxByKey_ = true;  // the window's key handling toggles the box
            // Must return false: the toggle itself happens in the key handling that follows, and
            // it needs the flag already set.
            return false;
        }
        // Cleared before the hotkey is applied, so that the next mouse click on the box goes
        // through its own handler again.
        hotkeyBoxByKey_ = false;
        fm_->cbHotkeyOptimizeKeyUp(VK_SPACE);
        Refresh();
        return true;
    }
    if (msg != WM_HOTKEY) return false;
    // For WM_HOTKEY, wp holds the id under which the hotkey was registered.
    fm_->WMHotKey(static_cast<int>(wp));
    Refresh();
    return true;
}

}  // namespace quillon::app
