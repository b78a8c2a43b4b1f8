#include "update/UpdateCheck.h"

#include <exception>
#include <utility>

namespace quillon::update {

namespace {

// The dialog shows mark-up: line breaks of the texts become <br>.
std::string Html(std::string text) {
    for (std::size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos;) text.replace(p, 2, "<br>");
    return text;
}

// Clears a flag on every way out of a scope.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

}  // namespace

TUpdateCheck::TUpdateCheck(IUpdateService& service, TMessageDialogs& messages, const TVersion& current,
                           TUpdateHooks hooks)
    : service_(service), messages_(messages), current_(current), hooks_(std::move(hooks)) {
    tmrNewVersion.OnTimer = [this] { tmrNewVersionTimer(); };
}

TUpdateCheck::~TUpdateCheck() = default;

template <typename F>
auto TUpdateCheck::Guarded(F f) {
    return [weak = std::weak_ptr<int>(alive_), f = std::move(f)](const auto& result) {
        if (weak.expired()) return;
        f(result);
    };
}

void TUpdateCheck::Log(const std::string& line) const {
    if (hooks_.Log) hooks_.Log(line);
}

void TUpdateCheck::tmrNewVersionTimer() {
    if (FTimerBusy) return;
    const FlagGuard busy(FTimerBusy);
    if (FSecondsSinceCall == kSilentCheckAfterTicks) {
        tmrNewVersion.SetEnabled(false);
        FSecondsSinceCall = 0;
        IsNewVersionOnline([this](bool newer) {
            if (!newer) return;
            lblNewVersion.Text = kNewVersionNotice;
            lblNewVersion.Visible = true;
            pnlInfoVisible = true;
            if (hooks_.NoticeChanged) hooks_.NoticeChanged();
        });
    } else if (!FApplicationIsBusy) {
        ++FSecondsSinceCall;
    }
}

void TUpdateCheck::IsNewVersionOnline(std::function<void(bool)> done) {
    // No connection reported: the server is not asked.
    if (!service_.Connected()) {
        Log("check: no connection");
        done(false);
        return;
    }
    service_.Check(Guarded([this, done = std::move(done)](const TUpdateCheckResult& r) {
        Log("check: " + r.Detail);
        done(r.Outcome == TUpdateOutcome::NewVersion);
    }));
}

void TUpdateCheck::lblNewVersionAnchorClick(const std::string& anchor) {
    if (anchor == "update") RunUpdateCheck();
}

void TUpdateCheck::RunUpdateCheck() {
    if (FApplicationIsBusy) return;
    FApplicationIsBusy = true;
    service_.Check(Guarded([this](const TUpdateCheckResult& r) {
        Log("check: " + r.Detail);
        bool wizardStarted = false;
        try {
            if (r.Outcome == TUpdateOutcome::NewVersion && hooks_.AskNewVersion && hooks_.AskNewVersion() &&
                !wizardRunning_) {
                wizardStarted = true;
                WizardExecute([this] { FApplicationIsBusy = false; });
            }
        } catch (const std::exception&) {
            wizardStarted = false;
        }
        // No new version, an unreadable file or "No": nothing is shown and nothing changes.
        if (!wizardStarted) FApplicationIsBusy = false;
    }));
}

void TUpdateCheck::StartUpdateWizard() {
    if (wizardRunning_) return;
    WizardExecute([] {});
}

// ---- the wizard ----

int TUpdateCheck::WizardMessage(const std::string& text, ui::tIconName icon, ui::tButtons buttons) {
    return messages_.ShowMessageDlg(wizard::kCaption, Html(text), icon, buttons);
}

void TUpdateCheck::WizardExecute(std::function<void()> finished) {
    wizardRunning_ = true;
    auto end = [this, finished = std::move(finished)] {
        wizardRunning_ = false;
        finished();
    };
    service_.Check(Guarded([this, end](const TUpdateCheckResult& r) {
        Log("wizard check: " + r.Detail);
        WizardOffer(r, end);
    }));
}

void TUpdateCheck::WizardOffer(const TUpdateCheckResult& r, std::function<void()> finished) {
    switch (r.Outcome) {
        case TUpdateOutcome::CannotConnect:
            WizardMessage(wizard::kCannotConnect, ui::inError, ui::kButtonsOK);
            return finished();
        case TUpdateOutcome::Broken:
            WizardMessage(wizard::kNoUpdateOnServer, ui::inInfo, ui::kButtonsOK);
            return finished();
        case TUpdateOutcome::NoNewVersion:
            WizardMessage(wizard::kNoNewVersionAvail, ui::inInfo, ui::kButtonsOK);
            return finished();
        case TUpdateOutcome::NewVersion:
            break;
    }
    const std::string offer = std::string("<b>") + wizard::kNewVersionFound + "</b><br><br>" + wizard::kCurrentVersion +
                              ": " + VersionText(current_) + "<br>" + wizard::kNewVersion + ": " +
                              VersionText(r.Info.Version) + (r.Info.Date.empty() ? "" : " (" + r.Info.Date + ")");
    if (WizardMessage(offer, ui::inQuestion, ui::kButtonsYesNo) != ui::mrYes) return finished();
    service_.Download(r.Info, Guarded([this, finished](const TDownloadResult& d) {
        Log("download: " + d.Detail);
        WizardDownloaded(d, finished);
    }));
}

void TUpdateCheck::WizardDownloaded(const TDownloadResult& d, std::function<void()> finished) {
    if (!d.Ok) {
        WizardMessage(wizard::kFailedDownload, ui::inError, ui::kButtonsOK);
        return finished();
    }
    const std::string confirm = std::string(wizard::kUpdateComplete) + "\r\n\r\n" + wizard::kRestartInfo;
    if (WizardMessage(confirm, ui::inQuestion, ui::kButtonsYesNo) != ui::mrYes) return finished();
    if (!service_.RunInstaller(d.FilePath)) {
        Log("installer did not start");
        WizardMessage(wizard::kFailedDownload, ui::inError, ui::kButtonsOK);
        return finished();
    }
    Log("installer started");
    finished();
    if (hooks_.CloseForUpdate) hooks_.CloseForUpdate();
}

}  // namespace quillon::update
