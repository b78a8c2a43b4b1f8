// The update wizard in the host: its window over the wizard model of the update check, shown
// beside the main window and gone when the wizard ends.
#include "MainWindow.h"

namespace quillon::app {

void MainWindow::ShowUpdateWizard(update::TUpdateWizard& wizard) {
    if (wizardWindow_) {
        wizardWindow_->Detach();
        closedWizards_.push_back(std::move(wizardWindow_));
    }
    auto window = std::make_unique<win32::UpdateWizardWindow>();
    if (!window->Create(hwnd_, wizard)) return;  // no window: the wizard ends with the program
    wizardWindow_ = std::move(window);
}

void MainWindow::CloseUpdateWizard() {
    if (!wizardWindow_) return;
    // Called from inside the window's own event: it hides now and is destroyed later.
    wizardWindow_->Detach();
    closedWizards_.push_back(std::move(wizardWindow_));
    PostMessageW(hwnd_, WM_WIZARDGONE, 0, 0);
    SetForegroundWindow(hwnd_);
}

bool MainWindow::OnUpdateWizardMessage(UINT msg) {
    if (msg != WM_WIZARDGONE) return false;
    closedWizards_.clear();
    return true;
}

}  // namespace quillon::app
