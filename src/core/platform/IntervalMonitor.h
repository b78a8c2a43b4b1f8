#pragma once
// The life of a monitor thread as its owner sees it: created suspended, resumed once, and
// delivering its interval event on the UI thread while the monitor thread waits.

#include <functional>

namespace quillon {

class IIntervalMonitor {
public:
    virtual ~IIntervalMonitor() = default;

    // Milliseconds the monitor thread sleeps after each delivery.
    virtual unsigned Interval() const = 0;
    virtual void SetInterval(unsigned milliseconds) = 0;
    // UI thread only. The handler runs on the UI thread; the monitor thread waits until it returns.
    virtual void SetOnInterval(std::function<void()> handler) = 0;
    // Starts sampling (a new monitor is suspended). UI thread only; a second call does nothing.
    virtual void Resume() = 0;
    // Runs the deliveries waiting for the UI thread now (the shutdown's first step). UI thread only.
    virtual void RunPendingDeliveries() = 0;
};

}  // namespace quillon
