#pragma once
// A plain top-level test window that hands its messages to a callback, and a message pump that
// runs for a while or until a condition holds.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace quillon::uitest {

class TestWindow {
public:
    using Handler = std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)>;
    explicit TestWindow(Handler handler = {});
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND hwnd() const { return hwnd_; }
    Handler handler;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
};

// Pumps messages until `done` returns true or `timeoutMs` passed; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
void PumpFor(DWORD ms);

// The pixels of `screen` (screen pixels) as they are shown: 0xRRGGBB, rows top-down.
std::vector<std::uint32_t> GrabScreen(const RECT& screen);

}  // namespace quillon::uitest
