#pragma once
// The thread of a monitor: gathers, hands the result to the UI thread and waits for the
// handler (a message posted to a hidden message-only window created on the UI thread, and an
// event the window sets when the handler has returned), then sleeps the interval. Created
// suspended. Destroying it (UI thread) ends the thread; a delivery still queued goes with the
// window without running the handler, so no event reaches a freed owner.
// An owner class keeps this as its last member, so that the thread ends before the state the
// gather function uses is destroyed.

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/IntervalMonitor.h"
#include "win32/ui/BaseWindow.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

class TMonitorThread final : public IIntervalMonitor, private BaseWindow<TMonitorThread> {
public:
    enum class Com { None, Apartment };  // COM on the monitor thread (shell calls need it)

    // `gather` runs on the monitor thread; exceptions from it are swallowed. Must be constructed
    // on the UI thread, which must pump messages for deliveries to arrive.
    TMonitorThread(unsigned intervalMs, std::function<void()> gather, Com com = Com::None);
    ~TMonitorThread() override;
    TMonitorThread(const TMonitorThread&) = delete;
    TMonitorThread& operator=(const TMonitorThread&) = delete;

    unsigned Interval() const override { return interval_.load(); }
    void SetInterval(unsigned milliseconds) override { interval_.store(milliseconds); }
    void SetOnInterval(std::function<void()> handler) override { onInterval_ = std::move(handler); }
    void Resume() override;
    void RunPendingDeliveries() override;

    // Number of completed gatherings (any thread); for tests and diagnostics.
    unsigned long Gatherings() const { return gatherings_.load(); }

private:
    friend class BaseWindow<TMonitorThread>;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    static DWORD WINAPI ThreadMain(void* self) noexcept;
    void Run() noexcept;

    struct WindowTraits {
        static HWND invalid() noexcept { return nullptr; }
        static void close(HWND h) noexcept { ::DestroyWindow(h); }
    };

    std::function<void()> gather_;      // monitor thread
    std::function<void()> onInterval_;  // UI thread
    std::atomic<unsigned> interval_;
    std::atomic<bool> stopping_{false};
    std::atomic<unsigned long> gatherings_{0};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // UI thread; false once freed
    Com com_;
    unique_any<HWND, WindowTraits> window_;  // message-only, owned by the UI thread
    unique_handle stopEvent_;       // manual reset
    unique_handle deliveredEvent_;  // auto reset: the handler has returned
    unique_handle thread_;
};

}  // namespace quillon::win32
