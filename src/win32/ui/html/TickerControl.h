#pragma once
// The ticker window: draws a TTickerMarquee and moves it with a periodic multimedia timer.
// Each tick runs on the timer's thread: it tries the model's lock (skips when busy), scrolls
// the pixels of its back buffer by the step, renders only the uncovered strip and copies the
// buffer to the window through its own DC, then posts wrap / stop / cursor messages to the UI
// thread. Destroying the window or the object
// kills the timer synchronously: no tick runs after that.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/html/ImageCache.h"
#include "ui/ticker/TickerMarquee.h"
#include "win32/ui/BaseWindow.h"
#include "win32/ui/SystemContrast.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

class TTickerControl : public BaseWindow<TTickerControl>, public ticker::ITickerHost {
public:
    static constexpr const wchar_t* kClassName = L"QuillonTicker";

    TTickerControl();
    ~TTickerControl() override;
    TTickerControl(const TTickerControl&) = delete;
    TTickerControl& operator=(const TTickerControl&) = delete;

    // A child window at `rect` (parent client pixels), on top of its siblings.
    bool Create(HWND parent, const RECT& rect, bool visible);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    ticker::TTickerMarquee& Model() noexcept { return model_; }
    // The window's image list for "idx:N" pictures of HTML items (not owned), made for
    // `designDpi`.
    void SetImages(HIMAGELIST images, int designDpi = 96);
    // Draws an owner-drawn item into `dc`, whose bitmap is `size` large; the handler may
    // shrink `size` to the part it used.
    std::function<void(ticker::TMarqueeItem& item, HDC dc, SIZE& size)> OnDrawItem;
    // The high-contrast palette, asked at each repaint of the window (UI thread): while it holds
    // a palette the ticker draws its colour, its text and its links in the system's colours.
    HighContrastSource HighContrast = SystemHighContrast;

    bool TimerRunning() const noexcept { return timerId_ != 0; }
    // One tick on the calling thread (benchmarks); the same work the timer does.
    void TickNow() { OnTimerTick(); }

    // ITickerHost
    html::TSize ClientSize() const override;
    void PrepareItem(ticker::TMarqueeItem& item) override;
    void UpdateTimer(bool restart) override;
    void Invalidate() override;

private:
    static void CALLBACK TimerProc(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR) noexcept;
    void StartTimer();
    void StopTimer();
    void OnTimerTick();
    bool EnsureBackBuffer(int width, int height);
    void ReleaseBackBuffer() noexcept;
    void RenderArea(const RECT& area);
    void OnPaint();
    void RefreshContrast();
    html::TColorRGB Shown(html::TColorRGB look) const;
    void UpdateCursor();

    ticker::TTickerMarquee model_;
    UINT timerId_ = 0;          // 0 = no timer
    UINT timerResolution_ = 0;  // the period begun with timeBeginPeriod
    HIMAGELIST images_ = nullptr;  // not owned
    int imagesDpi_ = 96;
    html::TImageCache fileImages_;
    bool trackingMouse_ = false;
    // Back buffer (under the model's lock): the client area as last drawn.
    unique_hbitmap backBitmap_;
    unique_hdc backDc_;
    HGDIOBJ backOld_ = nullptr;  // the DC's original bitmap
    SIZE backSize_{0, 0};
    bool backValid_ = false;     // false: render the whole area before the next copy
    unique_hdc itemDc_;          // for copying item bitmaps
    unique_hbrush brush_;
    html::TColorRGB brushColor_ = 0;
    // The palette the items and the back buffer were rendered with (under the model's lock).
    std::optional<ui::access::THighContrastPalette> contrast_;
};

// The home page's result ticker placed just above the optimise button (`buttonRect` in the
// parent's client pixels): the button's left and width, 20 pixels high at 96 DPI, hidden and
// inactive, set up by ConfigureResultTicker.
std::unique_ptr<TTickerControl> CreateResultTicker(HWND parent, const RECT& buttonRect);

}  // namespace quillon::win32
