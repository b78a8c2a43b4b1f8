/*
 * Moves the main window to the notification area and back, keeping the window shell and the tray
 * icon in step. Both moves do nothing without a main window. The icon's Visible flag also decides
 * whether a balloon may appear.
 */
#include "ui/tray/TrayBehaviour.h"

namespace quillon::ui {

void TTrayBehaviour::HideToTray() {
    if (!shell_.HasMainWindow()) return;
    shell_.HideMainWindow();
    tray_.Visible = true;
}

void TTrayBehaviour::RestoreFromTray() {
    if (!shell_.HasMainWindow()) return;
    tray_.Visible = false;
    tray_.Animate = false;
    shell_.RestoreApplication();
    if (shell_.WindowState() == TWindowState::wsMinimized) shell_.SetWindowState(TWindowState::wsNormal);
    shell_.ShowMainWindow();
    shell_.BringToForeground();
}

void TTrayBehaviour::ShowTrayBalloon(const std::string& text) {
    if (text.empty() || !tray_.Visible) return;
    shell_.ShowBalloon(BalloonTitle, text);
}

void TTrayBehaviour::ApplicationEvents1Minimize() {
    // Must come before the balloon, which ShowTrayBalloon drops while the icon is invisible.
    HideToTray();
    if (cbOptionShowBalloon) {
        ShowTrayBalloon(kTrayBalloonText);
        ++BalloonCount;
    }
}

void TTrayBehaviour::btnMinimizeClick() {
    const TWindowState state = shell_.WindowState();
    // A window that is already minimised is skipped, so the balloon is neither repeated nor
    // counted again.
    if (state == TWindowState::wsNormal || state == TWindowState::wsMaximized) ApplicationEvents1Minimize();
}

void TTrayBehaviour::btnMaximizeClick() {
    shell_.SetWindowState(shell_.WindowState() == TWindowState::wsMaximized ? TWindowState::wsNormal
                                                                           : TWindowState::wsMaximized);
}

}  // namespace quillon::ui
