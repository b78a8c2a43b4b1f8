#include "update/UpdateCheck.h"

#include <exception>
#include <utility>

namespace quillon::update {

namespace {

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

TUpdateCheck::~TUpdateCheck() {
    // A wizard still running ends quietly: the host is going away with this object.
    if (wizard_) {
        wizard_->Finished = nullptr;
        wizard_->Changed = nullptr;
    }
}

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
                // The wizard goes on from this check: no second question, no second check.
                TUpdateWizard& w = NewWizard([this] { FApplicationIsBusy = false; });
                wizardStarted = true;
                w.ContinueFromCheck(r);
                if (hooks_.ShowWizard) hooks_.ShowWizard(w);
            }
        } catch (const std::exception&) {
            wizardStarted = wizardRunning_;
        }
        // No new version, an unreadable file or "No": nothing is shown and nothing changes.
        if (!wizardStarted) FApplicationIsBusy = false;
    }));
}

void TUpdateCheck::StartUpdateWizard() {
    if (wizardRunning_) return;
    TUpdateWizard& w = NewWizard([] {});
    w.ShowWelcome();
    if (hooks_.ShowWizard) hooks_.ShowWizard(w);
}

TUpdateWizard& TUpdateCheck::NewWizard(std::function<void()> finished) {
    // The last wizard ended long ago (its window let go of it at WizardClosed).
    wizard_ = std::make_unique<TUpdateWizard>(service_, current_);
    wizardRunning_ = true;
    wizard_->Log = [this](const std::string& line) { Log(line); };
    wizard_->Finished = [this, finished = std::move(finished)](TWizardEnd how) {
        wizardRunning_ = false;
        finished();
        if (hooks_.WizardClosed) hooks_.WizardClosed();
        if (how == TWizardEnd::Restart && hooks_.CloseForUpdate) hooks_.CloseForUpdate();
    };
    return *wizard_;
}

}  // namespace quillon::update
