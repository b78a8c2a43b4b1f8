// The life of the program in the host: the start-up, hand-over and shutdown steps bound to the
// window, the mailbox a second start hands over through, the user data folder, the settings
// file and the window placement; the window messages of the first showing and the session end.
#include "MainWindow.h"

#include "HostCommon.h"
#include "win32/settings/Win32FormPlacement.h"

namespace quillon::app {

void MainWindow::BindLifecycle() {
    static_assert(WM_AFTERSHOW == startup::kWM_AFTERSHOW);
    startup::TLifecycleSteps& st = life_.steps;
    st.LoadSettings = [this] { LoadSettingsAtStart(); };
    st.IsFirstStart = [this] { return ReadFirstStartMarker(); };
    st.SettingsOpen = [this] { return settings_ && settings_->IsOpen(); };
    st.SaveSettings = [this] { SaveSettingsAtEnd(); };
    st.SetHourglass = [](bool on) { SetCursor(LoadCursorW(nullptr, on ? IDC_WAIT : IDC_ARROW)); };
    st.Beep = [] { MessageBeep(MB_OK); };
    st.PrepareFirstStart = [this] {
        fm_->PrepareInitialHotkeys();
        SetWidth(2 * ui::kFormMinWidth);
    };
    st.SetHelpFile = [this] { SetHelpFile(); };
    st.PostAfterShow = [this] { PostMessageW(hwnd_, WM_AFTERSHOW, 0, 0); };
    st.StartTour = [this] { StartTour(); };
    st.RegisterHotkey = [this] {
        if (fm_->cbHotkeyOptimize.Checked) fm_->ApplyHotkey(fm_->edtHKOptimize, fm_->cbHotkeyOptimize, true);
    };
    st.HasHideSwitch = [this] { return startHidden_; };
    st.HideToTray = [this] {
        startHidden_ = false;
        form_->tray.HideToTray();
        Refresh();
    };
    st.AutoUpdateOn = [this] { return m_.cbVLRD_AutoCheckUpdate.Checked; };
    st.EnableUpdateTimer = [this] { updateCheck_->tmrNewVersion.SetEnabled(true); };
    st.DisableUpdateTimer = [this] { updateCheck_->tmrNewVersion.SetEnabled(false); };
    st.RunLater = [this](unsigned ms, std::function<void()> then) {
        runLater_ = std::move(then);
        SetTimer(hwnd_, kRunLaterTimer, ms, nullptr);
    };
    st.RestoreFromTray = [this] {
        form_->tray.RestoreFromTray();
        Refresh();
    };
    st.LiftAboveOthers = [this] {
        SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetWindowPos(hwnd_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    };
    st.SetApplicationCloses = [this] { fm_->flags.FApplicationCloses = true; };
    st.CancelVirusTask = [this] { CancelVirusTask(); };
    st.StopTimers = [this] {
        for (ui::TTimer* t : {&fm_->tmrDoOptimize, &fm_->tmrAfterOptimization, &fm_->tmrCalculateMemory, &fm_->tmrAnimate})
            t->SetEnabled(false);
    };
    st.FreeMonitors = [this] { StopMonitors(); };
    // The system cursors are the user's again when the program ends with the finder on.
    st.StopFinder = [this] {
        if (finder_) finder_->StopAppDetection();
    };
    st.DeactivateReceiver = [this] {
        if (Receiver) Receiver->SetActive(false);
    };
    st.RestorePriorities = [this] { fm_->RestorePriorities(); };
    st.SetDoNotShowMessages = [this] { fm_->messages.FDoNotShowMessages = true; };
    st.ClearDoNotShowMessages = [this] { fm_->messages.FDoNotShowMessages = false; };
    st.SavePlacement = [this] {
        if (savePlacement_)
            win32::SaveFormPlacement(paths_.FormPosFileName, win32::ToScreenRect(normalBounds_), MaximizedNow());
    };
    st.ReopenSettings = [this] {
        if (settings_) settings_->OpenSettingsFile(paths_.FIniFileName, userData_.LocalNow());
    };
}

void MainWindow::ActivateReceiver() {
    Receiver = std::make_unique<win32::TMailSlot>();
    (void)Receiver->SetMailBox(startup::kInstanceMailBox);
    Receiver->OnNewMessage = [this](win32::TMailSlot&, const std::string& computer, const std::string& user,
                                    const std::string& text) { life_.ReceiverNewMessage(computer, user, text); };
    Receiver->SetActive(true);  // stays off silently when another process serves the name
}

void MainWindow::InitPaths() {
    // The text holds the folder's path: shown as it is (no font markers in a path).
    paths_ = quillon::InitPaths(userData_, [this](const std::string& text) { fm_->messages.MsgError(TMessageText{text}); });

    TSettingsHooks hooks;
    // The list panels have the height of the window as it reopens (design pixels).
    const auto panelHeight = [this] {
        const ui::TMainLayout l = ui::ComputeMainLayout(2 * ui::kFormMinWidth, startClientHeight_);
        return std::max(0, l.pcSettingsPage.Height - 60);
    };
    hooks.ListsLeftPanelHeight = panelHeight;
    hooks.ListsRightPanelHeight = panelHeight;
    hooks.GetGUIMode = [this] { return static_cast<int>(form_->GUIMODE()); };
    hooks.SetGUIMode = [this](int mode) { form_->SetGUIMODE(ui::LookFromInt(mode)); };
    hooks.MemoryLimitPositionChanged = [this](double p) { fm_->tbMemoryLimitRegisteredPositionChanged(p); };
    hooks.CPULimitPositionChanged = [this](double p) { fm_->tbCPULimitRegisteredPositionChanged(p); };
    hooks.RefreshAutostartCaption = [this] {
        // Asking the task scheduler takes a while: at start it waits until the window shows
        // (the button is on the settings page).
        if (IsWindowVisible(hwnd_))
            autostart_->UpdateAutostartButton();
        else
            PostMessageW(hwnd_, WM_AUTOSTARTCAPTION, 0, 0);
    };
    hooks.LoadActiveProfile = [this] {
        if (profileStore_) profileStore_->LoadActiveProfile();
    };
    hooks.SaveActiveProfile = [this] {
        if (profileStore_) profileStore_->SaveActiveProfile();
    };
    hooks.OnlyProtectSwitchedOff = [this] { actions_->UpdateOnlyProtectControls(false); };
    settings_ = std::make_unique<TSettingsStore>(
        TSettingsViews{fm_->messages, fm_->btnResetMessageIDArray, form_->tray.BalloonCount, m_.cbVLRD_AutoCheckUpdate,
                       m_.cbOptionShowBalloon, listHeights_[0], listHeights_[1], fm_->edtHKOptimize,
                       fm_->cbHotkeyOptimize, fm_->tbMemoryLimitRegistered, fm_->tbCPULimitRegistered,
                       fm_->cbOnlyBoostAndProtect, fm_->lists, fm_->flags},
        std::move(hooks));
    CreateProfiles();
}

void MainWindow::LoadSettingsAtStart() {
    const TDateTime now = userData_.LocalNow();
    settings_->OpenSettingsFile(paths_.FIniFileName, now);
    // The placement first: the lists' heights are limited by the size the window reopens at.
    savePlacement_ = true;
    const TPlacementResult placed = win32::LoadFormPlacement(hwnd_, paths_.FormPosFileName);
    maximizeAtStart_ = placed.Maximize;
    startClientHeight_ = MulDiv(placed.Bounds.Height(), 96, static_cast<int>(dpi_));
    TrackNormalBounds();
    LoadSettingsIntoWindow();
    settings_->ReadAccessValues(now);
}

bool MainWindow::ReadFirstStartMarker() {
    const bool first = settings_->IsFirstStart();
    settings_->Flush();  // the marker, Last Used and Crash reach the disk at once
    if (settings_->SettingsFileKept()) {
        // Shown as it is: the text holds a path (no font markers in it).
        const std::string& file = settings_->SettingsFileName();
        fm_->messages.MsgError(TMessageText{"Die Einstellungsdatei \"" + file +
                                            "\" konnte nicht gelesen werden. Quillon verwendet die Standardeinstellungen und "
                                            "lässt die Datei unverändert, weil keine Sicherungskopie \"" + file +
                                            ".bak\" angelegt werden konnte."});
    }
    return first;
}

void MainWindow::RestoreAfterUncleanEnd() {
    std::string text;
    try {
        text = fm_->RestoreFromJournal(paths_.FUserDataPath + kRestoreJournalFileName);
    } catch (...) {
        return;  // the start goes on whatever the journal holds
    }
    if (!text.empty() && fm_->OnShowTickerText) fm_->OnShowTickerText(text);
}

void MainWindow::LoadSettingsIntoWindow() {
    settings_->LoadSettings();
    form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
}

void MainWindow::SaveSettingsAtEnd() {
    if (settings_) settings_->FinalSave();
}

void MainWindow::TrackNormalBounds() {
    if (!hwnd_ || IsZoomed(hwnd_) || IsIconic(hwnd_)) return;
    GetWindowRect(hwnd_, &normalBounds_);
}

void MainWindow::SavePlacementAtEnd() {
    if (!savePlacement_) return;
    savePlacement_ = false;
    win32::SaveFormPlacement(paths_.FormPosFileName, win32::ToScreenRect(normalBounds_), MaximizedNow());
}

bool MainWindow::MaximizedNow() const {
    // Started hidden from a maximised placement: maximised as soon as it leaves the tray.
    return IsZoomed(hwnd_) != FALSE || showMaximizedFromTray_;
}

bool MainWindow::OnLifecycleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_AFTERSHOW: life_.WMAfterShow(); return true;
        case WM_AUTOSTARTCAPTION:
            autostart_->UpdateAutostartButton();
            Refresh();
            return true;
        case WM_TIMER: {
            if (wp != kRunLaterTimer) return false;
            KillTimer(hwnd_, kRunLaterTimer);
            const std::function<void()> then = std::move(runLater_);
            runLater_ = nullptr;
            if (then) then();
            return true;
        }
        case WM_QUERYENDSESSION:
            life_.WMQueryEndSession();
            result = DefWindowProcW(hwnd_, msg, wp, lp);  // answered as by default: the session may end
            return true;
        case WM_ENDSESSION:
            life_.WMEndSession(wp != FALSE);
            result = 0;
            return true;
        default: return false;
    }
}

}  // namespace quillon::app
