#pragma once
// The Win32 host of the main window: a borderless top-level window that draws its own title
// bar and binds the portable window logic to the screen. UI thread only.

#include <windows.h>

#include "win32/ui/BaseWindow.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::app {

class MainWindow : public win32::BaseWindow<MainWindow> {
public:
    static constexpr const wchar_t* kClassName = L"TfmVidazoZ";

    bool Create(int showCommand);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

private:
    enum class TitleButton { None, Minimize, Close };

    void OnPaint();
    void OnDpiChanged(UINT dpi, const RECT* suggested);
    LRESULT OnNcHitTest(POINT screen) const;
    void OnGetMinMaxInfo(MINMAXINFO* info) const;
    void OnLButtonUp(POINT client);
    void OnMouseMove(POINT client);
    RECT ButtonRect(TitleButton button) const;
    TitleButton ButtonAt(POINT client) const;
    void RebuildFonts();

    UINT dpi_ = 96;
    TitleButton hot_ = TitleButton::None;
    bool trackingMouse_ = false;
    win32::unique_hfont captionFont_;
    win32::unique_hfont glyphFont_;
    win32::unique_hicon smallIcon_;
};

}  // namespace quillon::app
