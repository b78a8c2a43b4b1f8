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
    if (RegisterWindowClass(kClassName, nullptr, nullptr, 0))
        window_.reset(CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleW(nullptr), this));
}

TMonitorThread::~TMonitorThread() {
    stopping_.store(true);
    if (stopEvent_) SetEvent(stopEvent_.get());
    if (thread_) {
        // Destroyed from inside our own handler: release the waiting monitor thread first.
        if (inDelivery_) ReplyMessage(0);
        // The monitor thread may be blocked in SendMessage to us: keep answering sent messages
        // (the handler no longer runs) until the thread has ended.
        HANDLE thread = thread_.get();
        for (;;) {
            const DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
            if (r != WAIT_OBJECT_0 + 1) break;  // ended (or the wait failed)
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    // window_ is destroyed after this; the thread that could send to it has ended.
}

void TMonitorThread::Resume() {
    if (thread_ || stopping_.load() || !window_ || !stopEvent_) return;
    thread_.reset(CreateThread(nullptr, 0, &TMonitorThread::ThreadMain, this, 0, nullptr));
}

void TMonitorThread::RunPendingDeliveries() {
    MSG msg;
    // Dispatches every message sent to this thread's windows that is waiting, ours included.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

LRESULT TMonitorThread::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kDeliverMessage) return DefWindowProcW(hwnd_, msg, wp, lp);
    if (stopping_.load() || !onInterval_ || inDelivery_) return 0;
    inDelivery_ = true;
    try {
        onInterval_();
    } catch (...) {  // a failing handler must not stop the monitor
    }
    inDelivery_ = false;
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
    while (!stopping_.load()) {
        try {
            if (gather_) gather_();
        } catch (...) {  // a failing gathering is skipped; the next interval tries again
        }
        gatherings_.fetch_add(1);
        if (stopping_.load()) break;
        SendMessageW(target, kDeliverMessage, 0, 0);  // returns when the handler has returned
        if (WaitForSingleObject(stopEvent_.get(), interval_.load()) != WAIT_TIMEOUT) break;
    }
    if (comReady) CoUninitialize();
}

}  // namespace quillon::win32
