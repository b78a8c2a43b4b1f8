#pragma once
// The UI thread's queue for steps handed over by worker threads: Post() from any thread never
// waits for the step; RunPending() on the UI thread runs the steps in the order posted. Once
// closed (the window is going) posted and pending steps are dropped unrun, so no step reaches
// a destroyed window. Shared by the posters and the window (std::shared_ptr).

#include <deque>
#include <functional>
#include <mutex>

namespace quillon::virus {

class TUiQueue {
public:
    // `wake` is called (on the posting thread, outside the lock) when a step arrives at an empty
    // queue; the host posts itself a message there and calls RunPending when it arrives.
    explicit TUiQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

    // Any thread. False when the queue is closed (the step was dropped).
    bool Post(std::function<void()> step);
    // UI thread. Runs the steps pending now (steps they post run at the next call); returns how
    // many ran.
    int RunPending();
    // UI thread. Drops everything pending and refuses later posts.
    void Close();
    bool Closed() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> steps_;
    std::function<void()> wake_;
    bool closed_ = false;
};

}  // namespace quillon::virus
