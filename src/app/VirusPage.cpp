// The virus page of the main window: its controls, the check started from the action menu and
// the hand-over of the check's steps from its worker thread to the UI thread.
#include "MainWindow.h"

#include <shellapi.h>

#include "settings/VirusServiceSettings.h"
#include "ui/html/HtmlLayout.h"
#include "ui/html/MiniHtml.h"
#include "win32/ui/Dpi.h"
#include "win32/ui/html/GdiPlusCanvas.h"
#include "win32/ui/Widgets.h"
#include "win32/util/WinString.h"
#include "win32/virus/VirusHttp.h"

namespace quillon::app {

namespace {

constexpr UINT_PTR kVirusMarqueeTimer = 40;
constexpr ui::TColor kVirusInk = 0x15498F;

// The installation file beside the program.
std::string InstallFilePath() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    const auto slash = buffer.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : buffer.substr(0, slash + 1);
    return win32::ToUtf8(folder) + kInstallFileName;
}

// Height in design pixels that `markup` needs wrapped to `width96` design pixels, measured as
// the HTML label lays it out (font of `sizePt` points at `dpi`). The last answer is kept: the
// layout asks for the same texts on every relayout.
int MarkupHeight96(const std::string& markup, int sizePt, bool bold, int width96, UINT dpi) {
    struct Key {
        std::string markup;
        int sizePt, width96;
        bool bold;
        UINT dpi;
        bool operator==(const Key&) const = default;
    };
    static std::vector<std::pair<Key, int>> cache;  // UI thread only
    const Key key{markup, sizePt, width96, bold, dpi};
    for (const auto& [k, h] : cache)
        if (k == key) return h;
    html::TMiniHTML doc(markup);
    html::TLayoutOptions options;
    options.Font.SizePt = sizePt;
    options.Font.Bold = bold;
    options.MaxWidth = std::max(1, win32::Scale(width96, dpi));
    win32::unique_hdc dc(CreateCompatibleDC(nullptr));
    Gdiplus::Graphics g(dc.get());
    win32::TGdiPlusCanvas canvas(g, static_cast<int>(dpi), {});
    const int height = MulDiv(html::LayoutHtml(doc, canvas, options).Height, 96, static_cast<int>(dpi)) + 2;
    if (cache.size() >= 8) cache.erase(cache.begin());
    cache.emplace_back(key, height);
    return height;
}

// The rows of the virus card below its header (design pixels). The file name, the notice and
// the consent caption get at least the height their wrapped text needs; the rows below move
// with them.
struct VirusRows {
    ui::TBounds file, size, notice, check, consent, button, cancel, marquee, link, gauge, gaugeCaption, memo;
};

constexpr int kGaugeColumn = 140;  // room at the right for the verdict gauge

VirusRows LayoutVirusRows(const ui::TMainLayout& layout, const std::string& file, const std::string& notice,
                          const std::string& consent, UINT dpi) {
    const ui::TBounds head = layout.virusHeader;
    const int left = head.Left + 4, top = head.Bottom();
    const int fullW = std::max(0, head.Width - 8);
    VirusRows r;
    // The design places (file 40 high, notice 48, consent 22) are the least each row gets; a text
    // that needs more pushes the rows below it down. File and notice take the card's width, the
    // rows from the consent on leave the right for the verdict gauge.
    r.file = {left, top + 10, fullW, std::max(40, MarkupHeight96(file, 10, true, fullW, dpi))};
    r.size = {left, std::max(top + 52, r.file.Bottom() + 2), 200, 20};
    r.notice = {left, r.size.Bottom() + 4, fullW, std::max(48, MarkupHeight96(notice, 9, false, fullW, dpi))};
    const int consentW = std::max(0, head.Width - 28 - kGaugeColumn);
    r.check = {left, r.notice.Bottom() + 6, 20, 22};
    r.consent = {head.Left + 28, r.check.Top, consentW, std::max(22, MarkupHeight96(consent, 9, false, consentW, dpi))};
    r.button = {left, r.consent.Bottom() + 10, 240, 40};
    r.cancel = {left + 252, r.button.Top, 140, 40};  // beside the send button while a check runs
    r.marquee = {left, r.button.Bottom() + 4, 240, 8};
    r.link = {left, r.marquee.Bottom() + 6, std::max(0, head.Width - 4 - kGaugeColumn), 22};
    r.gauge = {head.Right() - 130, r.check.Top - 2, 120, 120};
    r.gaugeCaption = {r.gauge.Left, r.gauge.Bottom(), r.gauge.Width, 36};
    const int memoTop = std::max(r.link.Bottom(), r.gaugeCaption.Bottom()) + 6;
    r.memo = {head.Left, memoTop, head.Width, std::max(0, layout.StatusBar.Top - 10 - memoTop)};
    return r;
}

void OpenHttpsLink(HWND owner, const std::string& link) {
    // Only web addresses go to the shell: anything else could start a program.
    if (link.rfind("https://", 0) != 0) return;
    ShellExecuteW(owner, L"open", win32::ToWide(link).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

void MainWindow::BuildVirusPage() {
    using namespace win32;
    auto virusCard = [this] { return OnCard(ui::kCardVirus); };
    auto header = [this] { return layout_.virusHeader; };
    host_.Make<FillWidget>(header, virusCard, Fixed(0xD7EBFF));
    host_.Make<TextWidget>(header, virusCard, [] { return std::string("  Virus-Check"); }, FontSpec{16, true},
                           Fixed(kVirusInk), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    host_.Make<GlowButtonWidget>([this] { return layout_.btnCloseVirus; }, virusCard, form_->btnCloseVirus, Glyph::Close,
                                 kPanelButtonColors, [this] { form_->btnCloseVirusClick(); });
    // Steps of the check's worker arrive here; the message wakes the UI thread for them.
    virusQueue_ = std::make_shared<virus::TUiQueue>([hwnd = hwnd_] { PostMessageW(hwnd, WM_VIRUSQUEUE, 0, 0); });

    const TVirusServiceSettings service = ReadVirusServiceSettings(InstallFilePath());
    virus::TVirusCheckServices s;
    s.ApiKey = service.ApiKey;
    s.BaseUrl = service.BaseUrl;
    s.HomeUrl = service.HomeUrl;
    s.PrivacyUrl = service.PrivacyUrl;
    s.HttpFactory = WinHttpVirusFactory();
    s.RunTask = [](std::function<void()> body) { RunOnThreadPool(std::move(body)); };
    s.QueueToUi = [queue = virusQueue_](std::function<void()> step) { queue->Post(std::move(step)); };
    s.MsgError = [this](const std::string& text) { fm_->messages.MsgError(text); };
    s.ShowVirusCard = [this] {
        if (!layout_.cardsVisible) form_->SetWindowWidth(ui::TWidthKind::Expand);
        form_->Cards.SetActiveCardIndex(ui::kCardVirus);
    };
    s.Changed = [this] { VirusPageChanged(); };
    s.DecimalSeparator = locale_.DecimalSeparator();
    virus_ = std::make_unique<virus::TVirusCheck>(std::move(s));
    cbPrivacyCaption_.Text = virus_->cbPrivacyPolicyAccepted.Caption;

    auto page = [this] { return OnCard(ui::kCardVirus); };
    using Row = ui::TBounds VirusRows::*;
    auto rows = [this] {
        return LayoutVirusRows(layout_, virus_->hlblFileToScan.Text, virus_->hlblVirusNotice.Text, cbPrivacyCaption_.Text, dpi_);
    };
    auto at = [rows](Row member) { return [rows, member] { return rows().*member; }; };
    virus::TVirusCheck& v = *virus_;
    AddHtml(v.hlblFileToScan, at(&VirusRows::file), page, 10, true, Fixed(kVirusInk), 0xFFFFFF);
    host_.Make<LabelWidget>(at(&VirusRows::size), page, v.lblFileSize, FontSpec{13}, Fixed(0x404040),
                            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    auto& notice = AddHtml(v.hlblVirusNotice, at(&VirusRows::notice), page, 9, false, Fixed(kVirusInk), 0xFFFFFF);
    notice.onAnchorClick = [this](const std::string& link) { OpenHttpsLink(hwnd_, link); };
    host_.Make<CheckBoxWidget>(at(&VirusRows::check), page, v.cbPrivacyPolicyAccepted, [this] { Refresh(); }).drawCaption = false;
    AddHtml(cbPrivacyCaption_, at(&VirusRows::consent), page, 9, false, Fixed(kVirusInk), 0xFFFFFF).onPlainClick = [this] {
        virus_->cbPrivacyPolicyAccepted.Checked = !virus_->cbPrivacyPolicyAccepted.Checked;
        Refresh();
    };
    host_.Make<PushButtonWidget>(at(&VirusRows::button), page, v.btnSendForAnalyse, [] { return false; }, [this] {
        virus_->btnSendForAnalyseClick();
        Refresh();
        SyncVirusMarquee();
    });
    // Shown beside the send button while a check runs.
    host_.Make<PushButtonWidget>(at(&VirusRows::cancel), page, v.btnCancelVirus, [] { return false; }, [this] {
        virus_->btnCancelVirusClick();
        Refresh();
        SyncVirusMarquee();
    });
    host_.Make<ProgressWidget>(at(&VirusRows::marquee), page, [this] { return virus_->marqueeVirus.Visible; });
    auto& link = AddHtml(v.hlblPermalink, at(&VirusRows::link), page, 10, false, Fixed(kVirusInk), 0xFFFFFF);
    link.onAnchorClick = [this](const std::string& href) { OpenHttpsLink(hwnd_, href); };
    host_.Make<GaugeWidget>(at(&VirusRows::gauge), page, [this]() -> const ui::TGauge* { return &virus_->gaugeVirus; },
                            locale_.DecimalSeparator(), std::function<void()>{});
    AddHtml(v.hlblGaugeCaption, at(&VirusRows::gaugeCaption), page, 9, false, Fixed(kVirusInk), 0xFFFFFF);
    // The result box: read-only lines in the colour of the verdict, scrolled when there are more
    // than fit (a report lists every scanner that warns).
    auto memo = at(&VirusRows::memo);
    host_.Make<FillWidget>(memo, page, Fixed(0xFFFFFF), [] { return std::optional<ui::TColor>(0xB6D0EE); });
    auto& result = AddHtml(
        v.mmoVirusResult.View,
        [memo] {
            const ui::TBounds b = memo();
            return ui::TBounds{b.Left + 6, b.Top + 4, std::max(0, b.Width - 8), std::max(0, b.Height - 8)};
        },
        page, 10, false, [this] { return virus_->mmoVirusResult.FontColor; }, 0xFFFFFF);
    result.label().SetScrollable(true);
}

void MainWindow::VirusCheck(std::uint32_t pid) {
    if (!virus_) return;
    // A row of the table: its executable's full path.
    const int index = fm_->FindProcessIndex(pid);
    if (index >= 0) {
        virus_->ShowVirusPage(fm_->engine.FProcessInfoList[index].processName);
    } else {
        // A link of a process that has left the table since: the monitor's record, its image
        // path (its name when there is none), only when that file exists.
        if (!plm_) return;
        TProcessRecord record;
        plm_->GetRecordByPID(pid, record);
        if (record.PID != pid) return;
        const std::string path = record.ImageName.empty() ? record.Name : record.ImageName;
        const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(win32::ToWide(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
        virus_->ShowVirusPage(path);
    }
    Refresh();
}

void MainWindow::VirusPageChanged() {
    Refresh();
    SyncVirusMarquee();
}

void MainWindow::SyncVirusMarquee() {
    // The marquee's timer runs only while a check is busy: an idle window keeps no timer.
    const bool on = virus_ && virus_->marqueeVirus.Visible && virus_->marqueeVirus.Active;
    if (on == virusMarqueeTimerOn_) return;
    virusMarqueeTimerOn_ = on;
    if (on) SetTimer(hwnd_, kVirusMarqueeTimer, 40, nullptr);
    else KillTimer(hwnd_, kVirusMarqueeTimer);
}

bool MainWindow::OnVirusMessage(UINT msg, WPARAM wp) {
    if (msg == WM_VIRUSQUEUE) {
        if (virusQueue_) virusQueue_->RunPending();
        return true;
    }
    if (msg == WM_TIMER && wp == kVirusMarqueeTimer) {
        if (OnCard(ui::kCardVirus) && virus_)
            InvalidateDesign(LayoutVirusRows(layout_, virus_->hlblFileToScan.Text, virus_->hlblVirusNotice.Text,
                                             cbPrivacyCaption_.Text, dpi_)
                                 .marquee);
        return true;
    }
    return false;
}

void MainWindow::CancelVirusTask() {
    if (!virus_) return;
    // The task stops at its next check point; what it queued so far still runs.
    virus_->CancelTask();
    if (virusQueue_) virusQueue_->RunPending();
}

void MainWindow::CloseVirusQueue() {
    // From here on no step of a still running check reaches the window.
    if (virusQueue_) virusQueue_->Close();
    if (virusMarqueeTimerOn_) KillTimer(hwnd_, kVirusMarqueeTimer);
    virusMarqueeTimerOn_ = false;
}

}  // namespace quillon::app
