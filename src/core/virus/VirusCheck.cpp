/*
 * Drives the page that uploads a file to a scan service and shows the report. A click checks
 * consent, key and file, switches the page to busy and hands RunScan to a worker, which changes
 * the page only through steps queued to the UI thread. Each scan has a shared task with its path,
 * its results and two flags: `cancelled` stops the worker between requests, and `abandoned` makes
 * queued steps skip the page. ShowVirusPage has to name the file before a click can start a scan.
 */
#include "virus/VirusCheck.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "util/FileIO.h"
#include "util/Format.h"
#include "util/Text.h"
#include "virus/VirusTotalAPI.h"

namespace quillon::virus {
namespace {

constexpr double kBytesPerMB = 1048576.0;

// Size of the file at `path` in bytes, -1 when there is no file there.
std::int64_t FileSizeOf(const std::string& path) {
    // The error_code overloads report failures as -1 instead of throwing. A directory gives -1
    // too.
    std::error_code ec;
    const std::filesystem::path p = PathFromUtf8(path);
    if (!std::filesystem::is_regular_file(p, ec) || ec) return -1;
    const auto size = std::filesystem::file_size(p, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

// An empty file has size 0 and counts as existing.
bool FileExists(const std::string& path) { return !path.empty() && FileSizeOf(path) >= 0; }

std::string NoticeHtml(const std::string& homeUrl, const std::string& privacyUrl) {
    return "<font color=\"#FF0000\"><b>Übertragen Sie keine Dateien mit sensiblem Inhalt!</b></font><br>"
           "Die Datei wird zur Untersuchung an <a href=\"" + HtmlEscape(homeUrl) +
           "\">VirusTotal</a> übertragen und dort gespeichert. Es gilt die <a href=\"" + HtmlEscape(privacyUrl) +
           "\">Datenschutzerklärung</a> von VirusTotal.";
}

}  // namespace

// Splits at line feeds and drops a carriage return before them, so each entry of `Lines` is one
// shown line. Text that ends in a line break adds an empty line after it, and empty text adds one
// empty line.
void TMemo::Add(const std::string& text) {
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    UpdateView();
}

void TMemo::Clear() {
    Lines.clear();
    UpdateView();
}

// Rebuilds the whole mark-up from `Lines`, so a change to `Lines` shows only after this call.
void TMemo::UpdateView() {
    std::string html = "<font face=\"Consolas\">";
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (i) html += "<br>";
        // A blank after a blank would be swallowed: the padded scanner names need every one.
        const std::string escaped = HtmlEscape(Lines[i]);
        // Compares with the escaped text, not with the output: of three blanks the first stays and
        // both others become "&nbsp;".
        for (std::size_t k = 0; k < escaped.size(); ++k)
            html += escaped[k] == ' ' && k > 0 && escaped[k - 1] == ' ' ? std::string("&nbsp;") : std::string(1, escaped[k]);
    }
    View.Text = html + "</font>";
}

std::string FileSizeText(std::int64_t bytes, char decimalSeparator) {
    return FormatText("[%4.2f MB]", {static_cast<double>(bytes) / kBytesPerMB}, decimalSeparator);
}

std::string PermalinkHtml(const std::string& permalink) {
    // rfind with position 0 tests only the start of the text. Any other scheme, or upper-case
    // letters in it, gives no link.
    if (permalink.rfind("https://", 0) != 0) return {};
    // Quotes and angle brackets would leave the attribute; they have no place in such a link.
    if (permalink.find_first_of("\"<>") != std::string::npos) return {};
    // The view points into the temporary that HtmlEscape returns. It lives until the end of this
    // statement, and FormatText returns a string of its own.
    return FormatText(kVirusPermalink, {std::string_view(HtmlEscape(permalink))});
}

std::string PadRight(const std::string& text, std::size_t width) {
    // Counts code points by leaving out UTF-8 continuation bytes: "Prüfer" has 7 bytes but 6
    // characters, so a width of 8 adds two blanks. Longer text is returned uncut.
    std::size_t chars = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    return chars >= width ? text : text + std::string(width - chars, ' ');
}

std::string FailureLine(const VirusServiceError& error) {
    std::string why;
    switch (error.Kind()) {
        case TVirusFailure::NoConnection:
            why = "keine Verbindung zum Analysedienst. Bitte prüfen Sie die Internetverbindung.";
            break;
        case TVirusFailure::Timeout:
            why = "Der Analysedienst hat nicht rechtzeitig geantwortet (Zeitüberschreitung).";
            break;
        case TVirusFailure::SecureChannel:
            why = "keine sichere Verbindung zum Analysedienst möglich.";
            break;
        case TVirusFailure::Rejected:
            why = "Der Analysedienst hat die Anfrage abgelehnt (HTTP " + std::to_string(error.HttpStatus()) + ").";
            // These two status codes get an extra sentence; any other one shows only its number.
            // 204 is a success code in HTTP, but here it stands for too many requests.
            if (error.HttpStatus() == 403) why += " Der Zugangsschlüssel wurde nicht angenommen.";
            if (error.HttpStatus() == 204) why += " Zu viele Anfragen – bitte später noch einmal versuchen.";
            break;
        case TVirusFailure::BadAnswer:
            why = "Die Antwort des Analysedienstes ist nicht lesbar.";
            break;
        case TVirusFailure::AnswerTooLarge:
            why = "Die Antwort des Analysedienstes ist zu groß.";
            break;
        case TVirusFailure::FileUnreadable:
            why = "Die Datei kann nicht gelesen werden.";
            break;
        case TVirusFailure::FileTooLarge:
            why = "Die Datei ist größer als 32 MB; mehr nimmt der Analysedienst nicht an.";
            break;
        case TVirusFailure::AddressRefused:
            why = "Die Adresse des Analysedienstes in Quillon.install.ini ist nicht erlaubt (nur https://).";
            break;
        case TVirusFailure::Cancelled:
            // Returns without the failure prefix, since breaking off is the user's choice and no
            // error.
            return kVirusCancelled;
        case TVirusFailure::Other:
            why = "unerwarteter Fehler bei der Übertragung.";
            break;
    }
    return kVirusFailedPrefix + why;
}

// Tests only the form, 64 hexadecimal digits. Blanks around the key fail, so the caller trims
// first. Whether the service accepts the key shows only in its answer.
bool IsWellFormedApiKey(std::string_view key) {
    if (key.size() != 64) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

TVirusCheck::TVirusCheck(TVirusCheckServices services) : s_(std::move(services)) {
    btnCancelVirus.Visible = false;
    gaugeVirus.Name = "gaugeVirus";
    gaugeVirus.Min = 0;
    gaugeVirus.Max = 100;
    gaugeVirus.Visible = false;
    hlblGaugeCaption.Visible = false;
    marqueeVirus.Visible = false;
    mmoVirusResult.FontColor = ui::clGreen;
    // Reads the URLs from `s_`, because `services` has already been moved from.
    hlblVirusNotice.Text = NoticeHtml(s_.HomeUrl, s_.PrivacyUrl);
}

// Puts the page back to its state before a scan: old result, link and gauge go, and the new file
// is remembered for the next click. The card is shown last, when all controls already hold their
// new content.
void TVirusCheck::ShowVirusPage(const std::string& fileName) {
    gaugeVirus.Visible = false;
    hlblGaugeCaption.Visible = false;
    mmoVirusResult.FontColor = ui::clGreen;
    hlblPermalink.Text.clear();
    mmoVirusResult.Clear();
    for (int i = 0; i < 4; ++i) mmoVirusResult.Add("");
    mmoVirusResult.Add(FormatText(kVirusIdleText, {std::string_view(fileName)}));
    gaugeVirus.Value = 0;
    gaugeVirus.Text.clear();
    cbPrivacyPolicyAccepted.Checked = false;  // consent is asked for every check
    lblFileSize.Text = FileSizeText(FileSizeOf(fileName), s_.DecimalSeparator);
    FFileToScan = fileName;
    hlblFileToScan.Text = HtmlEscape(fileName);
    if (s_.ShowVirusCard) s_.ShowVirusCard();
}

void TVirusCheck::btnSendForAnalyseClick() {
    if (!cbPrivacyPolicyAccepted.Checked) {
        if (s_.MsgError) s_.MsgError(kVirusConsentMissing);
        return;
    }
    // The button is disabled while a check runs; a click that still arrives starts nothing.
    if (Busy()) return;
    // Without a key the service refuses every request: send nothing, and say where it goes.
    const std::string_view key = TrimWhite(s_.ApiKey);
    if (!IsWellFormedApiKey(key)) {
        mmoVirusResult.Clear();
        mmoVirusResult.FontColor = ui::clRed;
        // The key was trimmed before, so one made of blanks alone counts as missing, not as
        // malformed.
        mmoVirusResult.Add(key.empty() ? kVirusNoKey : kVirusBadKey);
        mmoVirusResult.Add(kVirusKeyHint);
        return;
    }
    const std::string path(TrimWhite(FFileToScan));
    if (!FileExists(path)) return;
    // Both hooks are needed, one to start the worker and one to bring its steps back. Testing them
    // before the page turns busy matters, because without a worker no step would end that state.
    if (!s_.RunTask || !s_.QueueToUi) return;

    // The busy state is set before the task is handed over, since the worker may queue its first
    // step at once.
    btnSendForAnalyse.Enabled = false;
    btnCancelVirus.Visible = true;
    marqueeVirus.Visible = true;
    marqueeVirus.Active = true;
    mmoVirusResult.FontColor = ui::clGreen;
    mmoVirusResult.Clear();

    // The page, the worker and the queued steps share ownership, so a later scan can replace
    // `task_` while an older worker still uses its own task.
    auto task = std::make_shared<TVirusScanTask>();
    task->path = path;
    task_ = task;
    // The services are copied here on the UI thread, so the worker does not read the page's `s_`.
    // The page pointer is only passed on and is used inside queued steps.
    s_.RunTask([task, services = s_, page = this] { RunScan(task, services, page); });
}

// Runs on the worker: uploads the file, then asks for the report by the hash from the upload's
// answer. The cancel flag is tested after each request, so a cancelled scan queues nothing
// further, not even the end of the busy state.
void TVirusCheck::RunScan(const std::shared_ptr<TVirusScanTask>& task, TVirusCheckServices services,
                          TVirusCheck* page) {
    // Steps keep the task's shared state alive until they have run; they reach the page only
    // on the UI thread, through the host's queue, which drops them once the page is gone.
    auto queue = [&services, task, page](auto step) {
        // The inner function captures by value because it may run after RunScan has returned.
        // `services` is captured by reference only in the outer one, which is called while RunScan
        // is still active.
        services.QueueToUi([task, page, step] {
            if (task->abandoned) return;  // broken off by the user: the page has moved on
            step(*page, *task);
            if (page->s_.Changed) page->s_.Changed();
        });
    };
    auto endBusy = [&queue] {
        queue([](TVirusCheck& p, TVirusScanTask& t) {
            t.finished = true;
            p.EndBusy();
        });
    };
    try {
        // The address of the flag stays valid during the scan, because the caller's function
        // object holds the task.
        TVirusTotalAPI api(std::string(TrimWhite(services.ApiKey)), services.BaseUrl, services.HttpFactory,
                           &task->cancelled);
        const std::string name(ExtractFileName(task->path));
        queue([name](TVirusCheck& p, TVirusScanTask&) {
            p.mmoVirusResult.Add(FormatText(kVirusUploadLine, {std::string_view(name)}));
        });
        task->vtFileSend = api.ScanFile(task->path);
        if (task->cancelled) return;
        // The link is built on the worker and carried in the step. A permalink that PermalinkHtml
        // refuses leaves the link text empty.
        queue([link = PermalinkHtml(task->vtFileSend.permalink)](TVirusCheck& p, TVirusScanTask&) {
            p.hlblPermalink.Text = link;
        });
        if (task->cancelled) return;
        // Without a hash, or with a response code other than 1, no report is shown: the upload
        // line and the link stay, and the busy state ends as usual.
        if (!task->vtFileSend.sha256.empty()) {
            task->vtFileReport = api.reportFile(task->vtFileSend.sha256);
            if (task->cancelled) return;
            if (task->vtFileReport.response_code == 1) {
                // The step carries its own copy of the report, so the UI thread does not read a
                // result field that belongs to the worker.
                queue([report = task->vtFileReport](TVirusCheck& p, TVirusScanTask& t) {
                    p.ShowVirusReport(t.path, report);
                });
            }
        }
    } catch (const VirusServiceError& e) {
        // No connection, no answer in time, an answer that is no JSON, a file that cannot be
        // read: the page says so in one line; what was already queued stays on the page.
        if (task->cancelled) return;
        // The line is made while the exception still exists; the step may run long after the
        // handler has ended.
        queue([line = FailureLine(e)](TVirusCheck& p, TVirusScanTask&) {
            p.mmoVirusResult.FontColor = ui::clRed;
            p.mmoVirusResult.Add(line);
        });
    } catch (...) {
        // Other exceptions, such as a failed allocation, are caught too: none leaves the worker,
        // and the page still comes out of its busy state.
        if (task->cancelled) return;
        queue([](TVirusCheck& p, TVirusScanTask&) {
            p.mmoVirusResult.FontColor = ui::clRed;
            p.mmoVirusResult.Add(FailureLine(VirusServiceError("", TVirusFailure::Other)));
        });
    }
    if (task->cancelled) return;
    // Reached after success and after a reported failure alike, and queued behind the steps that
    // show the outcome.
    endBusy();
}

void TVirusCheck::EndBusy() {
    btnSendForAnalyse.Enabled = true;
    btnCancelVirus.Visible = false;
    marqueeVirus.Active = false;
    marqueeVirus.Visible = false;
}

void TVirusCheck::btnCancelVirusClick() {
    if (!Busy()) return;
    if (task_) {
        // Set on the UI thread, where the steps test it too, so no step of this task that starts
        // later changes the page. `cancelled` is the flag the worker looks at.
        task_->abandoned = true;
        task_->cancelled = true;
    }
    // Called directly, because a cancelled worker no longer queues its own end of the busy state.
    EndBusy();
    mmoVirusResult.FontColor = ui::clRed;
    mmoVirusResult.Add(kVirusCancelled);
}

// Replaces the memo's content, including the upload line, with the report. The link has its own
// control and stays.
void TVirusCheck::ShowVirusReport(const std::string& fileName, const TvtFileReport& report) {
    mmoVirusResult.FontColor = report.positives <= 0 ? ui::clGreen : ui::clRed;
    mmoVirusResult.Clear();
    mmoVirusResult.Add("Untersuchte Datei: " + fileName);
    mmoVirusResult.Add("Datum der Untersuchung: " + report.scan_date);
    mmoVirusResult.Add(kVirusRuler);
    mmoVirusResult.Add(report.verbose_msg);
    mmoVirusResult.Add(FormatText(kVirusSummary, {static_cast<long long>(report.total),
                                                  static_cast<long long>(report.positives)}));
    gaugeVirus.Visible = true;
    hlblGaugeCaption.Visible = true;
    gaugeVirus.Text = "von " + std::to_string(report.total);
    // 3 hits among 60 scanners give 5.0. Without any scanner the value is 0, which avoids a
    // division by zero.
    double position = report.total > 0 ? static_cast<double>(report.positives) / report.total * 100.0 : 0.0;
    // Keeps the gauge in range even if an answer names more hits than scanners: 70 of 60 would
    // give about 117 and is shown as 100.
    gaugeVirus.Value = std::clamp(position, gaugeVirus.Min, gaugeVirus.Max);
    for (const TvtAntiVirusItemFile& item : report.scans) {
        if (!item.detected) continue;
        // Padding to 20 characters lines up the colons; a longer name pushes its colon to the
        // right. The line break at the end makes Add() put an empty line after each hit.
        mmoVirusResult.Add("Virus-Meldung " + PadRight(item.name, 20) + ":" + item.result + "\r\n");
    }
}

// Unlike the cancel button, this leaves `abandoned` and the controls alone, so steps already
// queued may still run. Without a task it does nothing.
void TVirusCheck::CancelTask() {
    if (task_) task_->cancelled = true;
}

}  // namespace quillon::virus
