#pragma once
// The virus page of the main window and its check: the page shows a process's executable; once
// the user has accepted the service's privacy policy the file is uploaded and its report asked
// for, in one background task. The task touches no control: every change of the page is handed
// to the UI thread's queue, and steps run there in the order queued. UI thread only, except
// the task body.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Controls.h"
#include "ui/Gauge.h"
#include "virus/VirusHttpClient.h"
#include "virus/VirusServiceError.h"
#include "virus/VirusTotalRecords.h"

namespace quillon::virus {

inline constexpr const char* kVirusConsentMissing = "Sie müssen die Datenschutzerklärung von VirusTotal akzeptieren";
inline constexpr const char* kVirusIdleText = "Übertragen Sie die Datei %s, um hier die Analyse-Ergebnisse zu sehen!";
inline constexpr const char* kVirusUploadLine = "Übertrage die Datei \"%s\" an VirusTotal zur Analyse";
inline constexpr const char* kVirusPermalink = "<a href=\"%s\">Analyse-Ergebnis im Internet ansehen ...</a>";
inline constexpr const char* kVirusGaugeCaption = "<P align=\"center\">Virenscannern<br>warnen</P>";
inline constexpr const char* kVirusSummary = "Untersucht von %d Virenscannern - %d melden einen potenziellen Virus";
inline constexpr const char* kVirusRuler = "=============================";
// Lines of the result box when a check cannot run or fails (red text).
inline constexpr const char* kVirusNoKey =
    "Es ist kein Zugangsschlüssel (API-Key) für den Analysedienst VirusTotal eingetragen – die Datei wurde "
    "nicht übertragen.";
inline constexpr const char* kVirusBadKey =
    "Der eingetragene Zugangsschlüssel für den Analysedienst VirusTotal ist ungültig (erwartet werden 64 "
    "Hexadezimalzeichen) – die Datei wurde nicht übertragen.";
inline constexpr const char* kVirusKeyHint =
    "Tragen Sie den Schlüssel in die Installationsdatei Quillon.install.ini neben Quillon.exe ein: Abschnitt "
    "[VirusTotal], Schlüssel ApiKey.";
inline constexpr const char* kVirusCancelled = "Die Prüfung wurde abgebrochen.";
inline constexpr const char* kVirusFailedPrefix = "Die Prüfung ist fehlgeschlagen: ";
inline constexpr const char* kDefaultVirusHomeUrl = "https://www.virustotal.com/";
inline constexpr const char* kDefaultVirusPrivacyUrl = "https://docs.virustotal.com/docs/privacy-policy";

// A read-only multi-line text box.
struct TMemo {
    std::string Name;
    std::vector<std::string> Lines;
    ui::TColor FontColor = ui::clBlack;
    // The lines as label mark-up in a fixed-width font (escaped; runs of blanks kept), for a
    // host that shows the box as an HTML label. Kept in step by Add and Clear.
    ui::TLabel View{"mmoVirusResultView"};
    // Adds `text` as lines: every line break in it starts a new line, so text ending in a line
    // break leaves an empty line after it.
    void Add(const std::string& text);
    void Clear();

private:
    void UpdateView();
};

// The animated busy indicator.
struct TMarquee {
    std::string Name;
    bool Visible = false;
    bool Active = false;  // animating
};

// What a check needs from its surroundings. Each is set by the host (or a test).
struct TVirusCheckServices {
    std::string ApiKey;   // secret: handed to the client only
    std::string BaseUrl;  // the service's scheme and host
    std::string HomeUrl = kDefaultVirusHomeUrl;
    std::string PrivacyUrl = kDefaultVirusPrivacyUrl;
    TVirusHttpFactory HttpFactory;
    // Runs the task body on a background thread (the default thread pool).
    std::function<void(std::function<void()>)> RunTask;
    // Hands a step to the UI thread without waiting; any thread. Steps run in the order queued
    // and never after the page is gone.
    std::function<void(std::function<void()>)> QueueToUi;
    // The error dialog ("Quillon - Fehler").
    std::function<void(const std::string&)> MsgError;
    // Shows pnlVirus and makes cardVirus the active card.
    std::function<void()> ShowVirusCard;
    // Called on the UI thread after every queued step changed the page.
    std::function<void()> Changed;
    char DecimalSeparator = ',';
};

// The state one check shares between its task and its queued steps; lives until the last of
// them is done.
struct TVirusScanTask {
    std::string path;
    // Set at shutdown and when the user breaks the check off: the task stops at its next check
    // point and a running transfer ends between two pieces.
    std::atomic<bool> cancelled{false};
    // The user broke the check off (UI thread only): its steps still queued are dropped, so
    // nothing of it reaches the page any more, nor a check started after it.
    bool abandoned = false;
    std::atomic<bool> finished{false};
    TvtFileSend vtFileSend;
    TvtFileReport vtFileReport;
};

class TVirusCheck {
public:
    explicit TVirusCheck(TVirusCheckServices services);
    TVirusCheck(const TVirusCheck&) = delete;
    TVirusCheck& operator=(const TVirusCheck&) = delete;

