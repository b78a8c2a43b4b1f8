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
    std::error_code ec;
    const std::filesystem::path p = PathFromUtf8(path);
    if (!std::filesystem::is_regular_file(p, ec) || ec) return -1;
    const auto size = std::filesystem::file_size(p, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

bool FileExists(const std::string& path) { return !path.empty() && FileSizeOf(path) >= 0; }

std::string NoticeHtml(const std::string& homeUrl, const std::string& privacyUrl) {
    return "<font color=\"#FF0000\"><b>Übertragen Sie keine Dateien mit sensiblem Inhalt!</b></font><br>"
           "Die Datei wird zur Untersuchung an <a href=\"" + HtmlEscape(homeUrl) +
           "\">VirusTotal</a> übertragen und dort gespeichert. Es gilt die <a href=\"" + HtmlEscape(privacyUrl) +
           "\">Datenschutzerklärung</a> von VirusTotal.";
}

}  // namespace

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
}

std::string FileSizeText(std::int64_t bytes, char decimalSeparator) {
    return FormatText("[%4.2f MB]", {static_cast<double>(bytes) / kBytesPerMB}, decimalSeparator);
}

std::string PermalinkHtml(const std::string& permalink) {
    if (permalink.rfind("https://", 0) != 0) return {};
    // Quotes and angle brackets would leave the attribute; they have no place in such a link.
    if (permalink.find_first_of("\"<>") != std::string::npos) return {};
    return FormatText(kVirusPermalink, {std::string_view(HtmlEscape(permalink))});
}

std::string PadRight(const std::string& text, std::size_t width) {
    std::size_t chars = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    return chars >= width ? text : text + std::string(width - chars, ' ');
}

TVirusCheck::TVirusCheck(TVirusCheckServices services) : s_(std::move(services)) {
    gaugeVirus.Name = "gaugeVirus";
    gaugeVirus.Min = 0;
    gaugeVirus.Max = 100;
    gaugeVirus.Visible = false;
    hlblGaugeCaption.Visible = false;
    marqueeVirus.Visible = false;
    mmoVirusResult.FontColor = ui::clGreen;
    hlblVirusNotice.Text = NoticeHtml(s_.HomeUrl, s_.PrivacyUrl);
}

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
    const std::string path(TrimWhite(FFileToScan));
    if (!FileExists(path)) return;
    if (!s_.RunTask || !s_.QueueToUi) return;

    btnSendForAnalyse.Enabled = false;
    marqueeVirus.Visible = true;
    marqueeVirus.Active = true;
    mmoVirusResult.Clear();

    auto task = std::make_shared<TVirusScanTask>();
    task->path = path;
    task_ = task;
    s_.RunTask([task, services = s_, page = this] { RunScan(task, services, page); });
}

void TVirusCheck::RunScan(const std::shared_ptr<TVirusScanTask>& task, TVirusCheckServices services,
                          TVirusCheck* page) {
    // Steps keep the task's shared state alive until they have run; they reach the page only
    // on the UI thread, through the host's queue, which drops them once the page is gone.
    auto queue = [&services, task, page](auto step) {
        services.QueueToUi([task, page, step] {
            step(*page, *task);
            if (page->s_.Changed) page->s_.Changed();
        });
    };
    auto endBusy = [&queue] {
        queue([](TVirusCheck& p, TVirusScanTask& t) {
            t.finished = true;
            p.btnSendForAnalyse.Enabled = true;
            p.marqueeVirus.Active = false;
            p.marqueeVirus.Visible = false;
        });
    };
    try {
        TVirusTotalAPI api(services.ApiKey, services.BaseUrl, services.HttpFactory);
        const std::string name(ExtractFileName(task->path));
        queue([name](TVirusCheck& p, TVirusScanTask&) {
            p.mmoVirusResult.Add(FormatText(kVirusUploadLine, {std::string_view(name)}));
        });
        task->vtFileSend = api.ScanFile(task->path);
        if (task->cancelled) return;
        queue([link = PermalinkHtml(task->vtFileSend.permalink)](TVirusCheck& p, TVirusScanTask&) {
            p.hlblPermalink.Text = link;
        });
        if (task->cancelled) return;
        if (!task->vtFileSend.sha256.empty()) {
            task->vtFileReport = api.reportFile(task->vtFileSend.sha256);
            if (task->cancelled) return;
            if (task->vtFileReport.response_code == 1) {
                queue([report = task->vtFileReport](TVirusCheck& p, TVirusScanTask& t) {
                    p.ShowVirusReport(t.path, report);
                });
            }
        }
    } catch (...) {
        // No connection, an answer that is no JSON, a file that cannot be read: the check ends
        // without a message; what was already queued stays on the page.
    }
    if (task->cancelled) return;
    endBusy();
}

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
    double position = report.total > 0 ? static_cast<double>(report.positives) / report.total * 100.0 : 0.0;
    gaugeVirus.Value = std::clamp(position, gaugeVirus.Min, gaugeVirus.Max);
    for (const TvtAntiVirusItemFile& item : report.scans) {
        if (!item.detected) continue;
        mmoVirusResult.Add("Virus-Meldung " + PadRight(item.name, 20) + ":" + item.result + "\r\n");
    }
}

void TVirusCheck::CancelTask() {
    if (task_) task_->cancelled = true;
}

}  // namespace quillon::virus
