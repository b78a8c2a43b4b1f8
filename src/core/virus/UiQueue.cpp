#include "virus/UiQueue.h"

#include <utility>

namespace quillon::virus {

bool TUiQueue::Post(std::function<void()> step) {
    bool wasEmpty;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        wasEmpty = steps_.empty();
        steps_.push_back(std::move(step));
    }
    if (wasEmpty && wake_) wake_();
    return true;
}

int TUiQueue::RunPending() {
    std::deque<std::function<void()>> now;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return 0;
        now.swap(steps_);
    }
    int ran = 0;
    for (auto& step : now) {
        // A step may close the queue (the window closes from a step): the rest is dropped.
        if (Closed()) break;
        if (step) step();
        ++ran;
    }
    return ran;
}

void TUiQueue::Close() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(steps_);
    }
    // Destroyed outside the lock: a step's captures may be large.
}

bool TUiQueue::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace quillon::virus
