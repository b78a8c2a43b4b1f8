#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "ui/ticker/TickerMarquee.h"
#include "ui/ticker/TickerResult.h"

namespace quillon::ticker {
namespace {

// Items are as wide as their text is long times ten, 10 pixels high; the timer runs exactly
// when the model wants it.
class FakeHost : public ITickerHost {
public:
    TSize ClientSize() const override { return {200, 20}; }
    void PrepareItem(TMarqueeItem& item) override {
        ++prepared;
        html::TMiniLinks links;
        if (item.Text() == "link") links.Add("go", {0, 0, 10, 10});
        item.SetPrepared(static_cast<int>(item.Text().size()) * 10, 10, std::move(links), nullptr);
    }
    void UpdateTimer(bool restart) override {
        if (model) model->SetTimerRunning(model->TimerWanted());
        restarts += restart;
    }
    void Invalidate() override {}
    TTickerMarquee* model = nullptr;
    int prepared = 0;
    int restarts = 0;
};

struct Ticker {
    explicit Ticker(TTimerCaps caps = {1, 1000000}) : m(&host, caps) {
        host.model = &m;
        m.Resize({200, 20});
        m.SetHandleAllocated(true);
        m.OnMarqueeDeactivated = [this](bool a) { events.push_back(a); };
        m.OnWrap = [this] { ++wraps; };
    }
    // Ticks until the ticker stops (at most `limit` ticks), handing events over like the UI thread.
    int RunUntilStopped(int limit) {
        for (int i = 1; i <= limit; ++i) {
            const TTickResult r = m.Tick();
            if (r.Wrapped) m.RaiseWrap();
            if (r.Deactivated) {
                m.CompleteDeactivation();
                return i;
            }
        }
        return -1;
    }
    FakeHost host;
    TTickerMarquee m;
    std::vector<bool> events;
    int wraps = 0;
};

TEST(TickerMarquee, TwoLoopsOfOneItemStartAndStopOnce) {
    Ticker t;
    t.m.SetNumLoops(2);
    t.m.Items().Add().SetText("abcde");  // 50 pixels
    t.m.SetActive(true);
    EXPECT_EQ(t.events, std::vector<bool>{true});
    // the first copy leaves after 50 + 200 pixels, the second enters one loop gap (200)
    // behind it and leaves 250 pixels later
    EXPECT_EQ(t.RunUntilStopped(10000), 500);
    EXPECT_EQ(t.events, (std::vector<bool>{true, false}));
    EXPECT_EQ(t.wraps, 2);
    EXPECT_FALSE(t.m.Active());
    EXPECT_EQ(t.m.VisibleCount(), 0);
    EXPECT_FALSE(t.m.Tick().Ran);  // the timer has been stopped
}

TEST(TickerMarquee, ItemsFollowEachOtherWithTheirGaps) {
    Ticker t;
    t.m.SetSpacing(10);      // 20 pixels
    t.m.SetLoopSpacing(50);  // 100 pixels
    t.m.Items().LoadFromStrings({"aaaa", "bb"}, msText);
    t.m.SetActive(true);
    for (int i = 0; i < 70; ++i) t.m.Tick();
    // "aaaa" (40) entered 70 pixels ago; "bb" entered after 40 + 20 pixels
    EXPECT_EQ(t.m.VisibleCount(), 2);
    const auto plan = t.m.PaintPlan();
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].Index, 1);
    EXPECT_EQ(plan[0].Rect, (TRect{190, 5, 210, 15}));  // centred across
    EXPECT_EQ(plan[1].Rect, (TRect{130, 5, 170, 15}));
    EXPECT_EQ(t.m.Items().SaveToStrings(), (std::vector<std::string>{"aaaa", "bb"}));

    t.m.SetRightToLeft(true);  // moves towards the right
    EXPECT_EQ(t.m.PaintPlan()[1].Rect, (TRect{30, 5, 70, 15}));
    t.m.Items()[0].SetAlignment(maLeftOrTop);
    EXPECT_EQ(t.m.PaintPlan()[1].Rect.Top, 0);
}

TEST(TickerMarquee, StepIntervalAndLock) {
    Ticker t({5, 1000});
    t.m.Items().Add().SetText("x");
    t.m.SetActive(true);
    t.m.SetStep(0);  // taken as 1
    EXPECT_EQ(t.m.Tick().Scrolled, 1);
    EXPECT_EQ(t.m.NewestOffset(), 1);
    t.m.SetStep(3);
    t.m.Tick();
    EXPECT_EQ(t.m.NewestOffset(), 4);

    t.m.SetInterval(1);  // below the system minimum
    EXPECT_EQ(t.m.Interval(), 5u);
    EXPECT_EQ(t.m.TimerResolution(), 5u);
    t.m.SetInterval(5000);
    EXPECT_EQ(t.m.Interval(), 1000u);
    EXPECT_EQ(t.m.TimerResolution(), 100u);
    EXPECT_EQ(t.host.restarts, 2);  // each change restarted the running timer

    // held by another thread: the tick skips instead of waiting
    std::promise<void> locked, release;
    std::thread holder([&] {
        t.m.Lock();
        locked.set_value();
        release.get_future().wait();
        t.m.Unlock();
    });
    locked.get_future().wait();
    EXPECT_FALSE(t.m.Tick().Ran);
    EXPECT_FALSE(t.m.TryLock());
    release.set_value();
    holder.join();
    EXPECT_TRUE(t.m.Tick().Ran);
}

