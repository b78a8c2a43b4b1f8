/*
 * Runs each blink on its own thread, which never changes the button itself: it sends the window
 * one message per step, and OnStepMessage sets Visible and repaints. The threads share one cancel
 * event, checked before each send and waited on in place of a sleep. jobs_ belongs to the UI
 * thread alone and has no lock.
 */
#include "win32/ui/ButtonBlinker.h"

namespace quillon::win32 {

struct ButtonBlinker::Job {
    ButtonBlinker* owner = nullptr;
    ui::TGlowButton* button = nullptr;
    unique_handle thread;
};

ButtonBlinker::ButtonBlinker(HWND uiWindow, UINT message, std::function<void()> repaint)
    : window_(uiWindow), message_(message), repaint_(std::move(repaint)),
      cancel_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

ButtonBlinker::~ButtonBlinker() {
    // The event stays set, so a thread pausing between steps wakes at once instead of finishing
    // its 500 ms.
    SetEvent(cancel_.get());
    // A thread may be inside SendMessage to this (UI) thread: keep serving sent messages while
    // waiting, so it returns, sees the cancel event and ends. The step handler ignores them now.
    for (auto& job : jobs_) {
        HANDLE h = job->thread.get();
        while (MsgWaitForMultipleObjects(1, &h, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            // Peeking delivers the waiting sent messages to their window procedures; msg itself is
            // not used.
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
}

bool ButtonBlinker::AnimateW7Button(ui::TGlowButton& button) {
    Reap();
    auto job = std::make_unique<Job>();
    job->owner = this;
    job->button = &button;
    job->thread.reset(CreateThread(nullptr, 0, &ThreadMain, job.get(), 0, nullptr));
    if (!job->thread) return false;
    // The thread may already run, but its first message is served only once this thread handles
    // messages again, so OnStepMessage finds the job listed. Moving the unique_ptr leaves the Job
    // at its address.
    jobs_.push_back(std::move(job));
    return true;
}

DWORD WINAPI ButtonBlinker::ThreadMain(void* param) {
    auto* job = static_cast<Job*>(param);
    ButtonBlinker* self = job->owner;
    auto step = [&](bool visible) {
        if (WaitForSingleObject(self->cancel_.get(), 0) == WAIT_OBJECT_0) return false;
        SendMessageW(self->window_, self->message_, visible ? 1 : 0, reinterpret_cast<LPARAM>(job->button));
        return true;
    };
    auto sleep = [&] { return WaitForSingleObject(self->cancel_.get(), kStepMs) == WAIT_TIMEOUT; };
    for (int idxQ = 0; idxQ < 4; ++idxQ) {
        if (!step(idxQ % 2 == 1) || !sleep()) return 0;
    }
    if (sleep()) step(true);
    return 0;
}

LRESULT ButtonBlinker::OnStepMessage(WPARAM wp, LPARAM lp) {
    if (WaitForSingleObject(cancel_.get(), 0) == WAIT_OBJECT_0) return 0;
    auto* button = reinterpret_cast<ui::TGlowButton*>(lp);
    // Only buttons of running jobs are touched: a stray message carries nothing we trust.
    for (const auto& job : jobs_)
        if (job->button == button) {
            button->Visible = wp != 0;
            if (repaint_) repaint_();
            break;
        }
    return 0;
}

void ButtonBlinker::Reap() {
    // A Job may be freed only after its thread has ended, since the thread reads it until then.
    std::erase_if(jobs_, [](const std::unique_ptr<Job>& j) { return WaitForSingleObject(j->thread.get(), 0) == WAIT_OBJECT_0; });
}

std::size_t ButtonBlinker::RunningBlinks() {
    Reap();
    return jobs_.size();
}

}  // namespace quillon::win32
