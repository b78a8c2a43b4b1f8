#pragma once
// Model of a window timer. The Win32 binding starts or stops a system timer from OnChange and
// calls Fire() when it elapses; tests fire it directly or through a fake clock. UI thread only.

#include <functional>
#include <string>
#include <utility>

namespace quillon::ui {

class TTimer {
public:
    TTimer(std::string name, unsigned intervalMs, bool enabled)
        : name_(std::move(name)), interval_(intervalMs), enabled_(enabled) {}
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    const std::string& Name() const { return name_; }
    bool Enabled() const { return enabled_; }
    unsigned Interval() const { return interval_; }  // milliseconds

    // Setting the state it already has changes nothing (a running timer keeps its phase).
    void SetEnabled(bool on) {
        if (on == enabled_) return;
        enabled_ = on;
        if (OnChange) OnChange(*this);
    }
    // A new interval restarts an enabled timer.
    void SetInterval(unsigned ms) {
        if (ms == interval_) return;
        interval_ = ms;
        if (OnChange) OnChange(*this);
    }

    // The elapsed event: runs the handler while the timer is enabled.
    void Fire() {
        if (enabled_ && OnTimer) OnTimer();
    }

    std::function<void()> OnTimer;
    // Notified after Enabled or Interval changed (one listener: the binding or a fake clock).
    std::function<void(TTimer&)> OnChange;

private:
    std::string name_;
    unsigned interval_;
    bool enabled_;
};

}  // namespace quillon::ui
