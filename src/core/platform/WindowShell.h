#pragma once
// The main window as a top-level window of the desktop: its state, visibility and width, and
// the notification-area balloon. Implemented by the Win32 host; faked in tests. UI thread only.

#include <string>

namespace quillon {

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

class IWindowShell {
public:
    virtual ~IWindowShell() = default;

    virtual bool HasMainWindow() const = 0;
    virtual TWindowState WindowState() const = 0;
    // SW_RESTORE for wsNormal (leaves minimised or maximised), SW_SHOWMAXIMIZED for wsMaximized.
    virtual void SetWindowState(TWindowState state) = 0;
    virtual void HideMainWindow() = 0;
    virtual void ShowMainWindow() = 0;
    // Leaves the application's minimised state (Application.Restore).
    virtual void RestoreApplication() = 0;
    virtual void BringToForeground() = 0;

    // Width of the window in pixels at 96 DPI.
    virtual int Width() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void GrowClientHeight(int pixels) = 0;

    // Shows a balloon at the tray icon (the icon is visible when this is called).
    virtual void ShowBalloon(const std::string& title, const std::string& text) = 0;
};

}  // namespace quillon
