#pragma once
// Shared pieces of the Hooklet tests: the library beside the test program, receiver windows
// that record the hook messages they get, a visible target window and real mouse input.

#include <windows.h>

#include <string>
#include <vector>

#include "../ui_window/TestWindow.h"
#include "hook/HookTypes.h"

namespace quillon::hooktest {

std::wstring BesideTestProgram(const wchar_t* fileName);

// Hooklet.dll loaded by full path with its exports; unloaded again at the end.
struct Hooklet {
    Hooklet();
    ~Hooklet();
    Hooklet(const Hooklet&) = delete;
    Hooklet& operator=(const Hooklet&) = delete;
    bool Loaded() const { return module && Attach && Detach && LastError; }

    HMODULE module = nullptr;
    std::int32_t(WINAPI* Attach)(hook::THookType, HWND, BOOLEAN) = nullptr;
    std::int32_t(WINAPI* Detach)(hook::THookType, HWND) = nullptr;
    DWORD(WINAPI* LastError)() = nullptr;
};

struct HookEvent {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A hidden window that records every message numbered WM_USER or above.
class Receiver {
public:
    // `reply`: what the window answers to a hook message (counts for filtering receivers).
    explicit Receiver(LRESULT reply = 0);
    HWND hwnd() const { return window_.hwnd(); }
    std::vector<HookEvent> events;
    // The first recorded event with this message number, or null.
    const HookEvent* Find(UINT msg) const;

private:
    uitest::TestWindow window_;
};

// A visible top-most window at (100, 100), 300 x 200; its centre is where the mouse goes.
class Target {
public:
    Target();
    HWND hwnd() const { return window_.hwnd(); }
    POINT Centre() const;
    int leftDowns = 0;  // WM_LBUTTONDOWN messages that reached the window

private:
    uitest::TestWindow window_;
};

// Real input through SendInput: an absolute move, then optional button flags.
void MoveMouseTo(POINT screen);
void MouseButtons(DWORD downFlag, DWORD upFlag);

// The position as the hook reports it in wParam.
inline POINT Unpack(WPARAM wParam) {
    return POINT{static_cast<short>(wParam & 0xFFFF), static_cast<short>((wParam >> 16) & 0xFFFF)};
}

}  // namespace quillon::hooktest
