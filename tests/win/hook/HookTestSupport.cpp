/*
 * Finds files beside the running program, binds the library's exports, records messages and sends
 * real mouse input. Receiver and Target hand their windows a callback that holds `this`, so
 * neither object may move, and the recorded state fills up while the test's thread pumps messages.
 */
#include "HookTestSupport.h"

namespace quillon::hooktest {

// Cuts after the last backslash, so C:\t\a.exe with Hooklet.dll gives C:\t\Hooklet.dll.
std::wstring BesideTestProgram(const wchar_t* fileName) {
    std::wstring path(MAX_PATH * 4, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    return path.substr(0, path.find_last_of(L'\\') + 1) + fileName;
}

Hooklet::Hooklet() {
    module = LoadLibraryW(BesideTestProgram(L"Hooklet.dll").c_str());
    if (!module) return;
    // A missing export leaves its pointer null, which Loaded() reports as false.
    Attach = reinterpret_cast<decltype(Attach)>(reinterpret_cast<void*>(GetProcAddress(module, "AttachReceiver")));
    Detach = reinterpret_cast<decltype(Detach)>(reinterpret_cast<void*>(GetProcAddress(module, "DetachReceiver")));
    LastError = reinterpret_cast<decltype(LastError)>(reinterpret_cast<void*>(GetProcAddress(module, "LastError")));
}

Hooklet::~Hooklet() {
    if (module) FreeLibrary(module);
}

Receiver::Receiver(LRESULT reply)
    : window_([this, reply](UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
          // False leaves ordinary window messages to the window's own handling.
          if (msg < WM_USER) return false;
          events.push_back({msg, wp, lp});
          result = reply;
          return true;
      }) {}

const HookEvent* Receiver::Find(UINT msg) const {
    for (const HookEvent& e : events)
        if (e.msg == msg) return &e;
    return nullptr;
}

Target::Target()
    : window_([this](UINT msg, WPARAM, LPARAM, LRESULT&) {
          if (msg == WM_LBUTTONDOWN) ++leftDowns;
          return false;
      }) {
    SetWindowPos(window_.hwnd(), HWND_TOPMOST, 100, 100, 300, 200, SWP_SHOWWINDOW);
    SetForegroundWindow(window_.hwnd());
    uitest::PumpFor(100);
}

POINT Target::Centre() const {
    RECT rc{};
    GetWindowRect(window_.hwnd(), &rc);
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void MoveMouseTo(POINT screen) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Absolute input runs from 0 to 65535 across the primary screen: x = 250 on 1920 pixels gives
    // 8538. Rounding is why tests compare with GetCursorPos.
    in.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
}

void MouseButtons(DWORD downFlag, DWORD upFlag) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = downFlag;
    in[1].mi.dwFlags = upFlag;
    // One call keeps other input from slipping between press and release.
    SendInput(2, in, sizeof(INPUT));
}

}  // namespace quillon::hooktest
