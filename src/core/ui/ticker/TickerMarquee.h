#pragma once
// The scrolling ticker's model: items, properties, the scrolling state and its arithmetic.
// The platform control owns a TTickerMarquee, renders its items, runs the periodic timer and
// draws what PaintPlan() computes.
//
// Threads: the tick runs on the system timer's thread; everything else on the UI thread. All
// state is guarded by one re-entrant lock; the tick only tries it and skips when it is busy.
// The tick never raises events itself: it reports a loop end or a deactivation in its result,
// and the control hands them to the UI thread (RaiseWrap, CompleteDeactivation).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/html/HtmlCanvas.h"
#include "ui/html/MiniLinks.h"

namespace quillon::ticker {

using html::TRect;
using html::TSize;

enum TMarqueeOrientation { moHorizontal, moVertical };
enum TMarqueeStyle { msText, msHTML, msOwnerDraw };
enum TMarqueeAlignment { maCenter, maLeftOrTop, maRightOrBottom };

class TTickerMarquee;
class TMarqueeCollection;

// What the platform rendered for an item (a bitmap on Windows).
class TMarqueeItemImage {
public:
    virtual ~TMarqueeItemImage() = default;
};

class TMarqueeItem {
public:
    const std::string& Text() const noexcept { return text_; }
    void SetText(std::string text);
    TMarqueeStyle Style() const noexcept { return style_; }
    void SetStyle(TMarqueeStyle style);
    TMarqueeAlignment Alignment() const noexcept { return alignment_; }
    void SetAlignment(TMarqueeAlignment alignment);
    TTickerMarquee* Marquee() const noexcept { return marquee_; }
    int Index() const;
    bool Showing() const;

    // Rendering state, set by the platform's PrepareItem (under the control's lock).
    bool Prepared() const noexcept { return prepared_; }
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    const html::TMiniLinks& Links() const noexcept { return links_; }
    TMarqueeItemImage* Image() const noexcept { return image_.get(); }
    void SetPrepared(int width, int height, html::TMiniLinks links, std::unique_ptr<TMarqueeItemImage> image);
    void Unprepare() noexcept;

private:
    friend class TMarqueeCollection;
    explicit TMarqueeItem(TTickerMarquee* marquee) : marquee_(marquee) {}
    void Changed();

    TTickerMarquee* marquee_;  // not owned
    std::string text_;
    TMarqueeStyle style_ = msText;
    TMarqueeAlignment alignment_ = maCenter;
    bool prepared_ = false;
    int width_ = 0;
    int height_ = 0;
    html::TMiniLinks links_;  // item coordinates
    std::unique_ptr<TMarqueeItemImage> image_;
};

class TMarqueeCollection {
public:
    explicit TMarqueeCollection(TTickerMarquee& owner) : owner_(owner) {}
    TMarqueeItem& Add();
    TMarqueeItem& Insert(int index);
    void Delete(int index);
    void Clear();
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    TMarqueeItem& operator[](int index) const { return *items_[static_cast<std::size_t>(index)]; }
    // Take and release the control's lock around a batch of changes.
    void BeginUpdate();
    void EndUpdate();
    // One item per line, all of one style.
    void LoadFromStrings(const std::vector<std::string>& lines, TMarqueeStyle style);
    std::vector<std::string> SaveToStrings() const;

private:
    friend class TMarqueeItem;
    TTickerMarquee& owner_;
    std::vector<std::unique_ptr<TMarqueeItem>> items_;
};

// What the platform control provides to the model.
class ITickerHost {
public:
    virtual ~ITickerHost() = default;
    // Client size in pixels.
    virtual TSize ClientSize() const = 0;
    // Renders the item and calls item.SetPrepared. Called under the lock, on either thread.
    virtual void PrepareItem(TMarqueeItem& item) = 0;
    // Starts, restarts or stops the periodic timer so that it runs exactly while
    // TimerWanted() holds. UI thread only.
    virtual void UpdateTimer(bool restart) = 0;
    virtual void Invalidate() = 0;
};

struct TTimerCaps {
    std::uint32_t MinPeriod = 1;    // milliseconds
    std::uint32_t MaxPeriod = 1000000;
};

struct TTickResult {
    bool Ran = false;          // false: lock busy, no timer or no item
    int Scrolled = 0;          // pixels the contents moved
    bool Wrapped = false;      // a loop ended: raise OnWrap on the UI thread
    bool Deactivated = false;  // the last loop ended: CompleteDeactivation on the UI thread
};

struct TPlacedItem {
    int Index = 0;
    TRect Rect;  // client pixels
};

class TTickerMarquee {
public:
    TTickerMarquee(ITickerHost* host, TTimerCaps caps);
    ~TTickerMarquee();
    TTickerMarquee(const TTickerMarquee&) = delete;
    TTickerMarquee& operator=(const TTickerMarquee&) = delete;

