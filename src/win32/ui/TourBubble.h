#pragma once
// The tour's bubble: a popup owned by the main window that points at a control with an arrow
// and shows a header, a close button at its top-right, the step's mark-up (with the tour's
// named pictures) on a white panel and the link "Weiter >". It never takes the activation
// from the main window. Sizes are design pixels scaled to the main window's DPI; the bubble is
// kept on the work area of the control's monitor. UI thread only.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "ui/tour/Tour.h"
#include "win32/ui/AccessibleHost.h"
#include "win32/ui/BaseWindow.h"
#include "win32/ui/Painter.h"
#include "win32/ui/SystemContrast.h"
#include "win32/ui/html/HtmlLabel.h"

namespace quillon::win32 {

// For screen readers the bubble is named by its header; its children are the close button, the
// link "Weiter >" (both worked by their default action) and the text's window.
class TourBubble : public BaseWindow<TourBubble>, private AccessibleSource {
public:
    static constexpr const wchar_t* kClassName = L"QuillonTourBubble";
    // Design sizes of the body (without the arrow).
    static constexpr int kWidth = 316, kHeight = 222, kArrow = 16;

    TourBubble() = default;
    TourBubble(const TourBubble&) = delete;
    TourBubble& operator=(const TourBubble&) = delete;
    ~TourBubble();

    // The hidden popup; `owner` is the main window.
    bool Create(HWND owner);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    // Shows `header` and `markup` pointing at `control` (screen pixels) from `direction`.
    void Show(const std::string& header, const std::string& markup, const RECT& control,
              ui::TPopupDirection direction, UINT dpi);
    // Moves the shown bubble to a control that moved (the main window was moved or resized).
    void MoveTo(const RECT& control);
    void Hide();
    bool IsShowing() const { return hwnd_ && IsWindowVisible(hwnd_); }
    const std::string& Header() const { return header_; }

    std::function<void()> OnNext;                                // "Weiter >"
    std::function<void()> OnClose;                               // the close button
    std::function<void(const std::string& anchor)> OnAnchor;    // a link in the text
    // The high-contrast palette, asked at each paint: while it holds one the bubble, its text
    // and its pictures are drawn in the system's colours.
    HighContrastSource HighContrast = SystemHighContrast;

private:
    void Place(const RECT& control);
    void MakePictures(const std::optional<ui::access::THighContrastPalette>& contrast);
    std::optional<ui::access::THighContrastPalette> Contrast() const;
    void OnPaint();
    // Parts in window pixels.
    RECT BodyRect() const;
    RECT CloseRect() const;
    RECT NextRect() const;
    int S(int v96) const { return MulDiv(v96, static_cast<int>(dpi_), 96); }
    // ---- AccessibleSource: element 1 the close button, 2 "Weiter >" ----
    std::vector<LONG> AccessibleIds() const override { return {1, 2}; }
    bool AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const override;
    RECT AccessibleScreenRect(LONG id) const override;
    LONG AccessibleIdAt(POINT client) const override;
    LONG AccessibleFocusedId() const override { return CHILDID_SELF; }  // the bubble takes no focus
    bool AccessibleTakeFocus(LONG) override { return false; }
    void AccessibleDoDefaultAction(LONG id) override;
    std::vector<HWND> AccessibleChildWindows() const override;

    HWND owner_ = nullptr;
    UINT dpi_ = 96;
    UINT picturesDpi_ = 0;
    std::optional<ui::access::THighContrastPalette> picturesContrast_;  // the pictures' colours
    std::string header_ = "Quillon";
    ui::TPopupDirection direction_ = ui::TPopupDirection::pdTopCenter;
    ui::TBubblePlacement placed_{};  // screen pixels
    POINT origin_{};                 // the window's top-left on the screen
    bool hotClose_ = false, hotNext_ = false, pressedClose_ = false, pressedNext_ = false;
    bool tracking_ = false;
    THtmlLabel text_;
    FontCache fonts_;
    AccessibleHost access_{static_cast<AccessibleSource&>(*this)};  // last: disconnects first
};

// The pictures a tour text can name: "PIE", "CPUCORE", "settings", "help", "expand", "virus",
// "google", "mode", "quillon", "selectapp", "tutor", "click-here" (`size` design pixels).
void DrawTourPicture(Painter& p, const std::string& name, const ui::TBounds& b);
const char* const* TourPictureNames(int& count);

}  // namespace quillon::win32
