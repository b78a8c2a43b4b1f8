// The process action menu, the info panel's and the top consumers' links: the grid actions
// bound to the menu window, the shell and the virus page.
#include "MainWindow.h"

#include <shellapi.h>

#include "win32/ui/Dpi.h"
#include "win32/util/WinString.h"

namespace quillon::app {

// The menu's hidden owner window is made when the menu is first opened, not at every start.
win32::ActionMenuWindow* MainWindow::ActionMenu() {
    if (!actionMenu_ && actions_) {
        actionMenu_ = std::make_unique<win32::ActionMenuWindow>(actions_->menu);
        if (!actionMenu_->Create()) actionMenu_.reset();  // no menu window: a right click shows nothing
    }
    return actionMenu_.get();
}

void MainWindow::CreateActions() {
    actions_ = std::make_unique<ui::TGridActions>(*fm_, form_->hlblProtectAndIgnore);
    form_->BuildActionPanelHTML = [this] { return actions_->BuildActionPanelHTML(); };
    form_->miSuspendEnabled = &actions_->menu.Find("miSuspend")->Enabled;
    form_->miSuperBoostEnabled = &actions_->menu.Find("miSuperBoost")->Enabled;
    form_->hlblProtectAndIgnore.Text = actions_->BuildActionPanelHTML();
    actions_->StopAppDetection = [this] {
        if (form_->StopAppDetection) form_->StopAppDetection();
    };
    actions_->OpenUrl = [](const std::string& address) {
        // Only addresses the actions built: an https base and a percent-encoded query.
        ShellExecuteW(nullptr, L"open", win32::ToWide(address).c_str(), nullptr, nullptr, SW_SHOW);
    };
    actions_->VirusCheck = [this](std::uint32_t pid) { VirusCheck(pid); };
    actions_->FileExists = [](const std::string& path) {
        const DWORD attributes = GetFileAttributesW(win32::ToWide(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    actions_->ShowMenu = [this](int row, int col) -> std::string {
        win32::ActionMenuWindow* menu = ActionMenu();
        if (!menu || !grid_) return {};
        menu->SetImages(images_->Get());
        POINT at = grid_->CellScreenTopLeft(row, col);
        at.x += win32::Scale(16, dpi_);
        return menu->Show(at, dpi_);
    };
    fm_->procGrid.OnRightClickCell = [this](int row, int col) {
        actions_->gridProcessesRightClickCell(row, col);
        Refresh();
    };
}

void MainWindow::BindActionLinks(win32::HtmlLabelBinding& label, ui::TLinkSender sender) {
    label.onAnchorClick = [this, sender](const std::string& anchor) {
        actions_->hlblProtectAndIgnoreAnchorClick(sender, anchor);
        OnGridEvent();  // a name link may have moved the grid's selection
        Refresh();
    };
    label.onAnchorHint = [this](const std::string& anchor) { return actions_->hlblProtectAndIgnoreAnchorHint(anchor); };
}

}  // namespace quillon::app