    // ---- controls of the virus page ----
    ui::TLabel hlblFileToScan{"hlblFileToScan"};
    ui::TLabel lblFileSize{"lblFileSize"};
    ui::TLabel hlblVirusNotice{"hlblVirusNotice"};
    ui::TCheckBox cbPrivacyPolicyAccepted{"cbPrivacyPolicyAccepted",
                                          "<b>Datenschutzerklärung</b> von VirusTotal akzeptieren"};
    ui::TButton btnSendForAnalyse{"btnSendForAnalyse", "Zur Analyse übertragen ..."};
    // Beside the send button while a check runs: breaks it off.
    ui::TButton btnCancelVirus{"btnCancelVirus", "Abbrechen"};
    TMarquee marqueeVirus{"marqueeVirus"};
    TMemo mmoVirusResult{"mmoVirusResult"};
    ui::TLabel hlblPermalink{"hlblPermalink"};
    ui::TGauge gaugeVirus;
    ui::TLabel hlblGaugeCaption{"hlblGaugeCaption", kVirusGaugeCaption};

    // ---- operations ----
    void ShowVirusPage(const std::string& fileName);
    void btnSendForAnalyseClick();
    // Breaks the running check off: the page is idle again at once and says so; the worker
    // stops at its next check point and nothing of it reaches the page any more.
    void btnCancelVirusClick();
    void ShowVirusReport(const std::string& fileName, const TvtFileReport& report);
    // Shutdown: the running task stops at its next check point (its queued steps still run
    // until the host closes its queue).
    void CancelTask();

    // The file on the page, exactly as given (the label shows it escaped).
    const std::string& FileToScan() const { return FFileToScan; }
    const std::shared_ptr<TVirusScanTask>& FVirusScanTask() const { return task_; }
    bool Busy() const { return !btnSendForAnalyse.Enabled; }

    // The body of a check (worker thread). Public for tests that run it on their own thread.
    static void RunScan(const std::shared_ptr<TVirusScanTask>& task, TVirusCheckServices services,
                        TVirusCheck* page);

private:
    void EndBusy();  // send button enabled, cancel button and marquee hidden
    TVirusCheckServices s_;
    std::string FFileToScan;
    std::shared_ptr<TVirusScanTask> task_;
};

// "[%4.2f MB]" of a size in bytes (-1 for a missing file).
std::string FileSizeText(std::int64_t bytes, char decimalSeparator);
// The permalink label's mark-up; empty unless the link is an https address (the label opens
// it in the web browser, so nothing else from an answer may end up there).
std::string PermalinkHtml(const std::string& permalink);
// The result box's line for a failed check ("Die Prüfung ist fehlgeschlagen: ...").
std::string FailureLine(const VirusServiceError& error);
// A key of the service: 64 hexadecimal characters.
bool IsWellFormedApiKey(std::string_view key);
// Left-aligned in a field of `width` characters (UTF-8 aware), never cut.
std::string PadRight(const std::string& text, std::size_t width);

}  // namespace quillon::virus
