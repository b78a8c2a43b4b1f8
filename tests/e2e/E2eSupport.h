#pragma once
// Starting Quillon.exe from the test's own folder and finding its windows.

#include <windows.h>

#include <string>

#include "ui/window/MainLayout.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::e2e {

std::wstring ExeDir();

struct StartedProcess {
    win32::unique_handle process;
    DWORD pid = 0;
};

// Starts `exe` (a file in the test's folder) with `arguments`; empty process on failure.
StartedProcess StartBeside(const std::wstring& exe, const std::wstring& arguments = L"");

// Waits up to `timeoutMs` for a top-level window of `pid` with that caption.
HWND WaitForWindow(DWORD pid, const wchar_t* caption, DWORD timeoutMs);

// Quillon.exe started from the test's folder, its main window and the screen's DPI; closed
// (WM_CLOSE, then ended by force after 20 s) when the object goes.
struct RunningQuillon {
    StartedProcess app;
    HWND window = nullptr;
    UINT dpi = 96;

    RunningQuillon() {
        app = StartBeside(L"Quillon.exe");
        if (app.process) window = WaitForWindow(app.pid, L"Velmora Quillon Pro", 30000);
        for (int i = 0; window && !IsWindowVisible(window) && i < 100; ++i) Sleep(50);
        HDC screen = GetDC(nullptr);
        dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    ~RunningQuillon() { Close(); }
    RunningQuillon(const RunningQuillon&) = delete;
    RunningQuillon& operator=(const RunningQuillon&) = delete;
    // True when the program ended by itself.
    bool Close() {
        if (!app.process) return false;
        if (window) PostMessageW(window, WM_CLOSE, 0, 0);
        window = nullptr;
        const bool ended = WaitForSingleObject(app.process.get(), 20000) == WAIT_OBJECT_0;
        if (!ended) TerminateProcess(app.process.get(), 1);
        app.process.reset();
        return ended;
    }
    int S(int v) const { return MulDiv(v, static_cast<int>(dpi), 96); }
    ui::TMainLayout Layout() const {
        RECT rc{};
        GetClientRect(window, &rc);
        return ui::ComputeMainLayout(MulDiv(rc.right, 96, static_cast<int>(dpi)), MulDiv(rc.bottom, 96, static_cast<int>(dpi)));
    }
    // A left click in the middle of `b` (design pixels of the client area), then time to act.
    void Click(const ui::TBounds& b) const {
        const LPARAM lp = MAKELPARAM(S(b.Left + b.Width / 2), S(b.Top + b.Height / 2));
        PostMessageW(window, WM_MOUSEMOVE, 0, lp);
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, lp);
        PostMessageW(window, WM_LBUTTONUP, 0, lp);
        Sleep(400);
    }
};

}  // namespace quillon::e2e
