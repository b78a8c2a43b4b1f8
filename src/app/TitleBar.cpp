// The title bar: caption, title image, window buttons, the settings, help and finder buttons,
// the busy indicator, the countdown label and the profile box with its four buttons.
#include "MainWindow.h"

#include "HostCommon.h"
#include "win32/profiles/ProfileComboKeys.h"
#include "win32/ui/Dpi.h"
#include "win32/ui/DrawnIcons.h"
#include "win32/ui/Widgets.h"

namespace quillon::app {

// Registers the title row's widgets with the host, then in two later steps creates the profile
// combo box and the profile logic behind it. Widgets hold no positions or states of their own:
// they get callbacks that read the current layout and references to model controls, so a relayout
// or a changed model shows without rebuilding them. Clicks go to the form, the actions or the
// profile store. The profile buttons are built without needing the store, but CreateProfiles needs
// the settings object to exist, because it dereferences it.
void MainWindow::BuildTitleBar() {
    using namespace win32;
    // Turns a layout member into a function that returns its bounds. The inner lambda copies the
    // member pointer and reads layout_ at each call, so it stays valid after L goes out of scope
    // and follows every new layout.
    auto L = [this](ui::TBounds ui::TMainLayout::*member) { return [this, member] { return layout_.*member; }; };
    host_.Make<FillWidget>(L(&ui::TMainLayout::pnlTitle), {}, Fixed(kTitleColor));
    // An index below 0 or from kTrayIconCount up yields a null icon, which also keeps the array
    // access in range.
    host_.Make<ImageWidget>(L(&ui::TMainLayout::Image1), {}, fm_->Image1, [this](int i) {
        if (i < 0 || i >= kTrayIconCount) return HICON{};
        // Drawn when first shown: most of the pictures appear only during an optimisation.
        win32::unique_hicon& image = titleImages_[static_cast<std::size_t>(i)];
        // titleImages_ owns the icon and the widget only borrows the handle. A filled slot is
        // reused as it is, so its size stays that of the dpi at first drawing; a slot left empty
        // is tried again at the next request.
        if (!image) image = MakeTrayIcon(i, win32::Scale(34, dpi_));
        return image.get();
    });
    // The caption gives way while the collapsed window shows the update notice, whose bounds start
    // at the caption's left edge.
    host_.Make<TextWidget>(L(&ui::TMainLayout::caption), [this] { return !CollapsedNoticeShown(); },
                           [] { return std::string(kMainWindowCaption); }, FontSpec{15, true}, Fixed(0xFFFFFF),
                           DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The active profile ("Aktiv: <name>"), right of the caption.
    AddHtml(m_.lblQuillonStatus, L(&ui::TMainLayout::lblQuillonStatus), [this] { return !CollapsedNoticeShown(); }, 9,
            false, Fixed(0xFFFFFF), kTitleColor, true);
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnExpandCollaps), {}, form_->btnExpandCollaps, Glyph::Expand,
                                 kTitleButtonColors, [this] { form_->btnExpandCollapsClick(); });
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnMinimize), {}, form_->btnMinimize, Glyph::Minimize,
                                 kTitleButtonColors, [this] {
                                     // The tray logic reads its own copy of the balloon option, so
                                     // the checkbox state is copied before the click is handled;
                                     // MinimizeToTray does the same.
                                     form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
                                     form_->btnMinimizeClick();
                                 });
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnMaximize), {}, form_->btnMaximize, Glyph::Maximize,
                                 kTitleButtonColors, [this] { form_->btnMaximizeClick(); });
    // Posted, not called directly: the click handler returns before the window starts to close.
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnExitApplication), {}, form_->btnExitApplication, Glyph::Close,
                                 kTitleButtonColors, [this] { PostMessageW(hwnd_, WM_CLOSE, 0, 0); });
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnSettings), {}, form_->btnSettings, Glyph::Gear,
                                 kTitleButtonColors, [this] { form_->btnSettingsClick(); });
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnHelp), {}, form_->btnHelp, Glyph::Help, kTitleButtonColors,
                                 [this] { actions_->acHelpExecute(form_->QuillonMode()); });
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnApplicationDetect), {}, form_->btnApplicationDetect,
                                 Glyph::Finder, kTitleButtonColors, [this] { btnApplicationDetectClick(); });
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::btnStartAssistent), {}, form_->btnStartAssistent, Glyph::Tutor,
                                 kTitleButtonColors, [this] { StartTour(); });
    // The profile buttons (the profiles exist once the settings are loaded).
    auto profileClick = [this](void (TProfiles::*handler)()) {
        // Captures the handler by value and looks up profileStore_ only when clicked. A click
        // before CreateProfiles has run therefore just refreshes the window.
        return [this, handler] {
            if (profileStore_) (profileStore_.get()->*handler)();
            Refresh();
        };
    };
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::w7btnChangeToProfile), {}, m_.w7btnChangeToProfile, Glyph::Play,
                                 kTitleButtonColors, profileClick(&TProfiles::w7btnChangeToProfileClick));
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::w7btnSaveProfile), {}, m_.w7btnSaveProfile, Glyph::Save,
                                 kTitleButtonColors, profileClick(&TProfiles::w7btnSaveProfileClick));
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::w7btnDeleteProfile), {}, m_.w7btnDeleteProfile, Glyph::Delete,
                                 kTitleButtonColors, profileClick(&TProfiles::w7btnDeleteProfileClick));
    host_.Make<GlowButtonWidget>(L(&ui::TMainLayout::w7btnResetProfile), {}, m_.w7btnResetProfile, Glyph::Reset,
                                 kTitleButtonColors, profileClick(&TProfiles::w7btnResetProfileClick));
    host_.Make<ProgressWidget>(L(&ui::TMainLayout::progress), {}, [this] { return fm_->piTitleBar.Visible; });
    auto& next = host_.Make<LabelWidget>(L(&ui::TMainLayout::lblNextAutoOptimizationTime), {},
                                         fm_->lblNextAutoOptimizationTime, FontSpec{13, true}, Fixed(0xFFFFFF),
                                         DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    next.onClick = [this] { form_->lblNextAutoOptimizationTimeClick(); };
}

