/*
 * Runs the update dialogue as a state machine: window events and service callbacks move page_
 * along, and View derives texts, buttons and percentages from the current state each time it is
 * asked. ShowWelcome or ContinueFromCheck has to come first. Page changes go through Go or Fail,
 * which notify the window once the state is complete. The check and the download answer later
 * through callbacks that first test whether the wizard still exists and still waits for them. End
 * sets ended_ for good, and the events return at once from then on.
 */
#include "update/UpdateWizard.h"

#include <algorithm>
#include <utility>

namespace quillon::update {

std::vector<TUpdateFile> UpdateFiles(const TUpdateInfo& info, const std::vector<bool>& ticked) {
    std::vector<TUpdateFile> files;
    TUpdateFile installer;
    // The display name is what follows the last slash, so "files/setup.exe" shows as "setup.exe";
    // an address without a slash is shown whole.
    const std::size_t slash = info.FileUrl.find_last_of('/');
    installer.Name = slash == std::string::npos ? info.FileUrl : info.FileUrl.substr(slash + 1);
    installer.Url = info.FileUrl;
    installer.Sha256 = info.Sha256;
    installer.Size = info.Size;
    installer.Installer = true;
    files.push_back(std::move(installer));
    for (std::size_t i = 0; i < info.Components.size(); ++i) {
        const TUpdateComponent& c = info.Components[i];
        // A required component passes whatever its tick says. The index test comes before the read
        // because ticked may be shorter than the component list.
        if (!c.Required && !(i < ticked.size() && ticked[i])) continue;
        files.push_back(TUpdateFile{c.Name, c.FileUrl, c.Sha256, c.Size, false});
    }
    return files;
}

const char* WizardButtonText(TWizardButton button) {
    switch (button) {
        case wbStart: return wizard::kStartButton;
        case wbNext: return wizard::kNextButton;
        case wbCancel: return wizard::kCancelButton;
        case wbClose: return wizard::kExitButton;
        case wbRestart: return wizard::kRestartButton;
        case wbNone: break;
    }
    return "";
}

TUpdateWizard::TUpdateWizard(IUpdateService& service, const TVersion& current) : service_(service), current_(current) {}

// The ended_ test keeps a started installer from being discarded here after Restart; after Cancel
// the files have already been given up. Destroying alive_ afterwards makes the weak pointers in
// outstanding callbacks expire.
TUpdateWizard::~TUpdateWizard() {
    // A download under way, or verified files nobody will run: stopped and deleted.
    if (!ended_ && (downloading_ || page_ == TWizardPage::Complete)) service_.CancelDownload();
}

void TUpdateWizard::Write(const std::string& line) const {
    if (Log) Log(line);
}

void TUpdateWizard::Notify() {
    if (Changed) Changed();
}

void TUpdateWizard::Go(TWizardPage page) {
    // Both values are set before Notify, because the window may call View from inside Changed and
    // must not see a new page with an old failure.
    page_ = page;
    failure_ = TWizardFailure::None;
    Notify();
}

void TUpdateWizard::Fail(TWizardFailure failure) {
    page_ = TWizardPage::Failed;
    failure_ = failure;
    Notify();
}

void TUpdateWizard::End(TWizardEnd how) {
    if (ended_) return;
    // Set before the callbacks run, so an event fired from inside Changed or Finished finds the
    // wizard ended and cannot end it a second time.
    ended_ = true;
    Notify();
    if (Finished) Finished(how);
}

void TUpdateWizard::ShowWelcome() {
    if (started_) return;
    started_ = true;
    Go(TWizardPage::Welcome);
}

std::function<void(const TUpdateCheckResult&)> TUpdateWizard::GuardedCheck() {
    // The lambda holds a bare this, so weak.expired() must be tested before any member is read.
    // The page test drops an answer that arrives when the wizard no longer waits for one.
    return [this, weak = std::weak_ptr<int>(alive_)](const TUpdateCheckResult& r) {
        if (weak.expired() || ended_ || page_ != TWizardPage::Checking) return;
        Write("wizard check: " + r.Detail);
        Found(r);
    };
}

void TUpdateWizard::ContinueFromCheck(const TUpdateCheckResult& result) {
    if (started_) return;
    started_ = true;
    Found(result);
}

// Common path for the wizard's own check and for a result handed in by the caller. Every outcome
// except NewVersion leaves through Fail, so info_ is filled only when there is an update to offer.
void TUpdateWizard::Found(const TUpdateCheckResult& r) {
    switch (r.Outcome) {
        case TUpdateOutcome::NewVersion:
            break;
        case TUpdateOutcome::NoNewVersion: return Fail(TWizardFailure::NoNewVersion);
        case TUpdateOutcome::Broken: return Fail(TWizardFailure::NoUpdateOnServer);
        case TUpdateOutcome::CannotConnect: return Fail(TWizardFailure::CannotConnect);
        case TUpdateOutcome::NotConfigured: return Fail(TWizardFailure::NotConfigured);
    }
    // Our own version unreadable: whatever the server has is not offered.
    if (current_ == TVersion{}) return Fail(TWizardFailure::NoNewVersion);
    info_ = r.Info;
    haveInfo_ = true;
    ticked_.assign(info_.Components.size(), true);  // offered ticked; the user may untick optional ones
    Go(TWizardPage::Found);
}

void TUpdateWizard::Start() {
    // page_ is Welcome from construction on, so started_ is what tells a shown welcome page from a
    // wizard that has not been opened yet.
    if (ended_ || page_ != TWizardPage::Welcome || !started_) return;
    // The page changes before the check is asked for, since the callback accepts a result only on
    // the Checking page.
    Go(TWizardPage::Checking);
    service_.Check(GuardedCheck());
}

void TUpdateWizard::Next() {
    if (ended_) return;
    TWizardPage next;
    switch (page_) {
        case TWizardPage::Found:
            next = TWizardPage::WhatsNew;
            break;
        case TWizardPage::WhatsNew:
            next = TWizardPage::License;
            break;
        case TWizardPage::License:
            // Repeats the condition behind NextEnabled, so an Enter key or a direct call cannot
            // get past an unaccepted license.
            if (!licenseAccepted_) return;
            next = TWizardPage::Components;
            break;
        case TWizardPage::Components:
            next = TWizardPage::Downloading;
            break;
        default:
            return;
    }
    // Pages without content are passed over.
    if (next == TWizardPage::WhatsNew && info_.WhatsNew.empty()) next = TWizardPage::License;
    // The three tests must stay in page order, as each may hand its result to the next. With no
    // news text, no license and no components, Next on the Found page falls through all of them
    // and starts the download.
    if (next == TWizardPage::License && info_.License.empty()) next = TWizardPage::Components;
    if (next == TWizardPage::Components && info_.Components.empty()) next = TWizardPage::Downloading;
    if (next == TWizardPage::Downloading) return StartDownload();
    Go(next);
}

void TUpdateWizard::StartDownload() {
    // The list is fixed here and kept, because the File index in later progress reports refers to
    // it and View takes names and sizes from it.
    files_ = UpdateFiles(info_, ticked_);
    progress_ = TDownloadProgress{};
    // Marks a download whose answers are wanted. Cancel and the final result clear it, and both
    // callbacks ignore anything that comes while it is false.
    downloading_ = true;
    Go(TWizardPage::Downloading);
    const std::weak_ptr<int> weak = alive_;
    service_.Download(
        files_,
        [this, weak](const TDownloadProgress& p) {
            if (weak.expired() || ended_ || !downloading_) return;
            progress_ = p;
            Notify();
        },
        [this, weak](const TDownloadResult& d) {
            if (weak.expired() || ended_ || !downloading_) return;
            downloading_ = false;
            Write("download: " + d.Detail);
            // Only a 404 gets its own text; failed checks and other errors share FailedDownload.
            if (!d.Ok) return Fail(d.NotFound ? TWizardFailure::NoFilesFound : TWizardFailure::FailedDownload);
            installer_ = d.FilePath;
            progress_.File = files_.empty() ? 0 : files_.size() - 1;
            Go(TWizardPage::Complete);
        });
}

void TUpdateWizard::Cancel() {
    // Asks View which buttons show, so its button table also decides where cancelling works. The
    // Failed page offers only wbClose, and Cancel does nothing there.
    if (ended_ || !(View().Buttons & wbCancel)) return;
    if (downloading_ || page_ == TWizardPage::Complete) {
        // Cleared before the service is told, so the Cancelled result it delivers later is dropped
        // instead of opening the Failed page.
        downloading_ = false;
        service_.CancelDownload();
        Write("wizard cancelled, download discarded");
    }
    End(TWizardEnd::Closed);
}

void TUpdateWizard::Close() {
    if (ended_ || page_ != TWizardPage::Failed) return;
    End(TWizardEnd::Closed);
}

void TUpdateWizard::Restart() {
    if (ended_ || page_ != TWizardPage::Complete) return;
    if (!service_.RunInstaller(installer_)) {
        Write("installer did not start");
        // The verified files are still held after a failed start. They are released here because
        // the Failed page offers no way back to them.
        service_.CancelDownload();
        return Fail(TWizardFailure::FailedDownload);
    }
    Write("installer started");
    End(TWizardEnd::Restart);
}

void TUpdateWizard::Press(TWizardButton button) {
    switch (button) {
        case wbStart: return Start();
        case wbNext: return Next();
        case wbCancel: return Cancel();
        case wbClose: return Close();
        case wbRestart: return Restart();
        case wbNone: return;
    }
}

void TUpdateWizard::SetLicenseAccepted(bool accepted) {
    if (ended_ || page_ != TWizardPage::License || licenseAccepted_ == accepted) return;
    licenseAccepted_ = accepted;
    Notify();
}

void TUpdateWizard::SetComponent(std::size_t index, bool ticked) {
    if (ended_ || page_ != TWizardPage::Components || index >= ticked_.size()) return;
    // Forced before the comparison below, so trying to untick a required component changes nothing
    // and causes no redraw.
    if (info_.Components[index].Required) ticked = true;
    if (ticked_[index] == ticked) return;
    ticked_[index] = ticked;
    Notify();
}

namespace {

int Percent(std::uint64_t part, std::uint64_t whole) {
    // A size of 0 means not announced: it yields 0 percent and avoids a division by zero.
    // Otherwise the result rounds down, 1 of 3 giving 33, and stops at 100 if more arrives than
    // was announced.
    if (whole == 0) return 0;
    return static_cast<int>(std::min<std::uint64_t>(100, part * 100 / whole));
}

}  // namespace

TWizardView TUpdateWizard::View() const {
    TWizardView v;
    v.Page = page_;
    v.Failure = failure_;
    v.CurrentVersion = VersionText(current_);
    // Stays empty until a check has delivered a new version.
    if (haveInfo_) v.NewVersion = VersionText(info_.Version);
    v.LicenseAccepted = licenseAccepted_;
    const auto buttons = [&v](unsigned shown, TWizardButton def, TWizardButton esc) {
        v.Buttons = shown;
        v.Default = def;
        v.Escape = esc;
    };
    switch (page_) {
        case TWizardPage::Welcome:
            v.Title = wizard::kCaption;
            v.Lines = {wizard::kWelcome};
            buttons(wbStart | wbCancel, wbStart, wbCancel);
            break;
        case TWizardPage::Checking:
            v.Title = wizard::kCaption;
            v.Lines = {wizard::kChecking};
            buttons(wbCancel, wbCancel, wbCancel);
            break;
        case TWizardPage::Found:
            v.Title = wizard::kNewVersionFound;
            // The date follows in brackets with the time after it. A time without a date is left
            // out.
            v.Lines = {std::string(wizard::kCurrentVersion) + ": " + v.CurrentVersion,
                       std::string(wizard::kNewVersion) + ": " + v.NewVersion +
                           (info_.Date.empty() ? "" : " (" + info_.Date + (info_.Time.empty() ? "" : " " + info_.Time) + ")")};
            buttons(wbNext | wbCancel, wbNext, wbCancel);
            break;
        case TWizardPage::WhatsNew:
            v.Title = wizard::kWhatsNew;
            v.WhatsNewText = info_.WhatsNew;
            buttons(wbNext | wbCancel, wbNext, wbCancel);
            break;
        case TWizardPage::License:
            v.Title = wizard::kLicense;
            v.LicenseText = info_.License;
            v.Lines = {wizard::kAcceptLicense, wizard::kNotAcceptLicense};
            v.NextEnabled = licenseAccepted_;
            buttons(wbNext | wbCancel, wbNext, wbCancel);
            break;
        case TWizardPage::Components:
            v.Title = wizard::kComponentsAvail;
            for (std::size_t i = 0; i < info_.Components.size(); ++i) {
                const TUpdateComponent& c = info_.Components[i];
                v.Components.push_back(TWizardComponent{c.Name, c.Size, c.Required, ticked_[i]});
            }
            buttons(wbNext | wbCancel, wbNext, wbCancel);
            break;
        case TWizardPage::Downloading:
        case TWizardPage::Complete: {
            const bool complete = page_ == TWizardPage::Complete;
            std::uint64_t all = 0;
            // One unannounced size makes the sum of bytes useless as a whole, so it switches the
            // total to counting files.
            bool sizesKnown = true;
            for (const TUpdateFile& f : files_) {
                all += f.Size;
                sizesKnown = sizesKnown && f.Size != 0;
            }
            if (complete) {
                v.FilePercent = v.TotalPercent = 100;
            } else if (progress_.File < files_.size()) {
                const TUpdateFile& f = files_[progress_.File];
                v.FileName = f.Name;
                v.FilePercent = Percent(progress_.FileBytes, f.Size);
                // With sizes 300 and 100 and 50 bytes of the second file received, the total is
                // 350 of 400, so 87. If a size is missing each file weighs the same: the second of
                // three files at 50 percent gives (100 + 50) / 3 = 50.
                v.TotalPercent = sizesKnown ? Percent(progress_.DoneBytes + progress_.FileBytes, all)
                                            : static_cast<int>((progress_.File * 100 + v.FilePercent) / files_.size());
            }
            if (complete) {
                v.Title = wizard::kUpdateComplete;
                v.Lines = {wizard::kRestartInfo};
                buttons(wbRestart | wbCancel, wbRestart, wbCancel);
            } else {
                v.Title = wizard::kDownloadingFiles;
                v.Lines = {wizard::kCurrentProgress, wizard::kTotalProgress};
                buttons(wbCancel, wbCancel, wbCancel);
            }
            break;
        }
        case TWizardPage::Failed:
            switch (failure_) {
                case TWizardFailure::NoNewVersion: v.Title = wizard::kNoNewVersionAvail; break;
                case TWizardFailure::NoUpdateOnServer: v.Title = wizard::kNoUpdateOnServer; break;
                case TWizardFailure::CannotConnect: v.Title = wizard::kCannotConnect; break;
                case TWizardFailure::NotConfigured:
                    v.Title = wizard::kNotConfigured;
                    v.Lines = {wizard::kNotConfiguredWhere};
                    break;
                case TWizardFailure::NoFilesFound: v.Title = wizard::kNoFilesFound; break;
                case TWizardFailure::FailedDownload:
                // None shares this text so that the page has a title in every case.
                case TWizardFailure::None: v.Title = wizard::kFailedDownload; break;
            }
            buttons(wbClose, wbClose, wbClose);
            break;
    }
    return v;
}

}  // namespace quillon::update
