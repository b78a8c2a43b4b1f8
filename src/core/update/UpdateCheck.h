#pragma once
// The update check of the main window: the silent check shortly after start (when the user
// asked for it), the notice in the info bar with its link, the question before the update and
// the update wizard behind the settings page's button. The network work runs elsewhere
// (IUpdateService); every handler here runs on the UI thread and never waits for it.

#include <functional>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/Timer.h"
#include "ui/dialog/MessageDialogs.h"
#include "update/UpdateService.h"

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
    // The installer runs: the program ends so that it can be replaced.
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

private:
    // The wizard's steps: check, offer, download, confirm the restart, install.
    void WizardExecute(std::function<void()> finished);
    void WizardOffer(const TUpdateCheckResult& r, std::function<void()> finished);
    void WizardDownloaded(const TDownloadResult& d, std::function<void()> finished);
    int WizardMessage(const std::string& text, ui::tIconName icon, ui::tButtons buttons);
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
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The wizard's texts.
namespace wizard {
inline constexpr const char* kCaption = "Velmora Update";
inline constexpr const char* kNewVersionFound = "Es wurde eine neue Version gefunden";
inline constexpr const char* kNewVersion = "Neue Version";
inline constexpr const char* kCurrentVersion = "Ihre Version";
inline constexpr const char* kNoNewVersionAvail = "Keine neue Version verfügbar.";
inline constexpr const char* kNoUpdateOnServer = "Kein Update vorhanden auf Server ...";
inline constexpr const char* kCannotConnect = "Die Verbindung zum Server konnte nicht hergestellt werden";
inline constexpr const char* kFailedDownload = "Fehler beim Versuch Update zu laden";
inline constexpr const char* kUpdateComplete = "Der Download des Updates ist komplett ...";
inline constexpr const char* kRestartInfo = "Bestätigen Sie den Neustart,\r\num das Update zu starten.";
}  // namespace wizard

}  // namespace quillon::update
