#pragma once
// The update check of the main window: the silent check shortly after start (when the user
// asked for it), the notice in the info bar with its link, the question before the update and
// the update wizard (TUpdateWizard, shown by the host) behind the link and the settings page's
// button. RunUpdateCheck checks once, asks once, and starts the wizard at its Found page from
// that check; StartUpdateWizard starts it at the welcome page. The network work runs elsewhere
// (IUpdateService); every handler here runs on the UI thread and never waits for it.

#include <functional>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/Timer.h"
#include "ui/dialog/MessageDialogs.h"
#include "update/UpdateService.h"
#include "update/UpdateWizard.h"

namespace quillon::update {

inline constexpr const char* kUpdateAgent = "Quillon";
inline constexpr const char* kUpdateSignature = "Quillon";
inline constexpr const char* kUpdateLogFileName = "QUPDATE.LOG";
inline constexpr const char* kUpdateControlFilePath = "/quillon1/quillon.inf";
inline constexpr const char* kNewVersionNotice =
    "<BLINK><B>WICHTIG:</B>  </BLINK><A href=\"update\"><B>Es ist eine neuere Version verfügbar</B></A>";
inline constexpr const char* kNewVersionQuestion =
    "Es ist eine neue Version verfügbar!\r\nMöchten Sie die neue Version jetzt laden?";
inline constexpr const char* kNewVersionQuestionCaption = "Neue Version gefunden";
inline constexpr int kSilentCheckAfterTicks = 10;

// What the host provides. Any may stay empty.
struct TUpdateHooks {
    // The system's question box (kNewVersionQuestion, kNewVersionQuestionCaption, yes/no): true on yes.
    std::function<bool()> AskNewVersion;
    // lblNewVersion or pnlInfo changed visibility.
    std::function<void()> NoticeChanged;
    // A wizard starts: the host creates its window over the model (listening to its Changed)
    // and shows it. The model lives on until WizardClosed.
    std::function<void(TUpdateWizard&)> ShowWizard;
    // The wizard ended: the host lets go of the model and closes its window. The model stays
    // alive until the next wizard starts or this object goes.
    std::function<void()> WizardClosed;
    // The installer runs: the program ends so that it can be replaced (after WizardClosed).
    std::function<void()> CloseForUpdate;
    // One line for the update log.
    std::function<void(const std::string&)> Log;
};

class TUpdateCheck {
public:
    // `current`: the running program's version. References are not owned and outlive this object.
    TUpdateCheck(IUpdateService& service, TMessageDialogs& messages, const TVersion& current, TUpdateHooks hooks);
    ~TUpdateCheck();
    TUpdateCheck(const TUpdateCheck&) = delete;
    TUpdateCheck& operator=(const TUpdateCheck&) = delete;

    ui::TTimer tmrNewVersion{"tmrNewVersion", 1000, false};
    // Hidden at start; it gets its (blinking) text when it is revealed, so that nothing blinks
    // while it is hidden.
    ui::TLabel lblNewVersion{"lblNewVersion", "", 0, "", false};
    bool pnlInfoVisible = false;  // the info bar that holds the notice

    int FSecondsSinceCall = 0;
    bool FTimerBusy = false;          // re-entry guard of tmrNewVersionTimer
    bool FApplicationIsBusy = false;  // an interactive check (question, wizard) runs

    void tmrNewVersionTimer();
    // `done(true)` when a connection is reported and the server offers a newer version.
    void IsNewVersionOnline(std::function<void(bool)> done);
    void lblNewVersionAnchorClick(const std::string& anchor);
    void RunUpdateCheck();
    void btnVLRD_UpdateClick() { StartUpdateWizard(); }
    void StartUpdateWizard();
    bool WizardRunning() const { return wizardRunning_; }

    // The running (or last) wizard; null before the first.
    TUpdateWizard* Wizard() const { return wizard_.get(); }

private:
    // Creates the wizard, hands it to the host; `finished` runs when it ends.
    TUpdateWizard& NewWizard(std::function<void()> finished);
    void Log(const std::string& line) const;
    // Callbacks of the service hold this weakly: a result that arrives after this object is
    // gone is dropped.
    template <typename F>
    auto Guarded(F f);

    IUpdateService& service_;     // not owned
    TMessageDialogs& messages_;   // not owned
    TVersion current_;
    TUpdateHooks hooks_;
    bool wizardRunning_ = false;
    std::unique_ptr<TUpdateWizard> wizard_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quillon::update
