#pragma once
// The window's way to the notification area and back, the balloon, and the small animation of
// the title-bar image while an optimisation runs. UI thread only.

#include <string>

#include "platform/WindowShell.h"
#include "ui/Controls.h"
#include "ui/Image.h"

namespace quillon::ui {

inline constexpr const char* kTrayBalloonText =
    "Velmora Quillon wurde in den Systemtray minimiert. Sie können die Anwendung aufrufen, indem Sie auf das "
    "Symbol im Systemtray klicken!";
inline constexpr int kTrayImageCount = 5;  // images of pngilTray
inline constexpr int kTrayIdleImage = 2;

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

    // tmrAnimate: Image1 shows the tray image Image1.Tag, then the tag moves on.
    void tmrAnimateTimer();
    // At creation and at the end of each optimisation.
    void ResetAnimation();

    bool cbOptionShowBalloon = true;   // Settings/ShowBalloon
    int BalloonCount = 0;              // Messages/Rookie
    std::string BalloonTitle;          // product name from the version resource
    TImage Image1{"Image1", -1, kTrayIdleImage};

private:
    IWindowShell& shell_;
    TTrayIcon& tray_;
};

}  // namespace quillon::ui
