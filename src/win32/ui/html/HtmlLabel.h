#pragma once
// The HTML label: draws mark-up, wraps it to its width or sizes itself to it, shows the hand
// cursor and a hint over links and reports link clicks. Double-buffered, DPI-aware (fonts in
// points at the window's DPI). A scrollable label shows the system's vertical scroll bar when
// its wrapped text is taller than its area. Screen readers read its text as the window's name
// and its links as its accessible children (role link, default action: the click). UI thread only.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/html/HtmlLayout.h"
#include "ui/html/ImageCache.h"
#include "ui/html/MiniHtml.h"
#include "win32/ui/AccessibleHost.h"
#include "win32/ui/BaseWindow.h"
#include "win32/ui/MouseLeave.h"
#include "win32/ui/html/GdiPlusCanvas.h"
#include "win32/ui/PaintBuffer.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

class THtmlLabel : public BaseWindow<THtmlLabel>, private AccessibleSource {
public:
    static constexpr const wchar_t* kClassName = L"QuillonHtmlLabel";

    THtmlLabel();
    ~THtmlLabel();
    THtmlLabel(const THtmlLabel&) = delete;
    THtmlLabel& operator=(const THtmlLabel&) = delete;

    // A child window at `rect` (parent client pixels).
    bool Create(HWND parent, const RECT& rect, int id, bool visible = true);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    void SetText(std::string markup);
    const std::string& Text() const noexcept { return text_; }
    void SetFont(const html::THtmlFont& font);
    void SetColors(html::TColorRGB text, html::TColorRGB background, html::TColorRGB link = 0x0000FF,
                   html::TColorRGB linkHover = 0xFF0000);
    // Sizes the window to its text (no wrapping) instead of wrapping to its width.
    void SetAutoSize(bool value);
    void SetVerticalCenter(bool value);
    // The window's image list for "idx:N" pictures (asked for when a picture is measured or
    // drawn; the list must outlive the label), made for `designDpi` (its pictures are scaled to
    // the window's DPI).
    void SetImages(ImageListSource images, int designDpi = 96);
    void SetImages(HIMAGELIST images, int designDpi = 96) { SetImages(FixedImages(images), designDpi); }
    // A picture the mark-up names by `name` (<img src="name">, letter case ignored) instead of
    // a file; it replaces an earlier picture of that name. Drawn at its own size.
    void SetNamedPicture(const std::string& name, std::unique_ptr<Gdiplus::Bitmap> bitmap);
    void SetShowHints(bool value) noexcept { showHints_ = value; }
    // Keyboard use of the links: while the text has a link the label is a tab stop; the arrows
    // move between its links, Enter or Space clicks the focused one (dotted frame round it).
    void SetLinkKeys(bool value);
    int FocusLink() const noexcept { return focusLink_; }
    // Scrolls vertically (scroll bar, mouse wheel, and Up/Down/PageUp/PageDown/Home/End while it
    // has the focus) when the text is taller than the client area; the text then wraps to the
    // width beside the bar, and a click gives the label the focus. Other keys and characters go
    // on to the parent window. Off by default; ignored while the label sizes itself.
    void SetScrollable(bool value);
    // True when the vertical scroll bar is shown (lays the text out first).
    bool HasScrollBar();
    // Scroll offset in client pixels from the top of the text; 0 without a scroll bar.
    int ScrollPos() const noexcept { return scrollY_; }
    // Scrolls so that text row `y` (client pixels of the layout) is at the top, clamped.
    void ScrollTo(int y);

    // A link was clicked: its href.
    std::function<void(const std::string& anchor)> OnAnchorClick;
    // The hint of a link; without a handler the href itself; an empty hint shows none.
    std::function<std::string(const std::string& anchor)> OnAnchorHint;
    // The label has sized itself to its text (client pixels).
    std::function<void(int width, int height)> OnAutoSized;
    // The label got (true) or lost (false) the keyboard focus.
    std::function<void(bool focused)> OnFocusChanged;
    // A click outside the links (pressed and released there), e.g. on a check box's caption.
    std::function<void()> OnPlainClick;
    // The system's high-contrast palette while the mode is on (tests set their own).
    std::function<std::optional<ui::access::THighContrastPalette>()> HighContrast;