    // ---- properties (UI thread)
    bool Active() const noexcept { return active_; }
    void SetActive(bool value);
    std::uint32_t Interval() const noexcept { return interval_; }
    // Clamped to the system timer's minimum and maximum period; restarts a running timer.
    void SetInterval(std::uint32_t ms);
    std::uint32_t TimerResolution() const noexcept;
    std::uint8_t Step() const noexcept { return step_; }
    void SetStep(std::uint8_t pixels) noexcept { step_ = pixels; }
    int Spacing() const noexcept { return spacing_; }
    void SetSpacing(int percent);
    int LoopSpacing() const noexcept { return loopSpacing_; }
    void SetLoopSpacing(int percent);
    std::uint32_t NumLoops() const noexcept { return numLoops_; }
    void SetNumLoops(std::uint32_t loops) noexcept { numLoops_ = loops; }
    TMarqueeOrientation Orientation() const noexcept { return orientation_; }
    void SetOrientation(TMarqueeOrientation o);
    bool RightToLeft() const noexcept { return rightToLeft_; }
    void SetRightToLeft(bool value);
    html::TColorRGB Color() const noexcept { return color_; }
    void SetColor(html::TColorRGB color);
    html::TColorRGB FontColor() const noexcept { return fontColor_; }
    const html::THtmlFont& Font() const noexcept { return font_; }
    void SetFont(const html::THtmlFont& font, html::TColorRGB color);
    TMarqueeCollection& Items() noexcept { return items_; }
    const TMarqueeCollection& Items() const noexcept { return items_; }
    std::uint32_t LoopCount() const noexcept { return loopsEnded_; }
    int VisibleCount() const noexcept { return visibleCount_; }
    const std::string& ActiveLink() const noexcept { return activeLink_; }

    // ---- events, raised on the UI thread
    std::function<void()> OnWrap;
    std::function<void(const std::string& link)> OnLink;
    std::function<void(bool activated)> OnMarqueeDeactivated;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

    // ---- platform state
    void SetHandleAllocated(bool value);
    void SetLoading(bool value);
    bool TimerWanted() const noexcept;
    // The platform reports whether its timer runs; a tick without a timer does nothing.
    void SetTimerRunning(bool value) noexcept { timerRunning_.store(value); }

    // ---- operations
    void Reset();
    void Invalidate();
    void Lock() { lock_.lock(); }
    void Unlock() { lock_.unlock(); }
    [[nodiscard]] bool TryLock() { return lock_.try_lock(); }

    // One timer tick (timer thread): takes the lock without waiting.
    TTickResult Tick();
    // UI thread, after a tick reported them.
    void RaiseWrap();
    void CompleteDeactivation();

    // After a resize (client pixels): gaps and visible items are recomputed.
    void Resize(TSize client);
    TSize ClientSize() const noexcept { return clientSize_; }
    // Where the visible items are drawn, newest first (prepares items on first use).
    std::vector<TPlacedItem> PaintPlan();
    // The link under a client point, or "" (newest item first).
    std::string LinkAt(int x, int y);
    // Updates ActiveLink from the mouse position; true when a link is under it. Raises
    // OnMouseEnter / OnMouseLeave when `mouseInside` changes. UI thread.
    bool UpdateActiveLink(int x, int y, bool mouseInside);
    bool MouseIsInside() const noexcept { return mouseInside_; }
    // A click: the active link, handed to OnLink if set; returns the link the platform should
    // open itself (empty when OnLink took it or there is none).
    std::string ClickActiveLink();

    // Internal state, for tests and the control.
    int OldestIndex() const noexcept { return oldestIndex_; }
    int OldestOffset() const noexcept { return oldestOffset_; }
    int NewestIndex() const noexcept { return newestIndex_; }
    int NewestOffset() const noexcept { return newestOffset_; }
    int GapBetweenItems() const noexcept { return gapItems_; }
    int GapBetweenLoops() const noexcept { return gapLoops_; }
    int Extent() const;

private:
    friend class TMarqueeItem;
    friend class TMarqueeCollection;
    void ItemChanged(TMarqueeItem& item);
    void ItemsChanged();
    int SizeOf(int index);
    int AcrossOf(int index);
    void UnprepareAll() noexcept;
    void RecalcGaps();
    void RecalcVisible();
    void ClearScrollState() noexcept;

    ITickerHost* host_;  // not owned; may be null in tests
    TTimerCaps caps_;
    std::recursive_mutex lock_;
    TMarqueeCollection items_;

    bool active_ = false;
    std::uint32_t interval_ = 10;
    std::uint8_t step_ = 1;
    int spacing_ = 100;
    int loopSpacing_ = 100;
    std::uint32_t numLoops_ = 0;
    TMarqueeOrientation orientation_ = moHorizontal;
    bool rightToLeft_ = false;
    html::TColorRGB color_ = 0xFFFFFF;
    html::TColorRGB fontColor_ = 0x000000;
    html::THtmlFont font_;

    bool handleAllocated_ = false;
    bool loading_ = false;
    std::atomic<bool> timerRunning_{false};

    int oldestIndex_ = 0;
    int oldestOffset_ = 0;
    int newestIndex_ = 0;
    int newestOffset_ = 0;
    int visibleCount_ = 0;
    std::uint32_t loopsStarted_ = 0;
    std::uint32_t loopsEnded_ = 0;
    int gapItems_ = 0;
    int gapLoops_ = 0;
    std::string activeLink_;
    bool mouseInside_ = false;
    bool pendingDeactivation_ = false;  // the tick stopped the ticker; the UI thread has not heard yet
    TSize clientSize_;
};

}  // namespace quillon::ticker
