/*
 * Ties the main window's controls together: pages, looks, working modes and widths. Card and tab
 * changes arrive through the handlers set in the constructor and are turned into a mode, which
 * SetQuillonMode stores and passes on to the tour. The settings button's Down state decides
 * whether its click opens or closes the settings, and the width and card saved on opening are used
 * on closing. Width changes go through the window shell, and hooks to the rest of the program are
 * optional and tested before use.
 */
#include "ui/window/MainFormUi.h"

namespace quillon::ui {

TMainFormUi::TMainFormUi(IWindowShell& shell, TTrackBar& tbRookieExpoeriencedExpert, TTrayIcon& trayIcon1,
                         char decimalSeparator)
    : load(look, decimalSeparator), tray(shell, trayIcon1), shell_(shell), mode_(tbRookieExpoeriencedExpert) {
    look.Apply(look.FGUIMODE);
    load.ApplyLookVisibility();
    // The handlers capture this, so the object must stay at its address while they are installed.
    Cards.OnCardChange = [this] { CardsCardChange(); };
    pcSettings.OnChange = [this] { pcSettingsChange(); };
    lblModeOfOperation.Text = ModeOfOperationText(mode_.Position);
}

// ---- pages ----

void TMainFormUi::SetQuillonMode(TQuillonMode value) {
    if (IsTourPopupShowing && IsTourPopupShowing() && CloseTourPopup) CloseTourPopup();
    FQuillonMode = value;
    if (SetTourList) SetTourList(TourListOfMode(value));
}

void TMainFormUi::CardsCardChange() {
    // When the card and tab call for no mode, the result is empty and the current mode stays.
    if (auto mode = ModeAfterCardChange(Cards.ActiveCardIndex(), pcSettings.ActivePageIndex())) SetQuillonMode(*mode);
}

void TMainFormUi::pcSettingsChange() {
    if (auto mode = ModeAfterTabChange(Cards.ActiveCardIndex(), pcSettings.ActivePageIndex())) SetQuillonMode(*mode);
}

void TMainFormUi::btnSettingsClick() {
    if (btnSettings.Down) {
        // Saved before anything below changes them, since closing the settings returns to these
        // values.
        FLastWidth = shell_.Width();
        FLastActiveCard = Cards.ActiveCardIndex();
        if (shell_.Width() < 2 * kFormMinWidth) SetWindowWidth(TWidthKind::Expand);
        pcSettings.SetActivePageIndex(kTabOptimize);
        Cards.SetActiveCardIndex(kCardSettings);
        // The card may already have been showing with another tab: the page follows the tab.
        CardsCardChange();
        if (RefreshAutostartCaption) RefreshAutostartCaption();
    } else {
        // Closing only ever narrows the window: opened at 500 and widened to 900 it returns to
        // 500, but a window the user has since made narrower than the saved width keeps its size.
        if (FLastWidth < shell_.Width()) shell_.SetWidth(FLastWidth);
        Cards.SetActiveCardIndex(FLastActiveCard);
        if (RebuildIgnoreMatchStrings) RebuildIgnoreMatchStrings();
    }
}

void TMainFormUi::lblNextAutoOptimizationTimeClick() {
    if (btnSettings.Down) return;
    // Set by hand because btnSettingsClick reads it to choose between opening and closing.
    btnSettings.Down = true;
    btnSettingsClick();
    pcSettings.SetActivePageIndex(kTabOptimize);
}

// ---- looks ----

void TMainFormUi::SetGUIMODE(TQNGUIKind value) {
    look.FGUIMODE = value;
    ApplyLook(value);
}

void TMainFormUi::ApplyLook(TQNGUIKind value) {
    look.Apply(value);
    load.ApplyLookVisibility();
    load.RecolourCoreGauges();
}

// ---- working modes ----

void TMainFormUi::tbRookieExpoeriencedExpertChange() {
    if (mode_.Position == kModeBasis) {
        btnApplicationDetect.Enabled = false;
        btnApplicationDetect.Down = false;
        if (StopAppDetection) StopAppDetection();
    } else {
        // Leaving the basic mode only makes the button available; detection is not started here.
        btnApplicationDetect.Enabled = true;
    }
    if (BuildActionPanelHTML) hlblProtectAndIgnore.Text = BuildActionPanelHTML();
    lblModeOfOperation.Text = ModeOfOperationText(mode_.Position);
}

void TMainFormUi::tbRookieExpoeriencedExpertGetTrackLabelText(int position, std::string& value) {
    value = ModeName(position);
    // Uses the position passed in, not the track bar's own, so the label matches the name
    // returned.
    lblModeOfOperation.Text = ModeOfOperationText(position);
}

// Positions other than these two change nothing, and the basic mode leaves the super boost entry
// as it was.
void TMainFormUi::ApplyModeToMenu(int position) {
    if (position == kModeBasis) {
        lblModeOfOperation.Text = ModeOfOperationText(kModeBasis);
        if (miSuspendEnabled) *miSuspendEnabled = false;
    } else if (position == kModeExperte) {
        if (miSuperBoostEnabled) *miSuperBoostEnabled = true;
        if (miSuspendEnabled) *miSuspendEnabled = true;
    }
}

// ---- widths ----

void TMainFormUi::SetWindowWidth(TWidthKind kind) { shell_.SetWidth(WidthForKind(kind, shell_.Width(), kFormMinWidth)); }

void TMainFormUi::MetroFormCanResize(int& newWidth) const {
    newWidth = AllowedWidth(newWidth, btnSettings.Down, kFormMinWidth);
}

// The rules only decide; the changes are carried out here, and the decision is returned for the
// caller to act on as well.
TResizeActions TMainFormUi::MetroFormResize(const TResizeInput& in) {
    const TResizeActions act = MetroFormResizeRules(in);
    if (act.SnapCollapsed) SetWindowWidth(TWidthKind::Collapse);
    if (act.GrowClientHeight > 0) shell_.GrowClientHeight(act.GrowClientHeight);
    return act;
}

}  // namespace quillon::ui
