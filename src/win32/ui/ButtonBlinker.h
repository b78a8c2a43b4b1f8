#pragma once
// AnimateW7Button: blinks a button from a background thread. The thread only sleeps and makes
// synchronous calls to the UI thread (hidden, shown, hidden, shown, 500 ms apart, and shown once
// more after another 500 ms). Destroying the blinker cancels every running blink and waits for
// its thread; a blink never touches its button after that. Several blinks may run at once.

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/GlowButton.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {

class ButtonBlinker {
public:
    // Steps arrive at `uiWindow` as `message` (sent, not posted); its window procedure hands them
    // to OnStepMessage. `repaint` runs on the UI thread after each step. UI thread only.
    ButtonBlinker(HWND uiWindow, UINT message, std::function<void()> repaint);
    ~ButtonBlinker();
    ButtonBlinker(const ButtonBlinker&) = delete;
    ButtonBlinker& operator=(const ButtonBlinker&) = delete;

    // `button` must outlive this blinker. Returns false when no thread could be started.
    bool AnimateW7Button(ui::TGlowButton& button);
    LRESULT OnStepMessage(WPARAM wp, LPARAM lp);
    // Threads that have ended are released here and at the next blink.
    std::size_t RunningBlinks();

    static constexpr DWORD kStepMs = 500;

private:
    struct Job;
    static DWORD WINAPI ThreadMain(void* param);
    void Reap();

    HWND window_;
    UINT message_;
    std::function<void()> repaint_;
    unique_handle cancel_;  // manual-reset: set when the blinker goes away
    std::vector<std::unique_ptr<Job>> jobs_;
};

}  // namespace quillon::win32
