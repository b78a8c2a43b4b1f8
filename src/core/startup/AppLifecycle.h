#pragma once
// The life of the main program: the single-instance rule and its hand-over, the settings
// loading at start, the deferred work after the window is first shown, the reaction to a
// second start, and the orderly shutdown with its one final save. The order of the steps is
// fixed here; what each step does belongs to the parts that own it and is bound by the host as
// a step function (a step left empty is skipped). UI thread only.

#include <functional>
#include <string>

namespace quillon::startup {

inline constexpr const char* kInstanceMutexName = "Quillon1";
inline constexpr const char* kInstanceMailBox = "REDAROD";
// What a second start sends to the running instance.
inline constexpr const char* kActivationText = "OU###OBO###KZ###FJ";
// Older senders' texts that also bring the running instance to the front.
inline constexpr const char* kActivationPrefix = "TF##";
// Private message the window posts to itself on its first showing (WM_USER + 302).
inline constexpr unsigned kWM_AFTERSHOW = 0x052E;
inline constexpr unsigned kActivationDelayMs = 200;

// The named mutex that marks a running instance of this user session.
class IInstanceMutex {
public:
    enum class TCreateResult { Created, AlreadyExists, Failed };
    virtual ~IInstanceMutex() = default;
    // True when a mutex of this name exists (it is opened and closed again at once).
    virtual bool OpenExisting(const std::string& name) = 0;
    // Creates the mutex (no initial owner) and keeps its handle; AlreadyExists keeps nothing.
    virtual TCreateResult Create(const std::string& name) = 0;
    // Closes the kept handle, if any.
    virtual void Close() = 0;
    virtual bool Held() const = 0;
};

// Sends `text` once to `mailBox` on `recipient` with a temporary sender; silent on failure.
using TMailSender = std::function<void(const std::string& mailBox, const std::string& recipient,
                                       const std::string& text)>;

// What the host binds. Each runs on the UI thread; any may stay empty.
struct TLifecycleSteps {
    // ---- start-up: settings (may throw; the rest of the loading is then skipped) ----
    std::function<void(bool on)> SetHourglass;
    std::function<void()> Beep;                 // MessageBeep(MB_OK)
    std::function<void()> LoadSettings;         // open the settings file, read it, the active profile, the placement
    std::function<bool()> IsFirstStart;         // reads (and resets) the first-start marker
    std::function<void()> PrepareFirstStart;    // optimise hotkey on and registered silently; window twice as wide
    std::function<void()> SetHelpFile;

    // ---- after the first showing ----
    std::function<void()> PostAfterShow;        // post kWM_AFTERSHOW to the window
    std::function<void()> StartTour;
    std::function<void()> RegisterHotkey;       // the optimise hotkey when it is switched on, silently
    std::function<bool()> HasHideSwitch;
    std::function<void()> HideToTray;
    std::function<bool()> AutoUpdateOn;
    std::function<void()> EnableUpdateTimer;

    // ---- a second start handed over ----
    // Runs `then` on the UI thread after `ms` without holding it up (a one-shot timer); empty:
    // at once.
    std::function<void(unsigned ms, std::function<void()> then)> RunLater;
    std::function<void()> RestoreFromTray;      // back from the tray and to the foreground
    std::function<void()> LiftAboveOthers;      // top-most and at once not top-most again

    // ---- shutdown ----
    std::function<void()> SetApplicationCloses;
    std::function<void()> StopFinder;
    std::function<void()> CancelVirusTask;
    std::function<void()> StopTimers;
    std::function<void()> FreeMonitors;        // each: pending deliveries, then freed; failures swallowed
    std::function<void()> DeactivateReceiver;
    std::function<void()> RestorePriorities;    // original priorities back, suspended processes woken
    std::function<void()> FreeTable;
    std::function<void()> DisableUpdateTimer;
    std::function<bool()> SettingsOpen;
    std::function<void()> SaveSettings;         // SaveSettings, flush and free the settings file
    std::function<void()> SetDoNotShowMessages;

    // ---- end of the Windows session ----
    std::function<void()> SavePlacement;          // the placement file now (the process may not see its window go)
    std::function<void()> ReopenSettings;         // open the settings file again after a cancelled session end
    std::function<void()> ClearDoNotShowMessages;
};

class TAppLifecycle {
public:
    // Neither is owned; the mutex outlives this object.
    TAppLifecycle(IInstanceMutex& mutex, TMailSender send) : mutex_(mutex), send_(std::move(send)) {}

    TLifecycleSteps steps;

    bool FbOtherInstanceActivated = false;  // this start handed over to a running instance
    bool FNoFinalDeInit = false;            // the final save has run or must not run
    bool FbFirstStart = false;
    bool FFirstStartInfoShowed = false;
    bool FbAnwendungStartet = true;         // from creation until the window is first shown
    bool FClosed = false;                   // FormClose has run

    // The whole check: ClaimInstance, then (first instance only) LoadSettingsAtStart. True when
    // this instance is to run.
    bool InitInstance();
    // The single-instance rule alone. A second start hands over (sends the activation text to
    // the running instance's mailbox on this machine), sets FNoFinalDeInit and returns false;
    // it opens no settings and writes nothing.
    bool ClaimInstance();
    // Settings, placement and first-start set-up; an exception stops them with a beep.
    void LoadSettingsAtStart();

    void FormShow();
    void WMAfterShow();
    // Event of the mailbox receiver: an activation text brings the window to the front.
    void ReceiverNewMessage(const std::string& computer, const std::string& userName, const std::string& text);
    void ActivateFromOtherInstance();
    static bool IsActivationText(const std::string& text);

    // The orderly shutdown; runs once.
    void FormClose();
    // The final save; runs once (also when the session ends first).
    void FinalDeInit();
    // WM_QUERYENDSESSION: save settings, profile and placement now and show no more dialogs.
    // The caller then answers as the default window procedure does.
    void WMQueryEndSession();
    // WM_ENDSESSION. `ending` false: the session end was cancelled (another program refused
    // it); what the query stopped starts again: the instance mutex is taken again, the settings
    // file reopened for the final save at close, dialogs and the update timer allowed again.
    void WMEndSession(bool ending);

private:
    IInstanceMutex& mutex_;
    TMailSender send_;
    bool afterShowDone_ = false;
    bool sessionEndSaved_ = false;  // the session-end query did the final save
};

}  // namespace quillon::startup
