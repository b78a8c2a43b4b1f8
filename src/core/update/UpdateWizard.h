#pragma once
// The update wizard "Velmora Update" as a model without a window: its pages, their texts, the
// buttons each page shows and what the buttons do. A window shows View() and calls the events;
// it listens to `Changed` and redraws. Network work goes through IUpdateService; every call here
// runs on the UI thread and never waits.
//
// Pages and their order:
//   Welcome      (only when started by StartUpdateWizard)        Start      | Abbrechen
//   Checking     the control file is read                        Abbrechen
//   Found        "Ihre Version" / "Neue Version"                 Weiter     | Abbrechen
//   WhatsNew     only when the control file has a WhatsNew text  Weiter     | Abbrechen
//   License      only when it has a License text; Weiter is      Weiter     | Abbrechen
//                enabled only while "Ich akzeptiere" is chosen
//   Components   only when it lists components                   Weiter     | Abbrechen
//   Downloading  two progress values in percent                  Abbrechen
//   Complete     restart text                                    Neu starten | Abbrechen
//   Failed       one of the failure texts (Failure())            Schließen
// The first button of each row is the default (Enter); the last is the one Esc presses.
// "Abbrechen" and "Schließen" end the wizard (a running download is stopped and its files
// deleted); "Neu starten" starts the installer and ends the wizard with Restart, after which the
// host closes the program. Once ended, every event does nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "update/UpdateService.h"

namespace quillon::update {

// The wizard's texts.
namespace wizard {
inline constexpr const char* kCaption = "Velmora Update";
inline constexpr const char* kWelcome = "Klicken Sie auf Starten, um mit der Updateprüfung zu beginnen...";
inline constexpr const char* kChecking = "Die Updateprüfung läuft ...";
inline constexpr const char* kStartButton = "Start";
inline constexpr const char* kNextButton = "Weiter";
inline constexpr const char* kExitButton = "Schließen";
inline constexpr const char* kRestartButton = "Neu starten";
inline constexpr const char* kCancelButton = "Abbrechen";
inline constexpr const char* kNewVersionFound = "Es wurde eine neue Version gefunden";
inline constexpr const char* kNewVersion = "Neue Version";
inline constexpr const char* kCurrentVersion = "Ihre Version";
inline constexpr const char* kNoNewVersionAvail = "Keine neue Version verfügbar.";
inline constexpr const char* kNewVersionAvail = "Es ist eine neue Version verfügbar";
inline constexpr const char* kNoFilesFound = "Auf dem Server wurden keine Dateien gefunden.";
inline constexpr const char* kNoUpdateOnServer = "Kein Update vorhanden auf Server ...";
inline constexpr const char* kCannotConnect = "Die Verbindung zum Server konnte nicht hergestellt werden";
inline constexpr const char* kFailedDownload = "Fehler beim Versuch Update zu laden";
inline constexpr const char* kNotConfigured = "Es ist kein Update-Server eingerichtet.";
inline constexpr const char* kNotConfiguredWhere =
    "Die Adresse wird in der Installationsdatei Quillon.install.ini festgelegt (Abschnitt [Update], "
    "Schlüssel ControlFileUrl).";
inline constexpr const char* kWhatsNew = "Was ist neu?";
inline constexpr const char* kLicense = "Lizenzvereinbarung";
inline constexpr const char* kAcceptLicense = "Ich akzeptiere die Vereinbarung";
inline constexpr const char* kNotAcceptLicense = "Ich lehne die Vereinbarung ab";
inline constexpr const char* kComponentsAvail = "Verfügbare Anwendungskomponenten";
inline constexpr const char* kDownloadingFiles = "Lade Dateien";
inline constexpr const char* kCurrentProgress = "Dateidownload:";
inline constexpr const char* kTotalProgress = "Gesamter Updateverlauf:";
inline constexpr const char* kUpdateComplete = "Der Download des Updates ist komplett ...";
inline constexpr const char* kRestartInfo = "Bestätigen Sie den Neustart,\r\num das Update zu starten.";
inline constexpr const char* kWhatsNewPopup = "In Notepad ansehen";
inline constexpr const char* kLicensePopup = "In Notepad ansehen";
}  // namespace wizard

enum class TWizardPage { Welcome, Checking, Found, WhatsNew, License, Components, Downloading, Complete, Failed };

// Why the wizard shows its Failed page (None on every other page).
enum class TWizardFailure {
    None,
    NoNewVersion,      // "Keine neue Version verfügbar."
    NoUpdateOnServer,  // the control file is unreadable: "Kein Update vorhanden auf Server ..."
    CannotConnect,     // "Die Verbindung zum Server konnte nicht hergestellt werden"
    NotConfigured,     // no update address: kNotConfigured + kNotConfiguredWhere
    NoFilesFound,      // a file of the update is not on the server (404): "Auf dem Server wurden keine Dateien gefunden."
    FailedDownload,    // a download or its checks failed, or the installer did not start
};

// Buttons, as bits of TWizardView::Buttons.
enum TWizardButton : unsigned {
    wbNone = 0,
    wbStart = 1,    // "Start"
    wbNext = 2,     // "Weiter"
    wbCancel = 4,   // "Abbrechen"
    wbClose = 8,    // "Schließen"
    wbRestart = 16, // "Neu starten"
};
const char* WizardButtonText(TWizardButton button);

struct TWizardComponent {
    std::string Name;
    std::uint64_t Size = 0;  // 0: not announced
    bool Required = false;   // cannot be unticked
    bool Ticked = false;
};

// Everything a window shows for the current page.
struct TWizardView {
    TWizardPage Page = TWizardPage::Welcome;
    TWizardFailure Failure = TWizardFailure::None;
    std::string Title;               // the page's heading (bold)
    std::vector<std::string> Lines;  // body lines below it, in order (may hold "\r\n")
    // Found page (also filled on later pages once known): "x.y.z.w", labelled with
    // wizard::kCurrentVersion and wizard::kNewVersion.
    std::string CurrentVersion, NewVersion;
    std::string WhatsNewText;  // WhatsNew page: the text, line breaks "\n"
    std::string LicenseText;   // License page
    bool LicenseAccepted = false;  // License page: which of the two choices is selected
    std::vector<TWizardComponent> Components;  // Components page
    // Downloading page: 0..100, the current file and the whole update.
    int FilePercent = 0, TotalPercent = 0;
    std::string FileName;  // the file being downloaded
    unsigned Buttons = wbNone;        // which buttons show (TWizardButton bits), left to right:
                                      // Start, Weiter, Neu starten, Abbrechen, Schließen
    TWizardButton Default = wbNone;   // Enter
    TWizardButton Escape = wbNone;    // Esc
    bool NextEnabled = true;          // "Weiter" (License page: only after accepting)
};

enum class TWizardEnd {
    Closed,   // the user cancelled or closed, or it failed
    Restart,  // the installer runs; the program must close
};

class TUpdateWizard {
public:
    // `current`: the running program's version (0.0.0.0 when unreadable). `service` outlives this.
    TUpdateWizard(IUpdateService& service, const TVersion& current);
    // Stops a running download (its files are deleted).
    ~TUpdateWizard();
    TUpdateWizard(const TUpdateWizard&) = delete;
    TUpdateWizard& operator=(const TUpdateWizard&) = delete;

