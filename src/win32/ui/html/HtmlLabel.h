#pragma once
// The HTML label: draws mark-up, wraps it to its width or sizes itself to it, shows the hand
// cursor and a hint over links and reports link clicks. Double-buffered, DPI-aware (fonts in
// points at the window's DPI). UI thread only.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/html/HtmlLayout.h"
#include "ui/html/ImageCache.h"
#include "ui/html/MiniHtml.h"
#include "win32/ui/BaseWindow.h"
#include "win32/ui/html/GdiPlusCanvas.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

class THtmlLabel : public BaseWindow<THtmlLabel> {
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
    // The window's image list for "idx:N" pictures (not owned; must outlive the label), made
    // for `designDpi` (its pictures are scaled to the window's DPI).
    void SetImages(HIMAGELIST images, int designDpi = 96);
    void SetShowHints(bool value) noexcept { showHints_ = value; }

    // A link was clicked: its href.
    std::function<void(const std::string& anchor)> OnAnchorClick;
    // The hint of a link; without a handler the href itself; an empty hint shows none.
    std::function<std::string(const std::string& anchor)> OnAnchorHint;
    // The label has sized itself to its text (client pixels).
    std::function<void(int width, int height)> OnAutoSized;

    int HoverLink() const noexcept { return hoverLink_; }
    const std::string& CurrentHint() const noexcept { return hint_; }
    const html::THtmlLayout& Layout();
    // Where the layout's origin is in the client area.
    POINT LayoutOrigin();
    // Draws the whole client area into `dc` (also for WM_PRINTCLIENT).
    void PaintTo(HDC dc, int width, int height);

private:
    void Relayout();
    void EnsureLayout();
    void ApplyAutoSize();
    void SetHover(int link);
    void UpdateBlinkTimer();
    void OnPaint();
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
    bool blinkVisible_ = true;
    bool blinkTimer_ = false;
    bool trackingMouse_ = false;
    int hoverLink_ = -1;
    int pressedLink_ = -1;
    std::string hint_;
    HIMAGELIST images_ = nullptr;     // not owned
    int imagesDpi_ = 96;
    html::TImageCache fileImages_;    // pictures named by file
    HWND tooltip_ = nullptr;          // owned: destroyed with the label
    unique_hbitmap buffer_;           // back buffer, rebuilt only when the area grows
    SIZE bufferSize_{0, 0};
};

}  // namespace quillon::win32
