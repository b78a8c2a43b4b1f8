// The virus page of the main window: its controls, the check started from the action menu and
// the hand-over of the check's steps from its worker thread to the UI thread.
#include "MainWindow.h"

#include <shellapi.h>

#include "settings/VirusServiceSettings.h"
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

// The busy marquee under the send button (design pixels).
ui::TBounds MarqueeBounds(const ui::TMainLayout& layout) {
    return {layout.virusHeader.Left + 4, layout.virusHeader.Bottom() + 206, 240, 8};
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
    // Rows below the header, relative to the card's left edge and the header's bottom.
    auto row = [this](int dx, int dy, int w, int h) {
        return [this, dx, dy, w, h] {
            const ui::TBounds head = layout_.virusHeader;
            return ui::TBounds{head.Left + dx, head.Bottom() + dy, w > 0 ? w : head.Width - dx + w, h};
        };
    };
    // The gauge and its caption sit at the right of the button rows.
    auto gaugeBox = [this] {
        const ui::TBounds head = layout_.virusHeader;
        return ui::TBounds{head.Right() - 130, head.Bottom() + 128, 120, 120};
    };
    virus::TVirusCheck& v = *virus_;
    // The rows above the gauge's box take the whole width: a long path and the notice fit.
    AddHtml(v.hlblFileToScan, row(4, 10, -8, 40), page, 10, true, Fixed(kVirusInk), 0xFFFFFF);
    host_.Make<LabelWidget>(row(4, 52, 200, 20), page, v.lblFileSize, FontSpec{13}, Fixed(0x404040),
                            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    auto& notice = AddHtml(v.hlblVirusNotice, row(4, 76, -8, 48), page, 9, false, Fixed(kVirusInk), 0xFFFFFF);
    notice.onAnchorClick = [this](const std::string& link) { OpenHttpsLink(hwnd_, link); };
    host_.Make<CheckBoxWidget>(row(4, 130, 20, 22), page, v.cbPrivacyPolicyAccepted, [this] { Refresh(); }).drawCaption = false;
    AddHtml(cbPrivacyCaption_, row(28, 130, -140, 22), page, 9, false, Fixed(kVirusInk), 0xFFFFFF).onPlainClick = [this] {
        virus_->cbPrivacyPolicyAccepted.Checked = !virus_->cbPrivacyPolicyAccepted.Checked;
        Refresh();
    };
    host_.Make<PushButtonWidget>(row(4, 162, 240, 40), page, v.btnSendForAnalyse, [] { return false; }, [this] {
        virus_->btnSendForAnalyseClick();
        Refresh();
        SyncVirusMarquee();
    });
    // Shown beside the send button while a check runs.
    host_.Make<PushButtonWidget>(row(256, 162, 140, 40), page, v.btnCancelVirus, [] { return false; }, [this] {
        virus_->btnCancelVirusClick();
        Refresh();
        SyncVirusMarquee();
    });
    host_.Make<ProgressWidget>([this] { return MarqueeBounds(layout_); }, page, [this] { return virus_->marqueeVirus.Visible; });
    auto& link = AddHtml(v.hlblPermalink, row(4, 220, -140, 22), page, 10, false, Fixed(kVirusInk), 0xFFFFFF);
    link.onAnchorClick = [this](const std::string& href) { OpenHttpsLink(hwnd_, href); };
    host_.Make<GaugeWidget>(gaugeBox, page, [this]() -> const ui::TGauge* { return &virus_->gaugeVirus; },
                            locale_.DecimalSeparator(), std::function<void()>{});
    AddHtml(v.hlblGaugeCaption, [gaugeBox] { const ui::TBounds g = gaugeBox(); return ui::TBounds{g.Left, g.Bottom(), g.Width, 36}; },
            page, 9, false, Fixed(kVirusInk), 0xFFFFFF);
    // The result box: read-only lines in the colour of the verdict, scrolled when there are more
    // than fit (a report lists every scanner that warns).
    auto memo = [this] {
        const ui::TBounds head = layout_.virusHeader;
        const int top = head.Bottom() + 290;
        return ui::TBounds{head.Left, top, head.Width, std::max(0, layout_.StatusBar.Top - 10 - top)};
    };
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
        if (OnCard(ui::kCardVirus)) InvalidateDesign(MarqueeBounds(layout_));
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