    // Start points (call one, once): the welcome page, or the page that follows a check the
    // caller already made (Found, or Failed for any other outcome) without checking again.
    void ShowWelcome();
    void ContinueFromCheck(const TUpdateCheckResult& result);

    TWizardPage Page() const { return page_; }
    TWizardFailure Failure() const { return failure_; }
    bool Ended() const { return ended_; }
    TWizardView View() const;

    // Events of the window. Each does nothing where the page does not show that button (or
    // where "Weiter" is disabled).
    void Start();    // Welcome: check
    void Next();     // Found/WhatsNew/License/Components: the next page; the last starts the download
    void Cancel();   // "Abbrechen": ends (stops a running download, discards downloaded files)
    void Close();    // "Schließen" on the Failed page: ends
    void Restart();  // Complete: runs the installer; ends with Restart, or the Failed page
    void Press(TWizardButton button);  // the event of one button (Enter/Esc: Press(View().Default/Escape))
    void SetLicenseAccepted(bool accepted);
    void SetComponent(std::size_t index, bool ticked);  // a required component stays ticked

    // Called after every change of the page or its values (not from inside the constructor).
    std::function<void()> Changed;
    // Called once when the wizard ends. The object may be destroyed only after this returned.
    std::function<void(TWizardEnd)> Finished;
    // One line for the update log.
    std::function<void(const std::string&)> Log;

private:
    void Go(TWizardPage page);
    void Fail(TWizardFailure failure);
    void Found(const TUpdateCheckResult& result);
    void StartDownload();
    void End(TWizardEnd how);
    void Notify();
    void Write(const std::string& line) const;
    std::function<void(const TUpdateCheckResult&)> GuardedCheck();

    IUpdateService& service_;
    TVersion current_;
    TWizardPage page_ = TWizardPage::Welcome;
    TWizardFailure failure_ = TWizardFailure::None;
    bool ended_ = false, started_ = false, downloading_ = false, licenseAccepted_ = false;
    TUpdateInfo info_;
    bool haveInfo_ = false;
    std::vector<bool> ticked_;
    std::vector<TUpdateFile> files_;
    TDownloadProgress progress_;
    std::string installer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quillon::update
