#pragma once
// Hosts windowless controls inside one window: double-buffered painting, hit-testing, hot and
// pressed tracking, mouse capture while a control is pressed, and one tooltip for the hints.
// The owning window forwards its messages. UI thread only.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "win32/ui/Painter.h"
#include "win32/ui/Widget.h"

namespace quillon::win32 {

class WidgetHost {
public:
    WidgetHost() = default;
    WidgetHost(const WidgetHost&) = delete;
    WidgetHost& operator=(const WidgetHost&) = delete;
    ~WidgetHost();

    // Call once the window exists.
    void Attach(HWND window, UINT dpi);
    void SetDpi(UINT dpi);
    UINT dpi() const { return dpi_; }

    // Controls are painted in order; the last one on top wins the mouse.
    Widget& Add(std::unique_ptr<Widget> widget, std::function<ui::TBounds()> bounds,
                std::function<bool()> visibleWhen = {});
    template <typename W, typename... Args>
    W& Make(std::function<ui::TBounds()> bounds, std::function<bool()> visibleWhen, Args&&... args) {
        auto w = std::make_unique<W>(std::forward<Args>(args)...);
        W& ref = *w;
        Add(std::move(w), std::move(bounds), std::move(visibleWhen));
        return ref;
    }

    // WM_PAINT: fills the client with `background`, paints every shown control into a memory
    // bitmap and copies it once (no flicker). `extra` draws after the controls (may be empty).
    void Paint(ui::TColor background, const std::function<void(Painter&)>& extra = {});
    // Paints into `dc` (a memory DC of the client's size) without BeginPaint: benchmarks, shots.
    // With `clip` (device pixels) only the controls that reach into it are painted.
    void PaintTo(HDC dc, const RECT& client, ui::TColor background, const std::function<void(Painter&)>& extra = {},
                 const RECT* clip = nullptr);

    // Mouse messages; return true when a control took the message.
    bool OnMouseMove(POINT client);
    bool OnLButtonDown(POINT client);
    bool OnLButtonUp(POINT client);
    bool OnLButtonDblClk(POINT client);
    void OnMouseLeave();
    // WM_SETCURSOR over the client area: true when a control set its cursor.
    bool OnSetCursor(POINT client) const;
    void OnCaptureLost();
    // Forwards tooltip relay; call from WM_NOTIFY when needed (not required for plain hints).

    Widget* WidgetAt(POINT client) const;
    void Invalidate() const;
    FontCache& fonts() { return fonts_; }

private:
    POINT ToDesign(POINT client) const;
    void UpdateTip(Widget* w, POINT design);

    HWND window_ = nullptr;
    UINT dpi_ = 96;
    FontCache fonts_;
    WidgetList widgets_;
    Widget* hot_ = nullptr;
    Widget* pressed_ = nullptr;
    bool tracking_ = false;
    HWND tooltip_ = nullptr;  // owned: destroyed with the host window
    std::string tipText_;
    std::wstring tipWide_;
    unique_hbitmap buffer_;  // back buffer, rebuilt only when the client grows
    SIZE bufferSize_{0, 0};
};

}  // namespace quillon::win32
