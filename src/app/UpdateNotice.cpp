// The update check in the host: the update service on its worker threads, the check with its
// timer and question, the notice with its link at the right end of the status bar.
#include "MainWindow.h"

#include "HostCommon.h"
#include "win32/platform/VersionInfo.h"
#include "win32/ui/Widgets.h"
#include "win32/util/WinString.h"

namespace quillon::app {

namespace {
constexpr ui::TColor kNoticeColor = 0xFFF4CE;  // light yellow info strip
}  // namespace

void MainWindow::CreateUpdateCheck() {
    const std::optional<update::TVersion> own = update::ParseVersion(win32::OwnVersionInfo().FileVersion);
    const update::TVersion current = own.value_or(update::TVersion{});
    updateService_ = std::make_unique<win32::Win32UpdateService>(hwnd_, WM_UPDATERESULT, win32::InstalledUpdateUrl(), current);
    update::TUpdateHooks hooks;
    hooks.AskNewVersion = [this] {
        return MessageBoxW(hwnd_, win32::ToWide(update::kNewVersionQuestion).c_str(),
                           win32::ToWide(update::kNewVersionQuestionCaption).c_str(),
                           MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL | MB_SETFOREGROUND) == IDYES;
    };
    hooks.NoticeChanged = [this] { Refresh(); };
    hooks.ShowWizard = [this](update::TUpdateWizard& wizard) { ShowUpdateWizard(wizard); };
    hooks.WizardClosed = [this] { CloseUpdateWizard(); };
    hooks.CloseForUpdate = [this] { PostMessageW(hwnd_, WM_CLOSE, 0, 0); };
    hooks.Log = [this](const std::string& line) {
        if (paths_.FolderReady) win32::AppendUpdateLog(paths_.FUserDataPath + update::kUpdateLogFileName, line);
    };
    updateCheck_ = std::make_unique<update::TUpdateCheck>(*updateService_, fm_->messages, current, std::move(hooks));
}

// The update notice at the right end of the status bar, once a newer version was found.
void MainWindow::BuildUpdateNotice() {
    const auto bounds = [this] {
        const ui::TBounds s = layout_.StatusBar;
        return ui::TBounds{s.Left + std::max(0, s.Width - 330), s.Top + 1, std::min(s.Width, 322), s.Height - 2};
    };
    const auto visible = [this] { return layout_.cardsVisible && updateCheck_->pnlInfoVisible; };
    const auto click = [this](const std::string& anchor) {
        updateCheck_->lblNewVersionAnchorClick(anchor);
        Refresh();
    };
    AddHtml(updateCheck_->lblNewVersion, bounds, visible, 9, false, win32::Fixed(kInk), 0xEAF1FA, true).onAnchorClick = click;
    // The collapsed window has no status bar: the notice takes the caption row instead.
    // A light info strip there: the link's colour is readable on it, not on the title's blue.
    AddHtml(updateCheck_->lblNewVersion, [this] { return CollapsedNoticeBounds(); }, [this] { return CollapsedNoticeShown(); },
            8, false, win32::Fixed(kInk), kNoticeColor, true)
        .onAnchorClick = click;
}

bool MainWindow::CollapsedNoticeShown() const {
    return !layout_.cardsVisible && updateCheck_ && updateCheck_->pnlInfoVisible;
}

ui::TBounds MainWindow::CollapsedNoticeBounds() const {
    const ui::TBounds caption = layout_.caption, status = layout_.lblQuillonStatus;
    return {caption.Left, caption.Top + 4, status.Right() - caption.Left, caption.Height - 8};
}

bool MainWindow::OnUpdateMessage(UINT msg) {
    if (msg != WM_UPDATERESULT) return false;
    if (updateService_) updateService_->DeliverResults();
    Refresh();
    return true;
}

}  // namespace quillon::app
