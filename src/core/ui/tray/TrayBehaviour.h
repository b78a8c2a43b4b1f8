#pragma once
// The window's way to the notification area and back, the balloon, and the title-bar buttons
// that minimise and maximise the borderless window. UI thread only.

#include <string>

#include "platform/WindowShell.h"
#include "ui/Controls.h"

namespace quillon::ui {

inline constexpr const char* kTrayBalloonText =
    "Velmora Quillon wurde in den Systemtray minimiert. Sie können die Anwendung aufrufen, indem Sie auf das "
    "Symbol im Systemtray klicken!";

class TTrayBehaviour {
public:
    // Neither is owned; both outlive this object.
    TTrayBehaviour(IWindowShell& shell, TTrayIcon& trayIcon) : shell_(shell), tray_(trayIcon) {}

    void HideToTray();
    void RestoreFromTray();
    void ShowTrayBalloon(const std::string& text);

    void TrayIcon1DblClick() { RestoreFromTray(); }
    // The application was minimised (system menu, Win+D, ...).
    void ApplicationEvents1Minimize();
    void btnMinimizeClick();
    void btnMaximizeClick();
    void pnlTitleDblClick() { btnMaximizeClick(); }

    bool cbOptionShowBalloon = true;   // Settings/ShowBalloon
    int BalloonCount = 0;              // Messages/Rookie
    std::string BalloonTitle;          // product name from the version resource

private:
    IWindowShell& shell_;
    TTrayIcon& tray_;
};

}  // namespace quillon::ui
