#pragma once
// The notification-area icon of the main window: shows the tray-icon model with the five drawn
// images, its hint and balloons, animates through the images while the model asks for it, and
// adds itself again when Explorer restarts (the "TaskbarCreated" message). UI thread only.

#include <windows.h>
#include <shellapi.h>

#include <array>
#include <string>

#include "ui/Controls.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

class TrayIconHost {
public:
    // The icon's messages arrive at `owner` as `callbackMessage`; animation uses timer
    // `animationTimerId` of `owner`. Neither the window nor the model is owned.
    TrayIconHost(HWND owner, UINT callbackMessage, UINT_PTR animationTimerId, const ui::TTrayIcon& model);
    ~TrayIconHost();
    TrayIconHost(const TrayIconHost&) = delete;
    TrayIconHost& operator=(const TrayIconHost&) = delete;

    // Brings the shell icon in line with the model (visibility, hint, animation).
    void Sync();
    // Shows a balloon; the icon must be shown (Sync first). Returns false when the shell refused.
    bool ShowBalloon(const std::string& title, const std::string& text);
    // The owner calls these from its window procedure.
    void OnAnimationTimer();
    bool IsTaskbarCreated(UINT msg) const { return msg == taskbarCreated_ && msg != 0; }
    void OnTaskbarCreated();

    bool IsShown() const { return shown_; }
    int ShownImage() const { return image_; }
    void RebuildIcons(UINT dpi);

private:
    NOTIFYICONDATAW BaseData() const;
    HICON ShownIcon();  // the current picture; the pictures are drawn on first use
    bool Add();
    void Remove();
    void Modify(UINT flags);

    HWND owner_;
    UINT callback_;
    UINT_PTR timerId_;
    const ui::TTrayIcon& model_;
    UINT taskbarCreated_;
    std::array<unique_hicon, 5> icons_;
    bool shown_ = false;
    bool animating_ = false;
    int image_ = 2;
    std::string hint_;
};

}  // namespace quillon::win32
