// The tray and the window's shell behaviour: the tray icon's messages and animation, going to
// the tray when minimised, and the window operations the tray logic and the start-up use.
#include "MainWindow.h"

#include "HostCommon.h"
#include "win32/ui/Dpi.h"

namespace quillon::app {

TWindowState MainWindow::WindowState() const {
    if (IsIconic(hwnd_)) return TWindowState::wsMinimized;
    if (IsZoomed(hwnd_)) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void MainWindow::SetWindowState(TWindowState state) {
    ShowWindow(hwnd_, state == TWindowState::wsMaximized ? SW_SHOWMAXIMIZED : SW_RESTORE);
}

void MainWindow::HideMainWindow() { ShowWindow(hwnd_, SW_HIDE); }
void MainWindow::ShowMainWindow() {
    ShowWindow(hwnd_, showMaximizedFromTray_ ? SW_SHOWMAXIMIZED : SW_SHOW);
    showMaximizedFromTray_ = false;
}
void MainWindow::RestoreApplication() {
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
}
void MainWindow::BringToForeground() { SetForegroundWindow(hwnd_); }

int MainWindow::Width() const {
    RECT rc{};
    GetWindowRect(hwnd_, &rc);
    return MulDiv(rc.right - rc.left, 96, static_cast<int>(dpi_));
}

// Moves a window rectangle of the new size back onto the work area of its monitor where it
// would stick out (a widened window must not leave the screen).
static RECT KeepOnWorkArea(HWND hwnd, RECT rc) {
    MONITORINFO mi{sizeof(mi)};
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) return rc;
    const RECT& work = mi.rcWork;
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (rc.right > work.right) rc.left = std::max(work.left, work.right - w);
    if (rc.bottom > work.bottom) rc.top = std::max(work.top, work.bottom - h);
    rc.right = rc.left + w;
    rc.bottom = rc.top + h;
    return rc;
}

void MainWindow::SetWidth(int width) {
    if (IsZoomed(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    RECT rc{};
    GetWindowRect(hwnd_, &rc);
    rc.right = rc.left + win32::Scale(width, dpi_);
    rc = KeepOnWorkArea(hwnd_, rc);
    SetWindowPos(hwnd_, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::GrowClientHeight(int pixels) {
    if (IsZoomed(hwnd_)) return;
    RECT rc{};
    GetWindowRect(hwnd_, &rc);
    rc.bottom += win32::Scale(pixels, dpi_);
    rc = KeepOnWorkArea(hwnd_, rc);
    SetWindowPos(hwnd_, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::ShowBalloon(const std::string& title, const std::string& text) {
    tray_->Sync();  // the icon has just been asked for
    tray_->ShowBalloon(title, text);
}

void MainWindow::MinimizeToTray() {
    form_->tray.cbOptionShowBalloon = m_.cbOptionShowBalloon.Checked;
    form_->tray.ApplicationEvents1Minimize();
    Refresh();
}

bool MainWindow::OnTrayMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    result = 0;
    if (tray_ && tray_->IsTaskbarCreated(msg)) {
        tray_->OnTaskbarCreated();  // Explorer restarted: the icon is added again
        return true;
    }
    switch (msg) {
        case WM_TRAYICON:
            if (LOWORD(lp) == WM_LBUTTONDBLCLK) {
                form_->tray.TrayIcon1DblClick();
                Refresh();
            }
            return true;
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) != SC_MINIMIZE) return false;
            MinimizeToTray();
            return true;
        case WM_TIMER:
            if (wp != kTrayAnimationTimer) return false;
            if (tray_) tray_->OnAnimationTimer();
            return true;
        default: return false;
    }
}

}  // namespace quillon::app
