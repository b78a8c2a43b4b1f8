#pragma once
// Starting Quillon.exe from the test's own folder and finding its windows.

#include <windows.h>

#include <string>
#include <vector>

#include "ui/window/MainLayout.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::e2e {

std::wstring ExeDir();

struct StartedProcess {
    win32::unique_handle process;
    DWORD pid = 0;
    DWORD startError = 0;  // the system's error code when the start failed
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

// ---- acting on processes through the program (action menu, grid, dialogs) ----

// Polls `cond` every 100 ms until it holds or `timeoutMs` passed; returns whether it held.
template <typename F>
bool WaitFor(F cond, DWORD timeoutMs = 5000) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (cond()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(100);
    }
}

// The installation file Quillon.install.ini beside Quillon.exe with `text` for the time of a
// test; an earlier one comes back when the object goes.
struct InstallFile {
    std::wstring path = ExeDir() + L"\\Quillon.install.ini";
    std::wstring backup = path + L".e2e-backup";
    explicit InstallFile(const std::string& text);
    ~InstallFile();
    InstallFile(const InstallFile&) = delete;
    InstallFile& operator=(const InstallFile&) = delete;
};

// tests/win/helpers/quillon_test_child.exe started from the test's folder with stdin/stdout as
// pipes (see its commands there). Ended when the object goes.
class TestChild {
public:
    explicit TestChild(const std::wstring& arguments = L"");
    ~TestChild();
    TestChild(const TestChild&) = delete;
    TestChild& operator=(const TestChild&) = delete;

    bool Started() const { return static_cast<bool>(process_); }
    DWORD Pid() const { return pid_; }
    HANDLE Handle() const { return process_.get(); }
    // Sends one command line and waits for its answer "ok <command>"; false on timeout.
    bool Send(const std::string& command, DWORD timeoutMs = 10000);
    DWORD PriorityClass() const { return GetPriorityClass(process_.get()); }
    // Working-set size in bytes, 0 when it cannot be read.
    SIZE_T WorkingSet() const;
    // The suspend count of the child's main thread (0 while it runs).
    DWORD SuspendCount() const;

private:
    bool ReadLine(std::string& line, DWORD timeoutMs);
    win32::unique_handle process_, thread_, stdinWrite_, stdoutRead_;
    std::string pending_;
    DWORD pid_ = 0;
};

// The user data folder of the Wine prefix ("Velmora Quillon1" in the roaming application data).
std::wstring UserDataFolder();
// Empties the user data folder (settings, profiles, lists, placement) and writes the settings
// file of a later start with all defaults: the next start begins like a fresh installation that
// has been started once (collapsed window, no tour, profile "Standard", working mode Basis).
void FreshUserData();

// A real key stroke, with `modifier` (e.g. VK_SHIFT) held when given; it reaches whichever window
// has the focus. Waits 150 ms for it to be handled.
void PressKey(WORD vk, WORD modifier = 0);
// The user data folder as UTF-8 with a trailing backslash (for the settings and list codecs).
std::string UserDataFolderUtf8();
// Deletes the profile `name` and its four list files: it starts with the defaults.
void RemoveProfileFiles(const std::string& name);

// The process grid window, nullptr while it does not exist.
HWND ProcessGrid(const RunningQuillon& q);
// Expands the window (when it is collapsed) and waits until the grid shows processes (its first
// row selected).
bool ShowProcessGrid(const RunningQuillon& q, DWORD timeoutMs = 30000);
// Clicks the stop of the working-mode slider: 0 Basis, 1 Profi, 2 Experte.
void ClickWorkingMode(const RunningQuillon& q, int position);
// Moves the mouse pointer over the grid's header row (the program holds its process table
// still while the pointer is over the grid), clears the search box and types `text` into it.
// True when the search box turns green (a cell matched and its row is now selected).
bool SearchProcess(const RunningQuillon& q, const std::wstring& text);
// Moves the mouse pointer off the grid (the process table is refreshed again).
void LeaveProcessGrid(const RunningQuillon& q);
// Opens the action menu of the selected grid row with the context-menu key, or with a right
// click on the row; true when the menu is up.
enum class MenuBy { ContextKey, RightClick };
bool OpenActionMenu(const RunningQuillon& q, MenuBy by = MenuBy::ContextKey);
// Chooses item `name` (e.g. "miShrink") of the open action menu with the arrow keys and Enter;
// false (and the menu closed with Escape) when the item could not be highlighted.
bool ChooseActionMenuItem(const RunningQuillon& q, const std::string& name);
// Waits for the program's message dialog and clicks its button "Ja"; true when the dialog went.
bool AnswerDialogYes(const RunningQuillon& q, DWORD timeoutMs = 15000);
// The process grid's search box (an edit field of the main window), nullptr when there is none.
HWND ProcessSearchBox(const RunningQuillon& q);
// The pixels of a client rectangle of `window` as they are on the screen, row by row, as 0xRRGGBB.
std::vector<unsigned> ClientPixels(HWND window, RECT client);
// Whether the status cell (column 1) of the selected grid row shows an icon.
bool SelectedRowHasStatusIcon(const RunningQuillon& q);
// Whether the label with the last optimisation's result shows a gain (its figure in teal)
// rather than "keine Verbesserung" (red).
bool OptimizationResultShowsGain(const RunningQuillon& q);

}  // namespace quillon::e2e
