#pragma once
// A fake clock for timer models: Advance(ms) fires every attached timer whenever its interval
// elapses, in time order, as the system's timers would. Nothing sleeps.

#include <cstdint>
#include <vector>

#include "ui/Timer.h"

namespace quillon::test {

class FakeClock {
public:
    // The timer must outlive the clock; its OnChange is taken over.
    void Attach(ui::TTimer& timer) {
        entries_.push_back({&timer, timer.Enabled() ? now_ + timer.Interval() : -1});
        const std::size_t index = entries_.size() - 1;
        timer.OnChange = [this, index](ui::TTimer& t) { entries_[index].due = t.Enabled() ? now_ + t.Interval() : -1; };
    }

    void Advance(std::int64_t ms) {
        const std::int64_t target = now_ + ms;
        for (;;) {
            Entry* next = nullptr;
            for (Entry& e : entries_)
                if (e.due >= 0 && e.due <= target && (!next || e.due < next->due)) next = &e;
            if (!next) break;
            now_ = next->due;
            next->due = now_ + next->timer->Interval();  // a handler that restarts the timer overrides this
            next->timer->Fire();
        }
        now_ = target;
    }

    std::int64_t Now() const { return now_; }

private:
    struct Entry {
        ui::TTimer* timer;
        std::int64_t due;  // -1 while disabled
    };
    std::vector<Entry> entries_;
    std::int64_t now_ = 0;
};

}  // namespace quillon::test
