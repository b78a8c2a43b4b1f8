/*
 * Moves a queue of rendered items across an area and works out where to draw them. An offset is
 * how far an item's leading edge has come in from the entry side; only the oldest and newest
 * visible items have one stored, and those between are derived from sizes and gaps. Tick advances
 * both, PaintPlan lays out rectangles back from the newest, and RecalcVisible rebuilds the oldest
 * end after a size or gap changes. Until the control reports a running timer through
 * SetTimerRunning, Tick does nothing.
 */
#include "ui/ticker/TickerMarquee.h"

#include <algorithm>

namespace quillon::ticker {

using Guard = std::lock_guard<std::recursive_mutex>;

// ---- TMarqueeItem -----------------------------------------------------------------------

void TMarqueeItem::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Changed();
}

void TMarqueeItem::SetStyle(TMarqueeStyle style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TMarqueeItem::SetAlignment(TMarqueeAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    Changed();
}

// Searches by address, so the answer follows inserts and deletes without a stored index.
int TMarqueeItem::Index() const {
    const auto& items = marquee_->Items();
    for (int i = 0; i < items.Count(); ++i)
        if (&items[i] == this) return i;
    return -1;
}

// Builds a whole paint plan, which takes the lock and may render items.
bool TMarqueeItem::Showing() const {
    const int index = Index();
    for (const TPlacedItem& p : marquee_->PaintPlan())
        if (p.Index == index) return true;
    return false;
}

void TMarqueeItem::SetPrepared(int width, int height, html::TMiniLinks links, std::unique_ptr<TMarqueeItemImage> image) {
    prepared_ = true;
    // At least one pixel, so that stepping from item to item makes progress even when the gaps are
    // 0.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    links_ = std::move(links);
    image_ = std::move(image);
}

// Width and height keep their old values; SizeOf checks Prepared() before it reads them.
void TMarqueeItem::Unprepare() noexcept {
    prepared_ = false;
    links_.Clear();
    image_.reset();
}

void TMarqueeItem::Changed() { marquee_->ItemChanged(*this); }

// ---- TMarqueeCollection -------------------------------------------------------------------

TMarqueeItem& TMarqueeCollection::Add() { return Insert(Count()); }

// The collection owns the item through a pointer, so the returned reference survives later inserts
// and ends when the item is deleted or the list is cleared or reloaded.
TMarqueeItem& TMarqueeCollection::Insert(int index) {
    Guard g(owner_.lock_);
    index = std::clamp(index, 0, Count());
    auto it = items_.insert(items_.begin() + index, std::unique_ptr<TMarqueeItem>(new TMarqueeItem(&owner_)));
    owner_.ItemsChanged();
    return **it;
}

void TMarqueeCollection::Delete(int index) {
    Guard g(owner_.lock_);
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    owner_.ItemsChanged();
}

void TMarqueeCollection::Clear() {
    Guard g(owner_.lock_);
    items_.clear();
    owner_.ItemsChanged();
}

// While the lock is held, ticks on the timer thread skip and the contents stand still. EndUpdate
// must follow on the same thread, once per BeginUpdate.
void TMarqueeCollection::BeginUpdate() { owner_.Lock(); }
void TMarqueeCollection::EndUpdate() { owner_.Unlock(); }

void TMarqueeCollection::LoadFromStrings(const std::vector<std::string>& lines, TMarqueeStyle style) {
    Guard g(owner_.lock_);
    items_.clear();
    for (const std::string& line : lines) {
        auto item = std::unique_ptr<TMarqueeItem>(new TMarqueeItem(&owner_));
        // The fields are set directly, not through the setters, so the whole batch causes a single
        // ItemsChanged.
        item->text_ = line;
        item->style_ = style;
        items_.push_back(std::move(item));
    }
    owner_.ItemsChanged();
}

std::vector<std::string> TMarqueeCollection::SaveToStrings() const {
    std::vector<std::string> out;
    for (const auto& item : items_) out.push_back(item->Text());
    return out;
}

// ---- TTickerMarquee -----------------------------------------------------------------------

TTickerMarquee::TTickerMarquee(ITickerHost* host, TTimerCaps caps) : host_(host), caps_(caps), items_(*this) {
    // std::clamp needs a lower bound no greater than the upper one. Caps of 0 and 0 become 1 and
    // 1, and the interval then becomes 1.
    if (caps_.MinPeriod == 0) caps_.MinPeriod = 1;
    if (caps_.MaxPeriod < caps_.MinPeriod) caps_.MaxPeriod = caps_.MinPeriod;
    interval_ = std::clamp<std::uint32_t>(10, caps_.MinPeriod, caps_.MaxPeriod);
    clientSize_ = {200, 20};
}

TTickerMarquee::~TTickerMarquee() = default;

void TTickerMarquee::SetActive(bool value) {
    {
        Guard g(lock_);
        // Cleared before the early return, so an activation that arrives between the tick's stop
        // and CompleteDeactivation cancels the latter.
        pendingDeactivation_ = false;
        if (active_ == value) return;
        active_ = value;
        if (host_) host_->UpdateTimer(false);
    }
    // Raised for both directions, and after this method's lock is released, so a slow handler does
    // not make ticks skip.
    if (OnMarqueeDeactivated) OnMarqueeDeactivated(value);
}

void TTickerMarquee::SetInterval(std::uint32_t ms) {
    Guard g(lock_);
    ms = std::clamp(ms, caps_.MinPeriod, caps_.MaxPeriod);
    if (ms == interval_) return;
    interval_ = ms;
    if (host_ && timerRunning_) host_->UpdateTimer(true);
}

std::uint32_t TTickerMarquee::TimerResolution() const noexcept {
    // A tenth of the interval: 10 ms gives 1, while 5 ms gives 0 and is raised to the minimum
    // period.
    return std::clamp(interval_ / 10, caps_.MinPeriod, caps_.MaxPeriod);
}

void TTickerMarquee::SetSpacing(int percent) {
    Guard g(lock_);
    // At most 100 percent keeps a gap no longer than the area, so the next item is due by the time
    // the previous one has left.
    spacing_ = std::clamp(percent, 0, 100);
    RecalcGaps();
    RecalcVisible();
    Invalidate();
}

void TTickerMarquee::SetLoopSpacing(int percent) {
    Guard g(lock_);
    loopSpacing_ = std::clamp(percent, 0, 100);
    RecalcGaps();
    RecalcVisible();
    Invalidate();
}

void TTickerMarquee::SetOrientation(TMarqueeOrientation o) {
    Guard g(lock_);
    if (o == orientation_) return;
    orientation_ = o;
    RecalcGaps();
    // Offsets and rendered sizes belong to the old axis, so scrolling starts over.
    Reset();
}

void TTickerMarquee::SetRightToLeft(bool value) {
    Guard g(lock_);
    if (value == rightToLeft_) return;
    rightToLeft_ = value;
    // The offsets stay valid, because PaintPlan mirrors only the final rectangles.
    UnprepareAll();
    RecalcVisible();
    Invalidate();
}

void TTickerMarquee::SetColor(html::TColorRGB color) {
    Guard g(lock_);
    color_ = color;
    UnprepareAll();
    RecalcVisible();
    Invalidate();
}

void TTickerMarquee::SetFont(const html::THtmlFont& font, html::TColorRGB color) {
    Guard g(lock_);
    font_ = font;
    fontColor_ = color;
    UnprepareAll();
    RecalcVisible();
    Invalidate();
}

void TTickerMarquee::SetHandleAllocated(bool value) {
    Guard g(lock_);
    handleAllocated_ = value;
    if (host_) host_->UpdateTimer(false);
}

void TTickerMarquee::SetLoading(bool value) {
    Guard g(lock_);
    loading_ = value;
    if (host_) host_->UpdateTimer(false);
}

bool TTickerMarquee::TimerWanted() const noexcept {
    return active_ && handleAllocated_ && !loading_ && items_.Count() > 0;
}

// A visible count of 0 is what makes the next working Tick start again from item 0.
void TTickerMarquee::ClearScrollState() noexcept {
    oldestIndex_ = newestIndex_ = 0;
    oldestOffset_ = newestOffset_ = 0;
    visibleCount_ = 0;
    loopsStarted_ = loopsEnded_ = 0;
}

void TTickerMarquee::Reset() {
    Guard g(lock_);
    UnprepareAll();
    ClearScrollState();
    Invalidate();
}

void TTickerMarquee::Invalidate() {
    if (host_) host_->Invalidate();
}

int TTickerMarquee::Extent() const {
    return orientation_ == moHorizontal ? clientSize_.Width : clientSize_.Height;
}

void TTickerMarquee::UnprepareAll() noexcept {
    for (int i = 0; i < items_.Count(); ++i) items_[i].Unprepare();
}

// Renders on demand, possibly on the timer thread. Without a host, or when the host leaves the
// item unprepared, it counts as 1 by 1.
int TTickerMarquee::SizeOf(int index) {
    TMarqueeItem& item = items_[index];
    if (!item.Prepared()) {
        if (host_) host_->PrepareItem(item);
        if (!item.Prepared()) item.SetPrepared(1, 1, {}, nullptr);
    }
    return orientation_ == moHorizontal ? item.Width() : item.Height();
}

int TTickerMarquee::AcrossOf(int index) {
    // Called only to have the item prepared; its result is not needed.
    SizeOf(index);
    const TMarqueeItem& item = items_[index];
    return orientation_ == moHorizontal ? item.Height() : item.Width();
}

// Gaps stay 0 until Resize or a spacing or orientation setter gets here. An extent of 250 at 30
// percent gives 75.
void TTickerMarquee::RecalcGaps() {
    const long long extent = std::max(0, Extent());
    gapItems_ = static_cast<int>(extent * spacing_ / 100);
    gapLoops_ = static_cast<int>(extent * loopSpacing_ / 100);
}

void TTickerMarquee::Resize(TSize client) {
    Guard g(lock_);
    clientSize_ = {std::max(0, client.Width), std::max(0, client.Height)};
    if (orientation_ == moVertical) UnprepareAll();  // wrapped to the width
    RecalcGaps();
    RecalcVisible();
    Invalidate();
}

// Keeps the newest item where it is and walks back from it, counting items until one would already
// have left or its loop has ended.
void TTickerMarquee::RecalcVisible() {
    const int n = items_.Count();
    if (visibleCount_ == 0 || n == 0) return;
    if (newestIndex_ >= n || oldestIndex_ >= n) {
        ClearScrollState();
        return;
    }
    const int extent = Extent();
    int index = newestIndex_;
    int offset = newestOffset_;
    int visible = 1;
    std::uint32_t loop = loopsStarted_;
    // Never further back than the loops still running; each step moves back by at least one
    // pixel, so this ends.
    const long long limit = static_cast<long long>(n) * (loopsStarted_ - std::min(loopsStarted_, loopsEnded_) + 1);
    for (long long guard = 0; guard < limit; ++guard) {
        int prev = index - 1;
        int gap = gapItems_;
        if (index == 0) {
            // Here index is the first item of its loop, so its predecessor belongs to the loop
            // before. With 3 loops started and 1 ended, the walk may go from loop 3 into loop 2
            // but stops at the start of loop 2.
            if (loop <= loopsEnded_ + 1) break;
            prev = n - 1;
            gap = gapLoops_;
        }
        const int prevSize = SizeOf(prev);
        const long long prevOffset = static_cast<long long>(offset) + gap + prevSize;
        if (prevOffset >= static_cast<long long>(prevSize) + extent) break;  // already gone
        if (index == 0) --loop;
        index = prev;
        offset = static_cast<int>(prevOffset);
        ++visible;
    }
    oldestIndex_ = index;
    oldestOffset_ = offset;
    visibleCount_ = visible;
}

void TTickerMarquee::ItemChanged(TMarqueeItem& item) {
    Guard g(lock_);
    item.Unprepare();
    RecalcVisible();
    Invalidate();
}

void TTickerMarquee::ItemsChanged() {
    const int n = items_.Count();
    // Must come before RecalcVisible and the next paint, since a deletion can leave the stored
    // indices past the end.
    if (n == 0 || newestIndex_ >= n || oldestIndex_ >= n) ClearScrollState();
    RecalcVisible();
    // The item count is part of TimerWanted(), so the first item can start the timer and removing
    // the last can stop it.
    if (host_) host_->UpdateTimer(false);
    Invalidate();
}

TTickResult TTickerMarquee::Tick() {
    TTickResult r;
    // Only tried, because the UI thread calls UpdateTimer while holding this lock: if stopping the
    // timer waits for a running tick, a tick waiting for the lock would block both threads.
    std::unique_lock<std::recursive_mutex> l(lock_, std::try_to_lock);
    if (!l.owns_lock()) return r;
    const int n = items_.Count();
    if (!timerRunning_ || !active_ || n == 0) return r;
    r.Ran = true;
    const int extent = Extent();
    if (visibleCount_ == 0) {  // start from an empty area
        oldestIndex_ = newestIndex_ = 0;
        oldestOffset_ = newestOffset_ = 0;
        ++loopsStarted_;
        visibleCount_ = 1;
    }
    const int step = std::max<int>(1, step_);  // a step of 0 moves like 1
    oldestOffset_ += step;
    newestOffset_ += step;
    r.Scrolled = step;

    const int oldestSize = SizeOf(oldestIndex_);
    // With an extent of 200, size 50, gap 20 and step 3, the item leaves at offset 252. The next
    // one then becomes the oldest at 252 - 50 - 20 = 182, exactly where it already is.
    if (oldestOffset_ >= oldestSize + extent) {  // the oldest item has left
        oldestOffset_ -= oldestSize;
        --visibleCount_;
        if (++oldestIndex_ >= n) {
            oldestIndex_ = 0;
            ++loopsEnded_;
            r.Wrapped = true;
            if (numLoops_ > 0 && loopsEnded_ >= numLoops_) {
                // Set directly, because SetActive would call the host and raise an event on the
                // timer thread. The loop counters return to 0, so the next activation runs the
                // full number of loops again.
                active_ = false;
                loopsStarted_ = loopsEnded_ = 0;
                r.Deactivated = true;
                pendingDeactivation_ = true;
            }
            oldestOffset_ -= gapLoops_;
        } else {
            oldestOffset_ -= gapItems_;
        }
    }

    if (active_) {  // a new item may enter
        const bool newestIsLast = newestIndex_ == n - 1;
        const int gap = newestIsLast ? gapLoops_ : gapItems_;
        const int newestSize = SizeOf(newestIndex_);
        // Within a loop the next item may always follow; after the last item, only if another loop
        // is allowed. With size 50, gap 20 and step 3 it enters at offset 72 and starts at 2, so
        // the overshoot is not lost.
        if (newestOffset_ >= newestSize + gap && (numLoops_ == 0 || loopsStarted_ < numLoops_ || !newestIsLast)) {
            newestOffset_ -= newestSize + gap;
            if (++newestIndex_ >= n) {
                newestIndex_ = 0;
                ++loopsStarted_;
            }
            ++visibleCount_;
        }
    }
    return r;
}

void TTickerMarquee::RaiseWrap() {
    if (OnWrap) OnWrap();
}

void TTickerMarquee::CompleteDeactivation() {
    {
        Guard g(lock_);
        if (!pendingDeactivation_) return;  // activated again in the meantime
        pendingDeactivation_ = false;
        // The tick could not do this itself, since the host's timer may be changed on the UI
        // thread only.
        if (host_) host_->UpdateTimer(false);
    }
    if (OnMarqueeDeactivated) OnMarqueeDeactivated(false);
}

std::vector<TPlacedItem> TTickerMarquee::PaintPlan() {
    Guard g(lock_);
    std::vector<TPlacedItem> plan;
    const int n = items_.Count();
    if (visibleCount_ == 0 || n == 0 || newestIndex_ >= n) return plan;
    const int extent = Extent();
    const bool horizontal = orientation_ == moHorizontal;
    const int across = horizontal ? clientSize_.Height : clientSize_.Width;
    long long pos = newestOffset_;
    int index = newestIndex_;
    for (int k = 0; k < visibleCount_; ++k) {
        const int size = SizeOf(index);
        const int acrossSize = AcrossOf(index);
        const long long lead = extent - pos;  // leading edge from the start of the area
        if (lead + size <= 0) break;        // this one and all older ones have passed the edge
        // An item larger than the area across gets a negative start when centred and is cut on
        // both sides.
        int a = (across - acrossSize) / 2;
        if (items_[index].Alignment() == maLeftOrTop) a = 0;
        else if (items_[index].Alignment() == maRightOrBottom) a = across - acrossSize;
        const int l = static_cast<int>(lead);
        TRect rect;
        if (horizontal) {
            // With an extent of 200, lead 128 and size 50, the item covers 128 to 178, or 22 to 72
            // when mirrored.
            const int x = rightToLeft_ ? extent - l - size : l;
            rect = {x, a, x + size, a + acrossSize};
        } else {
            rect = {a, l, a + acrossSize, l + size};
        }
        // An item at offset 0 has no pixel inside yet; it counts as visible but is not drawn.
        if (lead < extent) plan.push_back({index, rect});
        const int prev = index == 0 ? n - 1 : index - 1;
        // Uses index before it moves on: stepping back from item 0 crosses a loop boundary and
        // takes the loop gap.
        pos += (index == 0 ? gapLoops_ : gapItems_) + SizeOf(prev);
        index = prev;
    }
    return plan;
}

std::string TTickerMarquee::LinkAt(int x, int y) {
    Guard g(lock_);
    for (const TPlacedItem& p : PaintPlan()) {
        if (!p.Rect.Contains(x, y)) continue;
        const html::TMiniLinks& links = items_[p.Index].Links();
        // Links are stored in item coordinates, so the item's corner is subtracted first.
        const int i = links.IndexOfLinkAt(x - p.Rect.Left, y - p.Rect.Top);
        if (i >= 0) return links[i].Link;
    }
    return {};
}

bool TTickerMarquee::UpdateActiveLink(int x, int y, bool mouseInside) {
    bool entered = false, left = false, link = false;
    {
        Guard g(lock_);
        // Both changes must be worked out before mouseInside_ is overwritten; the events follow
        // once the lock is released.
        entered = mouseInside && !mouseInside_;
        left = !mouseInside && mouseInside_;
        mouseInside_ = mouseInside;
        activeLink_ = mouseInside ? LinkAt(x, y) : std::string();
        link = !activeLink_.empty();
    }
    if (entered && OnMouseEnter) OnMouseEnter();
    if (left && OnMouseLeave) OnMouseLeave();
    return link;
}

// Uses the link found by the last UpdateActiveLink, even if the contents have scrolled since. The
// copy keeps the text intact if the handler changes the active link.
std::string TTickerMarquee::ClickActiveLink() {
    std::string link;
    {
        Guard g(lock_);
        link = activeLink_;
    }
    if (link.empty()) return {};
    if (OnLink) {
        OnLink(link);
        return {};
    }
    return link;
}

}  // namespace quillon::ticker