TEST(TickerMarquee, ActivationNeedsHandleAndItems) {
    Ticker t;
    t.m.SetActive(true);
    EXPECT_FALSE(t.m.TimerWanted());  // no item
    EXPECT_FALSE(t.m.Tick().Ran);
    t.m.Items().Add().SetText("a");
    EXPECT_TRUE(t.m.TimerWanted());
    t.m.SetLoading(true);
    EXPECT_FALSE(t.m.TimerWanted());
    t.m.SetLoading(false);
    t.m.SetHandleAllocated(false);
    EXPECT_FALSE(t.m.TimerWanted());
    t.m.SetHandleAllocated(true);
    t.m.SetActive(true);  // no change: no event
    EXPECT_EQ(t.events, std::vector<bool>{true});
}

TEST(TickerMarquee, LinksUnderTheMouse) {
    Ticker t;
    t.m.Items().Add().SetText("link");  // 40 pixels, link in its first 10 x 10
    t.m.SetActive(true);
    for (int i = 0; i < 100; ++i) t.m.Tick();  // item at x 100..140, y 5..15
    EXPECT_EQ(t.m.LinkAt(105, 10), "go");
    EXPECT_EQ(t.m.LinkAt(115, 10), "");
    int enters = 0, leaves = 0;
    t.m.OnMouseEnter = [&] { ++enters; };
    t.m.OnMouseLeave = [&] { ++leaves; };
    EXPECT_TRUE(t.m.UpdateActiveLink(101, 6, true));
    EXPECT_FALSE(t.m.UpdateActiveLink(150, 6, true));  // still inside: no second enter
    EXPECT_TRUE(t.m.UpdateActiveLink(101, 6, true));
    std::string followed;
    t.m.OnLink = [&](const std::string& l) { followed = l; };
    EXPECT_EQ(t.m.ClickActiveLink(), "");
    EXPECT_EQ(followed, "go");
    t.m.OnLink = nullptr;
    EXPECT_EQ(t.m.ClickActiveLink(), "go");  // no handler: the control opens it
    EXPECT_FALSE(t.m.UpdateActiveLink(101, 6, false));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
}

TEST(TickerMarquee, ResizeRecountsVisibleItems) {
    Ticker t;
    t.m.SetSpacing(0);
    t.m.Items().LoadFromStrings({"aaaaa", "bbbbb", "ccccc"}, msText);  // 50 pixels each
    t.m.SetActive(true);
    for (int i = 0; i < 160; ++i) t.m.Tick();
    EXPECT_EQ(t.m.VisibleCount(), 3);  // offsets 160, 110, 60
    t.m.Resize({100, 20});             // "aaaaa" has now passed the left edge
    EXPECT_EQ(t.m.VisibleCount(), 2);
    EXPECT_EQ(t.m.OldestIndex(), 1);
    EXPECT_EQ(t.m.OldestOffset(), 110);
    EXPECT_EQ(t.m.GapBetweenLoops(), 100);
    EXPECT_EQ(t.m.PaintPlan()[1].Rect.Left, -10);
    t.m.Resize({200, 20});  // wide again: it is back, but never one from before the first loop
    EXPECT_EQ(t.m.VisibleCount(), 3);
    EXPECT_EQ(t.m.OldestIndex(), 0);
    t.m.Items().Delete(2);  // the newest index no longer exists: start again from an empty area
    EXPECT_EQ(t.m.VisibleCount(), 0);
}

TEST(TickerResult, TextsStartAndWindowState) {
    EXPECT_EQ(TickerResultText(1, "1,50 MB"), "Optimierung ergab <b>Verbesserung</b> von <b>1,50 MB</b>");
    EXPECT_EQ(TickerResultText(0, "0,00 B"), "Optimierung ergab <b>keine Verbesserung</b>");
    EXPECT_EQ(TickerResultText(-5, "x"), "Optimierung ergab <b>keine Verbesserung</b>");

    Ticker t;
    ConfigureResultTicker(t.m);
    EXPECT_EQ(t.m.Color(), 0x203653u);
    EXPECT_EQ(t.m.FontColor(), 0xFFFFFFu);
    EXPECT_EQ(t.m.NumLoops(), 2u);
    EXPECT_FALSE(t.m.Active());
    ShowTickerResult(t.m, "eins");
    ShowTickerResult(t.m, "zwei");  // reuses the first item
    ASSERT_EQ(t.m.Items().Count(), 1);
    EXPECT_EQ(t.m.Items()[0].Style(), msHTML);
    EXPECT_EQ(t.m.Items()[0].Text(), "zwei");
    EXPECT_EQ(t.events, std::vector<bool>{true});

    const struct {
        bool activated, busy, enabledNow, visible, enabled;
    } cases[] = {
        {true, false, true, true, true},     // the result already enabled the button: it stays
        {true, false, false, true, false},   // still disabled by the run's feedback: left so
        {true, true, true, true, false},     // an optimisation is running
        {false, false, false, false, true},
        {false, true, false, false, false},  // an optimisation is running: stays disabled
        {false, true, true, false, true},
    };
    for (const auto& c : cases) {
        const auto s = TickerActivationChanged(c.activated, c.busy, c.enabledNow);
        EXPECT_EQ(s.TickerVisible, c.visible);
        EXPECT_EQ(s.OptimizeEnabled, c.enabled);
    }
    // The result display enables the button and starts the ticker: in either order the button
    // ends enabled (a start that came second used to grey it until the ticker stopped).
    for (const bool tickerFirst : {true, false}) {
        bool enabled = false;  // disabled by the run's feedback
        auto start = [&] { enabled = TickerActivationChanged(true, false, enabled).OptimizeEnabled; };
        auto endFeedback = [&] { enabled = true; };
        if (tickerFirst) {
            start();
            endFeedback();
        } else {
            endFeedback();
            start();
        }
        EXPECT_TRUE(enabled) << (tickerFirst ? "ticker first" : "feedback first");
    }
}

}  // namespace
}  // namespace quillon::ticker