    int HoverLink() const noexcept { return hoverLink_; }
    const std::string& CurrentHint() const noexcept { return hint_; }
    const html::THtmlLayout& Layout();
    // Where the layout's origin is in the client area (above it when scrolled down).
    POINT LayoutOrigin();
    // Draws the client area into `dc` (also for WM_PRINTCLIENT); with `area` only that part
    // (the rest of `dc` is left as it is).
    void PaintTo(HDC dc, int width, int height, const RECT* area = nullptr);

private:
    void Relayout();
    void EnsureLayout();
    void LayoutAt(int maxWidth);
    void UpdateScrollInfo();
    void ScrollBy(int dy) { ScrollTo(scrollY_ + dy); }
    bool OnScrollKey(WPARAM key);
    void OnVScroll(int code);
    void OnWheel(int delta);
    int PageHeight() const;
    void ApplyAutoSize();
    void SetHover(int link);
    void UpdateBlinkTimer();
    void UpdateShownState();  // blink timer and tab stop, from the layout
    void OnPaint();
    // `background`: the colour the area was filled with, as drawn.
    void PaintText(HDC dc, int width, int height, const html::TRect& area,
                   const ui::access::THighContrastPalette* contrast, html::TColorRGB background);
    void OnMouseMove(int x, int y);

    std::string text_;
    std::unique_ptr<html::TMiniHTML> doc_;
    html::THtmlLayout layout_;
    bool layoutValid_ = false;
    html::TLayoutOptions options_;
    html::TColorRGB background_ = 0xFFFFFF;
    html::TColorRGB hoverColor_ = 0xFF0000;
    bool autoSize_ = false;
    bool verticalCenter_ = false;
    bool showHints_ = true;
    bool scrollable_ = false;
    bool plainPressed_ = false;  // the left button went down outside a link
    bool shownStatePending_ = false;  // laid out again while hidden: UpdateShownState when shown
    bool adjustingBar_ = false;  // the scroll bar is being shown or hidden inside a layout
    int scrollY_ = 0;            // client pixels, 0 .. layout height - client height
    int lineHeight_ = 16;        // one line of the label's font, client pixels
    int wheelRest_ = 0;          // wheel movement not yet scrolled, in 1/WHEEL_DELTA pixels
    bool blinkVisible_ = true;
    bool blinkTimer_ = false;
    MouseLeaveRequest leave_;  // made only while a link is lit
    int hoverLink_ = -1;
    bool linkKeys_ = false;
    int focusLink_ = -1;  // the link the keys act on while the label has the focus
    void UpdateLinkFocus();
    bool OnLinkKey(WPARAM key);
    int pressedLink_ = -1;
    std::string hint_;
    ImageListSource images_;          // "idx:N" pictures
    int imagesDpi_ = 96;
    html::TImageCache fileImages_;    // pictures named by file
    HWND tooltip_ = nullptr;          // owned: destroyed with the label
    PaintBuffer buffer_;              // back buffer, rebuilt only when the area grows
    PictureCache pictures_;           // the list pictures over their backgrounds

    // ---- AccessibleSource: element i + 1 is link i of the layout ----
    THtmlLabel& Mutable() const { return const_cast<THtmlLabel&>(*this); }  // the layout is a cache
    std::vector<LONG> AccessibleIds() const override;
    bool AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const override;
    RECT AccessibleScreenRect(LONG id) const override;
    LONG AccessibleIdAt(POINT client) const override;
    LONG AccessibleFocusedId() const override;
    bool AccessibleTakeFocus(LONG id) override;
    void AccessibleDoDefaultAction(LONG id) override;
    LONG AccessibleSelfRole() const override { return ROLE_SYSTEM_STATICTEXT; }
    std::vector<HWND> AccessibleChildWindows() const override { return {}; }
    void NotifyLinkFocus() const;
    AccessibleHost access_{static_cast<AccessibleSource&>(*this)};  // last: disconnects first
};

}  // namespace quillon::win32