void MainWindow::CreateProfileBox() {
    // The combo box is created as a child of hwnd_, so the main window must already exist.
    profiles_ = std::make_unique<win32::ComboBinding>(hwnd_, kIdProfiles, m_.cbProfiles);
    win32::AttachProfileKeyFilter(profiles_->hwnd());
    AddChild(kIdProfiles, *profiles_, [this] { profiles_->Place(layout_.cbProfiles, dpi_, m_.cbProfiles.Visible); });
}

void MainWindow::CreateProfiles() {
    TProfileHooks hooks;
    hooks.WorkingModeChanged = [this] { form_->tbRookieExpoeriencedExpertChange(); };
    hooks.RefreshActionPanel = [this] {
        // With no builder set, the panel keeps its present text.
        if (form_->BuildActionPanelHTML) form_->hlblProtectAndIgnore.Text = form_->BuildActionPanelHTML();
    };
    hooks.ApplyModeToMenu = [this](int mode) { form_->ApplyModeToMenu(mode); };
    hooks.AnimateW7Button = [this](ui::TGlowButton& button) {
        // Tested at call time, so the blinker may be created after this hook; without one the
        // button is simply not animated.
        if (blinker_) blinker_->AnimateW7Button(button);
    };
    // The hooks capture this window and are moved into the store, so the local object must not be
    // used afterwards. The user data path has to be set before this point, since it is passed
    // here.
    profileStore_ = std::make_unique<TProfiles>(
        *fm_,
        TProfileControls{m_.cbProfiles, m_.w7btnChangeToProfile, m_.w7btnSaveProfile, fm_->procGrid.StatusBar.Panels[0],
                         m_.lblQuillonStatus, settings_->FActiveProfileName},
        std::move(hooks), paths_.FUserDataPath);
}

}  // namespace quillon::app
