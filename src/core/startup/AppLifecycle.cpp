#include "startup/AppLifecycle.h"

#include <string_view>

namespace quillon::startup {

namespace {
template <typename F, typename... A>
void Run(const F& step, A&&... args) {
    if (step) step(std::forward<A>(args)...);
}
template <typename F>
bool Ask(const F& step) {
    return step && step();
}
}  // namespace

bool TAppLifecycle::InitInstance() {
    if (!ClaimInstance()) return false;
    LoadSettingsAtStart();
    return true;
}

bool TAppLifecycle::ClaimInstance() {
    FbOtherInstanceActivated = false;
    bool otherRuns = mutex_.OpenExisting(kInstanceMutexName);
    // Two starts at the same moment can both miss the other's mutex; the one whose create finds
    // the mutex already there hands over as well.
    if (!otherRuns) otherRuns = mutex_.Create(kInstanceMutexName) == IInstanceMutex::TCreateResult::AlreadyExists;
    if (otherRuns) {
        if (send_) send_(kInstanceMailBox, ".", kActivationText);
        FbOtherInstanceActivated = true;
        FNoFinalDeInit = true;
        return false;
    }
    return true;
}

void TAppLifecycle::LoadSettingsAtStart() {
    Run(steps.SetHourglass, true);
    try {
        Run(steps.LoadSettings);
        FbFirstStart = Ask(steps.IsFirstStart);
        if (FbFirstStart) Run(steps.PrepareFirstStart);
        Run(steps.SetHelpFile);
        Run(steps.SetHourglass, false);
    } catch (...) {
        Run(steps.SetHourglass, false);
        Run(steps.Beep);
    }
}

void TAppLifecycle::FormShow() {
    if (!FbAnwendungStartet) return;
    FbAnwendungStartet = false;
    Run(steps.PostAfterShow);
}

void TAppLifecycle::WMAfterShow() {
    if (afterShowDone_) return;
    afterShowDone_ = true;
    if (FbFirstStart && !FFirstStartInfoShowed) {
        FFirstStartInfoShowed = true;
        Run(steps.StartTour);
    }
    Run(steps.RegisterHotkey);
    if (Ask(steps.HasHideSwitch)) Run(steps.HideToTray);
    try {
        if (Ask(steps.AutoUpdateOn)) Run(steps.EnableUpdateTimer);
    } catch (...) {
        // the update check stays off
    }
}

bool TAppLifecycle::IsActivationText(const std::string& text) {
    const std::string_view t(text);
    return t.substr(0, std::string_view(kActivationPrefix).size()) == kActivationPrefix ||
           t.substr(0, std::string_view(kActivationText).size()) == kActivationText;
}

void TAppLifecycle::ReceiverNewMessage(const std::string&, const std::string&, const std::string& text) {
    if (FClosed) return;
    if (IsActivationText(text)) ActivateFromOtherInstance();
}

void TAppLifecycle::ActivateFromOtherInstance() {
    // The second start has a moment to end before the window comes to the front; the UI thread
    // does not wait for it.
    auto activate = [this] {
        Run(steps.RestoreFromTray);
        Run(steps.LiftAboveOthers);
    };
    if (steps.RunLater) steps.RunLater(kActivationDelayMs, activate);
    else activate();
}

void TAppLifecycle::FormClose() {
    if (FClosed) return;
    FClosed = true;
    Run(steps.SetApplicationCloses);
    Run(steps.StopFinder);
    Run(steps.CancelVirusTask);
    Run(steps.StopTimers);
    Run(steps.FreeMonitors);
    Run(steps.DeactivateReceiver);
    Run(steps.RestorePriorities);
    if (!FNoFinalDeInit) FinalDeInit();
    Run(steps.FreeTable);
}

void TAppLifecycle::FinalDeInit() {
    if (FNoFinalDeInit) return;
    FNoFinalDeInit = true;  // first: a step that throws must not bring a second save
    Run(steps.DisableUpdateTimer);
    mutex_.Close();
    if (Ask(steps.SettingsOpen)) Run(steps.SaveSettings);
}

void TAppLifecycle::WMQueryEndSession() {
    if (FClosed) return;
    if (!FNoFinalDeInit) {
        FinalDeInit();
        sessionEndSaved_ = true;
    }
    Run(steps.SavePlacement);
    Run(steps.SetDoNotShowMessages);
}

void TAppLifecycle::WMEndSession(bool ending) {
    if (ending || FClosed) return;
    Run(steps.ClearDoNotShowMessages);
    if (!sessionEndSaved_) return;
    sessionEndSaved_ = false;
    // The program goes on as before the query: it is the running instance again and saves at close.
    (void)mutex_.Create(kInstanceMutexName);
    FNoFinalDeInit = false;
    Run(steps.ReopenSettings);
    try {
        if (Ask(steps.AutoUpdateOn)) Run(steps.EnableUpdateTimer);
    } catch (...) {
        // the update check stays off
    }
}

}  // namespace quillon::startup
