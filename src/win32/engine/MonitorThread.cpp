#include "win32/engine/MonitorThread.h"

#include <objbase.h>

namespace quillon::win32 {

namespace {
constexpr UINT kDeliverMessage = WM_APP + 1;
constexpr wchar_t kClassName[] = L"QuillonMonitorDelivery";
}  // namespace

TMonitorThread::TMonitorThread(unsigned intervalMs, std::function<void()> gather, Com com)
    : gather_(std::move(gather)), interval_(intervalMs), com_(com) {
    stopEvent_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    deliveredEvent_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (RegisterWindowClass(kClassName, nullptr, nullptr, 0))
        window_.reset(CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleW(nullptr), this));
}

TMonitorThread::~TMonitorThread() {
    *alive_ = false;
    stopping_.store(true);
    // The monitor thread waits for the stop event in every wait, also while a delivery is
    // queued or running, so it ends without the UI thread pumping (even when this runs inside
    // our own handler).
    if (stopEvent_) SetEvent(stopEvent_.get());
    if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
    // window_ goes after this, and with it a delivery still queued: no event for a freed object.
}

void TMonitorThread::Resume() {
    if (thread_ || stopping_.load() || !window_ || !stopEvent_ || !deliveredEvent_) return;
    thread_.reset(CreateThread(nullptr, 0, &TMonitorThread::ThreadMain, this, 0, nullptr));
}

void TMonitorThread::RunPendingDeliveries() {
    if (!window_) return;
    MSG msg;
    while (PeekMessageW(&msg, window_.get(), kDeliverMessage, kDeliverMessage, PM_REMOVE)) DispatchMessageW(&msg);
}

LRESULT TMonitorThread::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kDeliverMessage) return DefWindowProcW(hwnd_, msg, wp, lp);
    if (stopping_.load()) return 0;
    // The handler may free this monitor (a shutdown inside a nested message loop): run a copy,
    // and touch no member afterwards unless the monitor is still alive.
    const std::shared_ptr<bool> alive = alive_;
    try {
        const std::function<void()> handler = onInterval_;
        if (handler) handler();
    } catch (...) {  // a failing handler must not stop the monitor
    }
    if (*alive) SetEvent(deliveredEvent_.get());
    return 0;
}

DWORD WINAPI TMonitorThread::ThreadMain(void* self) noexcept {
    static_cast<TMonitorThread*>(self)->Run();
    return 0;
}

void TMonitorThread::Run() noexcept {
    const bool comReady =
        com_ == Com::Apartment && SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    const HWND target = window_.get();
    const HANDLE waits[2] = {stopEvent_.get(), deliveredEvent_.get()};
    while (!stopping_.load()) {
        try {
            if (gather_) gather_();
        } catch (...) {  // a failing gathering is skipped; the next interval tries again
        }
        gatherings_.fetch_add(1);
        if (stopping_.load()) break;
        // Hand over to the UI thread and wait until its handler has returned (or we are stopped).
        if (PostMessageW(target, kDeliverMessage, 0, 0) &&
            WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            break;
        if (WaitForSingleObject(stopEvent_.get(), interval_.load()) != WAIT_TIMEOUT) break;
    }
    if (comReady) CoUninitialize();
}

}  // namespace quillon::win32
