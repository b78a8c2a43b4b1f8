/*
 * Drives the program from outside, as a user would: it starts processes beside the test
 * executable, finds their windows, sends mouse and key input, and judges the outcome from screen
 * pixels and window state. The usual path is ShowProcessGrid, SearchProcess to select a row,
 * OpenActionMenu, ChooseActionMenuItem and, where a warning comes up, AnswerDialogYes; these steps
 * build on what the one before left on the screen. TestChild is the process acted upon, and its
 * pipes and handles show the effect. The mouse pointer, the visible desktop and the user data
 * folder are shared state, so two tests cannot use them at once. Positions are design pixels at 96
 * dpi until RunningQuillon::S scales them.
 */
#include "E2eSupport.h"

#include <psapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ui/actions/ActionMenu.h"
#include "win32/util/WinString.h"

namespace quillon::e2e {

// The result has no trailing separator, so callers add one: "C:\t\e2e.exe" gives "C:\t". A path
// without any separator gives ".", the current folder.
std::wstring ExeDir() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    const auto slash = dir.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : dir.substr(0, slash);
}

StartedProcess StartBeside(const std::wstring& exe, const std::wstring& arguments) {
    const std::wstring path = ExeDir() + L"\\" + exe;
    // The quotes keep a path with spaces together as the first argument. The string must be
    // writable, because CreateProcessW may change its command line buffer.
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    StartedProcess started;
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, ExeDir().c_str(), &si,
                        &pi)) {
        // Read directly after the failed call, since a later system call could overwrite the error
        // code.
        started.startError = GetLastError();
        return started;
    }
    // Closing the thread handle does not end the thread. The process handle goes to the caller
    // inside StartedProcess, which closes it.
    CloseHandle(pi.hThread);
    started.process.reset(pi.hProcess);
    started.pid = pi.dwProcessId;
    return started;
}

namespace {
// Carries the search through the single LPARAM of EnumWindows: pid and caption go in, found comes
// out. It can live on the caller's stack because EnumWindows returns only after the last callback.
struct FindData {
    DWORD pid;
    const wchar_t* caption;
    HWND found;
};

// TRUE continues the enumeration and FALSE ends it, so the first matching window wins.
BOOL CALLBACK FindProc(HWND hwnd, LPARAM lp) {
    auto* data = reinterpret_cast<FindData*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != data->pid) return TRUE;
    wchar_t text[256];
    GetWindowTextW(hwnd, text, 256);
    // The caption must match as a whole and in case; a mere prefix is not enough.
    if (wcscmp(text, data->caption) == 0) {
        data->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

// The windows are enumerated afresh in each round, as the wanted one may not exist yet. Visibility
// is not checked, so a caller that needs the window shown has to wait for that too. With a timeout
// of 0 it returns nullptr without looking.
HWND WaitForWindow(DWORD pid, const wchar_t* caption, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < end) {
        FindData data{pid, caption, nullptr};
        EnumWindows(&FindProc, reinterpret_cast<LPARAM>(&data));
        if (data.found) return data.found;
        Sleep(100);
    }
    return nullptr;
}

}  // namespace quillon::e2e

// ---- acting on processes through the program ----

namespace quillon::e2e {

namespace {

std::wstring ChildPath() { return ExeDir() + L"\\quillon_test_child.exe"; }

// The pixels of a screen rectangle, row by row, as 0xRRGGBB.
std::vector<unsigned> ScreenPixels(const RECT& r, int& width) {
    // Set even when the result is empty. The pixel at (x, y) is found at index y * width + x.
    width = r.right - r.left;
    const int height = r.bottom - r.top;
    std::vector<unsigned> px;
    if (width <= 0 || height <= 0) return px;
    HDC screen = GetDC(nullptr);
    win32::unique_hdc dc(CreateCompatibleDC(screen));
    win32::unique_hbitmap bmp(CreateCompatibleBitmap(screen, width, height));
    HGDIOBJ old = SelectObject(dc.get(), bmp.get());
    // Copies what the screen shows, so a window lying over the rectangle is captured as well.
    BitBlt(dc.get(), 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // GetDIBits needs a bitmap that is not selected into a device context, so the old one goes
    // back first.
    SelectObject(dc.get(), old);
    BITMAPINFO bi{};
    // The negative height asks for rows from top to bottom; a positive one would deliver the
    // bottom row first. With 32 bits per pixel, rows have no padding and each pixel fills one
    // unsigned.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    px.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    GetDIBits(dc.get(), bmp.get(), 0, static_cast<UINT>(height), px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // The top byte carries no colour in this format and is cleared so that comparisons with
    // 0xRRGGBB constants hold.
    for (unsigned& p : px) p &= 0xFFFFFF;
    return px;
}

// A client rectangle of `hwnd` in screen coordinates.
RECT ClientToScreenRect(HWND hwnd, RECT r) {
    // A RECT is passed as its two corner points, hence the count of 2; nullptr as the target means
    // the screen.
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The counterpart of FindData for class names. With visibleOnly off, hidden windows are found too,
// which the search for the action menu's owner relies on.
struct FindByClass {
    DWORD pid;
    const wchar_t* className;
    bool visibleOnly;
    HWND found;
};

BOOL CALLBACK FindByClassProc(HWND hwnd, LPARAM lp) {
    auto* data = reinterpret_cast<FindByClass*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != data->pid || (data->visibleOnly && !IsWindowVisible(hwnd))) return TRUE;
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (wcscmp(name, data->className) != 0) return TRUE;
    data->found = hwnd;
    return FALSE;
}

// A top-level window of process `pid` with that class.
HWND TopWindowOfClass(DWORD pid, const wchar_t* className, bool visibleOnly) {
    FindByClass data{pid, className, visibleOnly, nullptr};
    EnumWindows(&FindByClassProc, reinterpret_cast<LPARAM>(&data));
    return data.found;
}

// The search box: the edit field among the main window's children that sits where the layout
// puts edtSearch.
HWND SearchBox(const RunningQuillon& q) {
    // The main window can have several edit fields, so the right one is told by position: its
    // rectangle must contain the centre of the layout's place for it, in client pixels.
    const ui::TBounds b = q.Layout().edtSearch;
    const POINT centre{q.S(b.Left + b.Width / 2), q.S(b.Top + b.Height / 2)};
    // Passing the previous child continues the search behind it; nullptr starts with the first.
    // Only direct children of the main window are looked at.
    for (HWND child = FindWindowExW(q.window, nullptr, L"Edit", nullptr); child;
         child = FindWindowExW(q.window, child, L"Edit", nullptr)) {
        RECT rc{};
        GetWindowRect(child, &rc);
        MapWindowPoints(nullptr, q.window, reinterpret_cast<POINT*>(&rc), 2);
        if (PtInRect(&rc, centre)) return child;
    }
    return nullptr;
}

// GetWindowTextW does not fetch the text of a control in another process, so WM_GETTEXT is sent.
// The timeout keeps a hung program from blocking the test, and the zeroed buffer then yields an
// empty string.
std::wstring TextOf(HWND hwnd) {
    wchar_t buffer[256] = {};
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, nullptr);
    return buffer;
}

// Posts to one window whatever has the focus, unlike PressKey. The low word of the last argument
// is the repeat count 1; bits 30 and 31 in the second call mark a key that was down and is now
// released.
void PostKey(HWND hwnd, UINT vk) {
    PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
    PostMessageW(hwnd, WM_KEYUP, vk, 0xC0000001);
}

// Grid geometry in design pixels: 32-pixel rows under a 32-pixel header; columns "#" 44, status
// 32, name 99, two memory columns of 64, then the info column.
constexpr int kGridRow = 32;
constexpr int kStatusLeft = 44, kStatusWidth = 32;
// The left edges follow from the column widths: 44 + 32 + 99 = 175, and 175 + 2 * 64 = 303 for the
// info column.
constexpr int kBeforeLeft = 175;
constexpr int kInfoLeft = 303;
// Compared exactly with pixels read from the screen, so it must stay equal to the colour the grid
// paints for the selected row.
constexpr unsigned kSelectionColor = 0xFEECA5;

// The screen slot (1 = first row under the header) that shows the selected row, 0 none.
int SelectedSlot(const RunningQuillon& q, HWND grid) {
    RECT client{};
    GetClientRect(grid, &client);
    // The header counts as slot 0. A client height of 480 at 144 dpi is 320 design pixels, so
    // slots is 10 and slots 1 to 9 are tested.
    const int slots = MulDiv(client.bottom, 96, static_cast<int>(q.dpi)) / kGridRow;
    for (int slot = 1; slot < slots; ++slot) {
        // A small patch near the top of the row in the first memory column; for slot 2 it spans x
        // 225 to 231 and y 68 to 72 in design pixels.
        const RECT cell{q.S(kBeforeLeft + 50), q.S(slot * kGridRow + 4), q.S(kBeforeLeft + 56), q.S(slot * kGridRow + 8)};
        int w = 0;
        const std::vector<unsigned> px = ScreenPixels(ClientToScreenRect(grid, cell), w);
        // The empty check is needed because all_of is true for an empty range. One differing pixel
        // makes the row count as not selected.
        if (!px.empty() && std::all_of(px.begin(), px.end(), [](unsigned p) { return p == kSelectionColor; })) return slot;
    }
    return 0;
}

}  // namespace

// On a failed pipe or process start it returns early with process_ empty, which Started() reports;
// there is no exception.
TestChild::TestChild(const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + ChildPath() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    // Makes both ends of both pipes inheritable at first; the test's own ends are taken out again
    // below.
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    win32::unique_handle childStdin, childStdout;
    if (!CreatePipe(childStdin.put(), stdinWrite_.put(), &sa, 0) || !CreatePipe(stdoutRead_.put(), childStdout.put(), &sa, 0))
        return;
    // If the child inherited a copy of the write end, closing stdinWrite_ would never bring it the
    // end of its stdin, and the destructor's quiet way of ending it would fail.
    SetHandleInformation(stdinWrite_.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(stdoutRead_.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = childStdin.get();
    si.hStdOutput = childStdout.get();
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    // Handle inheritance must be on for the child to receive the pipe ends named in si. The test's
    // copies of those ends close when the constructor returns.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return;
    process_.reset(pi.hProcess);
    thread_.reset(pi.hThread);
    pid_ = pi.dwProcessId;
    std::string ready;
    // Waiting here lets a WorkingSet() taken right after construction include those allocations.
    ReadLine(ready, 20000);  // "ready": allocations given on the command line are done
}

TestChild::~TestChild() {
    if (!process_) return;
    stdinWrite_.reset();  // the end of stdin ends a running child
    // A child that is still suspended cannot react to the end of stdin, so it is ended by force
    // after 3 s. TerminateProcess does not wait for the end, hence the second wait.
    if (WaitForSingleObject(process_.get(), 3000) != WAIT_OBJECT_0) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
    }
}

// Takes one line off pending_, which keeps surplus bytes for the next call: from "ok a\r\nok
// b\r\n" the first call returns "ok a" and leaves "ok b\r\n".
bool TestChild::ReadLine(std::string& line, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        const auto nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pending_.erase(0, nl + 1);
            return true;
        }
        DWORD available = 0;
        // ReadFile on an empty pipe would block without a time limit, so the pipe is peeked first
        // and then no more than the available bytes are read. The peek fails once the pipe is
        // broken, which ends the wait early.
        if (!PeekNamedPipe(stdoutRead_.get(), nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available > 0) {
            char buffer[512];
            DWORD read = 0;
            if (!ReadFile(stdoutRead_.get(), buffer, std::min<DWORD>(available, sizeof(buffer)), &read, nullptr)) return false;
            pending_.append(buffer, read);
            continue;
        }
        // The deadline is tested only when nothing is waiting, so data that has already arrived is
        // still used after the time has run out.
        if (GetTickCount64() >= end) return false;
        Sleep(10);
    }
}

// The time limit covers the whole exchange, not each line. Answers are matched by their full text,
// so commands that may time out need distinct wording: after a lost "ping 1", a late "ok ping 1"
// cannot pass for the answer to "ping 2".
bool TestChild::Send(const std::string& command, DWORD timeoutMs) {
    if (!stdinWrite_) return false;
    const std::string text = command + "\n";
    DWORD written = 0;
    if (!WriteFile(stdinWrite_.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return false;
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    std::string line;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        // The first test also keeps the unsigned difference end - now from wrapping round.
        if (now >= end || !ReadLine(line, static_cast<DWORD>(end - now))) return false;
        if (line == "ok " + command) return true;  // earlier answers that came late are skipped
    }
}

SIZE_T TestChild::WorkingSet() const {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    return GetProcessMemoryInfo(process_.get(), &counters, sizeof(counters)) ? counters.WorkingSetSize : 0;
}

DWORD TestChild::SuspendCount() const {
    // SuspendThread tells the count before it; the thread is let go again at once.
    const DWORD before = SuspendThread(thread_.get());
    // A failed call gives 0, the same value as a running thread. For a thread suspended once,
    // SuspendThread returns 1 and raises the count to 2, and ResumeThread brings it back to 1.
    if (before == static_cast<DWORD>(-1)) return 0;
    ResumeThread(thread_.get());
    return before;
}

std::wstring UserDataFolder() {
    wchar_t appData[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
    return std::wstring(appData) + L"\\Velmora Quillon1";
}

std::string UserDataFolderUtf8() { return win32::ToUtf8(UserDataFolder() + L"\\"); }

void RemoveProfileFiles(const std::string& name) {
    // Files that do not exist are passed over, since the result of the deletion is not looked at.
    for (const char* suffix : {".prof", "_pab.vlmo", "_ign.vlmo", "_sup.vlmo", "_sub.vlmo"})
        DeleteFileW(win32::ToWide(UserDataFolderUtf8() + name + suffix).c_str());
}

InstallFile::InstallFile(const std::string& text) {
    // path and backup already have their values here, from their member initialisers. When there
    // is no earlier file, the move fails and no backup arises; the destructor then just deletes
    // the test's file.
    MoveFileExW(path.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

InstallFile::~InstallFile() {
    // The deletion has to come first, because the move back has no replace flag and would fail on
    // an existing file.
    DeleteFileW(path.c_str());
    MoveFileExW(backup.c_str(), path.c_str(), 0);
}

void FreshUserData() {
    const std::wstring folder = UserDataFolder();
    // Creates missing parent folders as well; a folder that already exists is left as it is.
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    WIN32_FIND_DATAW fd{};
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Subfolders and their contents stay; files directly in the folder are deleted.
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + L"\\" + fd.cFileName).c_str());
        } while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    HANDLE file = CreateFileW((folder + L"\\Quillon.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const char text[] = "[General]\r\nVadazoVovKey1=0\r\n";
    DWORD written = 0;
    // One byte less than the array, so the terminating null does not end up in the file.
    WriteFile(file, text, sizeof text - 1, &written, nullptr);
    CloseHandle(file);
}

HWND ProcessGrid(const RunningQuillon& q) {
    // A null parent would make FindWindowExW search the top-level windows of the desktop, hence
    // the check.
    return q.window ? FindWindowExW(q.window, nullptr, L"QuillonProcessGrid", nullptr) : nullptr;
}

bool ShowProcessGrid(const RunningQuillon& q, DWORD timeoutMs) {
    HWND grid = ProcessGrid(q);
    // Clicked only while the grid is missing or hidden, so an already expanded window stays
    // expanded.
    if (!grid || !IsWindowVisible(grid)) q.Click(q.Layout().btnExpandCollaps);
    // The grid is looked up again in each round, as it may be created only after the click. The
    // handle found here is the one the next wait uses.
    if (!WaitFor([&] { return (grid = ProcessGrid(q)) != nullptr && IsWindowVisible(grid); }, 10000)) return false;
    return WaitFor([&] { return SelectedSlot(q, grid) == 1; }, timeoutMs);
}

void ClickWorkingMode(const RunningQuillon& q, int position) {
    // The slider's stops sit 16 pixels inside both ends, evenly spread.
    const ui::TBounds b = q.Layout().tbRookieExpoeriencedExpert;
    // The bounds have no size, so Click hits exactly this point. With Left 10 and Width 132,
    // positions 0, 1 and 2 give x 26, 76 and 126.
    q.Click(ui::TBounds{b.Left + 16 + position * (b.Width - 32) / 2, b.Top + b.Height / 2, 0, 0});
}

void LeaveProcessGrid(const RunningQuillon& q) {
    const ui::TBounds c = q.Layout().caption;
    POINT pt{q.S(c.Left + c.Width / 2), q.S(c.Top + c.Height / 2)};
    ClientToScreen(q.window, &pt);
    SetCursorPos(pt.x, pt.y);
    Sleep(300);
}

// On return the pointer still rests on the grid's header; call LeaveProcessGrid when the table
// should be refreshed again.
bool SearchProcess(const RunningQuillon& q, const std::wstring& text) {
    HWND grid = ProcessGrid(q);
    HWND edit = SearchBox(q);
    if (!grid || !edit) return false;
    // Off the grid and back onto its header: the program sees the pointer come in.
    LeaveProcessGrid(q);
    POINT header{q.S(kInfoLeft + 40), q.S(kGridRow / 2)};
    // Both forms are needed: SetCursorPos takes screen coordinates, the posted message client
    // coordinates.
    POINT screen = header;
    ClientToScreen(grid, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(grid, WM_MOUSEMOVE, 0, MAKELPARAM(header.x, header.y));
    Sleep(300);

    // Selects the whole text so that one backspace clears it.
    PostMessageW(edit, EM_SETSEL, 0, -1);
    PostMessageW(edit, WM_CHAR, VK_BACK, 1);
    for (wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
    // Posted input is handled later, so the full text must have arrived before its colour is
    // judged.
    if (!WaitFor([&] { return TextOf(edit) == text; }, 5000)) return false;
    // The text turns green when a cell matched, red when none did.
    RECT rc{};
    GetWindowRect(edit, &rc);
    return WaitFor(
        [&] {
            int w = 0;
            int green = 0, red = 0;
            for (unsigned p : ScreenPixels(rc, w)) {
                const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xFF), b = static_cast<int>(p & 0xFF);
                // A channel counts as dominant when it exceeds both others by more than 60: (0,
                // 128, 0) is green, while greys and black are neither. A single red pixel rejects
                // the match.
                green += g > r + 60 && g > b + 60;
                red += r > g + 60 && r > b + 60;
            }
            return green > 0 && red == 0;
        },
        3000);
}

bool OpenActionMenu(const RunningQuillon& q, MenuBy by) {
    HWND grid = ProcessGrid(q);
    if (!grid) return false;
    if (by == MenuBy::RightClick) {
        const int slot = SelectedSlot(q, grid);
        if (slot == 0) return false;
        // x = 125 lies inside the name column, which runs from 76 to 175; y is the middle of the
        // row, 80 for slot 2.
        const LPARAM lp = MAKELPARAM(q.S(kBeforeLeft - 50), q.S(slot * kGridRow + kGridRow / 2));  // the name cell
        PostMessageW(grid, WM_RBUTTONDOWN, MK_RBUTTON, lp);
        PostMessageW(grid, WM_RBUTTONUP, 0, lp);
    } else {
        PostKey(grid, VK_APPS);
    }
    return WaitFor([&] { return TopWindowOfClass(q.app.pid, L"#32768", true) != nullptr; }, 10000);
}

bool ChooseActionMenuItem(const RunningQuillon& q, const std::string& name) {
    // "#32768" is the system's window class for menus. The popup is used for its position and
    // pixels, while the keys are posted to the owner window.
    HWND menu = TopWindowOfClass(q.app.pid, L"#32768", true);
    HWND owner = TopWindowOfClass(q.app.pid, L"QuillonActionMenu", false);
    if (!menu || !owner) return false;
    // The grid's menu shows every item but the finder's "Abbruch" and its separator; items are
    // 24 pixels high, separators 7. The arrow keys skip separators only.
    ui::TActionMenu model;
    model.SetVisible("miCancel", false);
    model.SetVisible("miCancelBreak", false);
    int steps = 0, top = 0, height = 0, total = 0;
    bool found = false;
    for (const ui::TActionMenuItem& item : model.Items) {
        if (!item.Visible) continue;
        const int h = q.S(item.Separator ? 7 : 24);
        // The first arrow key highlights the first item, so the wanted item itself is counted. For
        // an item, a separator and then the wanted item at 96 dpi, steps is 2, top is 31 and
        // height is 24.
        if (!found) {
            if (!item.Separator) ++steps;
            if (item.Name == name) {
                found = true;
                top = total;
                height = h;
            }
        }
        // Goes on after the item is found, because the frame is worked out from the height of all
        // items.
        total += h;
    }
    if (!found) return false;
    for (int i = 0; i < steps; ++i) PostKey(owner, VK_DOWN);

    // The wanted item is highlighted (the highlight colour at the middle of its row).
    RECT rc{};
    GetWindowRect(menu, &rc);
    // What the window is taller than its items is split evenly between top and bottom: 206 against
    // 200 gives a frame of 3.
    const int frame = std::max(0, static_cast<int>((rc.bottom - rc.top) - total) / 2);
    // At 96 dpi this strip is one pixel wide, so an index into px is also the distance from the
    // menu's upper edge.
    const RECT column{rc.right - frame - q.S(8), rc.top, rc.right - frame - q.S(7), rc.bottom};
    const bool highlighted = WaitFor(
        [&] {
            int w = 0;
            const std::vector<unsigned> px = ScreenPixels(column, w);
            int first = -1, last = -1;
            for (int y = 0; y < static_cast<int>(px.size()); ++y)
                if (px[static_cast<std::size_t>(y)] == 0xCCE4FFu) {
                    if (first < 0) first = y;
                    last = y;
                }
            // The frame is subtracted because top counts from the first item. With a frame of 3, a
            // highlight from 34 to 57 has its centre at 45 - 3 = 42, inside an item from 31 to 55.
            const int centre = (first + last) / 2 - frame;
            return first >= 0 && centre > top && centre < top + height;
        },
        5000);
    // Enter is sent only when the right item is highlighted, as it would otherwise carry out
    // another command.
    PostKey(owner, highlighted ? VK_RETURN : VK_ESCAPE);
    const bool closed = WaitFor([&] { return !IsWindowVisible(menu); }, 10000);
    return highlighted && closed;
}

bool AnswerDialogYes(const RunningQuillon& q, DWORD timeoutMs) {
    HWND dialog = nullptr;
    if (!WaitFor([&] { return (dialog = TopWindowOfClass(q.app.pid, L"TfmYesNoDlg", true)) != nullptr; }, timeoutMs))
        return false;
    Sleep(300);  // the window is up before its loop runs; posted input waits in the queue anyway
    // "Ja" is the first button of the bottom panel: 100 x 41 at (7, 348) of the 441 x 407 dialog.
    const LPARAM lp = MAKELPARAM(q.S(7 + 50), q.S(348 + 20));
    PostMessageW(dialog, WM_MOUSEMOVE, 0, lp);
    PostMessageW(dialog, WM_LBUTTONDOWN, MK_LBUTTON, lp);
    PostMessageW(dialog, WM_LBUTTONUP, 0, lp);
    // The dialog counts as gone whether it was destroyed or merely hidden.
    return WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000);
}

HWND ProcessSearchBox(const RunningQuillon& q) { return q.window ? SearchBox(q) : nullptr; }

std::vector<unsigned> ClientPixels(HWND window, RECT client) {
    int width = 0;
    return ScreenPixels(ClientToScreenRect(window, client), width);
}

// False also stands for a missing grid or no selected row, so a caller waiting for "no icon" must
// make sure of the selection first.
bool SelectedRowHasStatusIcon(const RunningQuillon& q) {
    HWND grid = ProcessGrid(q);
    if (!grid) return false;
    const int slot = SelectedSlot(q, grid);
    if (slot == 0) return false;
    const RECT cell{q.S(kStatusLeft + 4), q.S(slot * kGridRow + 4), q.S(kStatusLeft + kStatusWidth - 4),
                    q.S(slot * kGridRow + kGridRow - 4)};
    int w = 0;
    const std::vector<unsigned> px = ScreenPixels(ClientToScreenRect(grid, cell), w);
    if (px.empty()) return false;
    // The cell's background is its most frequent colour; an icon brings many others.
    std::vector<unsigned> sorted = px;
    // Sorting puts equal colours next to each other, so the loop can measure each colour as one
    // run. On a tie the lower colour value stays the background.
    std::sort(sorted.begin(), sorted.end());
    unsigned background = sorted[0];
    std::size_t best = 0;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
        if (j - i > best) {
            best = j - i;
            background = sorted[i];
        }
        i = j;
    }
    // The cell's inner area is 24 x 24 = 576 pixels at 96 dpi; up to 20 stray ones still count as
    // no icon.
    return std::count_if(px.begin(), px.end(), [&](unsigned p) { return p != background; }) > 20;
}

bool OptimizationResultShowsGain(const RunningQuillon& q) {
    const ui::TBounds b = q.Layout().hlblOptimizationResult;
    const RECT client{q.S(b.Left), q.S(b.Top), q.S(b.Left + b.Width), q.S(b.Top + b.Height)};
    int w = 0;
    int teal = 0, red = 0;
    for (unsigned p : ScreenPixels(ClientToScreenRect(q.window, client), w)) {
        const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xFF), bl = static_cast<int>(p & 0xFF);
        // Teal means little red with green and blue both strong and close together, such as (0,
        // 128, 128). White fails on its red part.
        teal += r < 90 && g > 90 && bl > 90 && std::abs(g - bl) < 40;
        red += r > 180 && g < 100 && bl < 100;
    }
    return teal > 5 && red == 0;
}

// Real key strokes (they reach whichever window has the focus, with the real Shift state).
void PressKey(WORD vk, WORD modifier) {
    // Four entries are the most needed: modifier down, key down, key up, modifier up. Without a
    // modifier two are used.
    INPUT in[4] = {};
    int n = 0;
    auto key = [&](WORD k, bool up) {
        in[n].type = INPUT_KEYBOARD;
        in[n].ki.wVk = k;
        in[n].ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        ++n;
    };
    if (modifier) key(modifier, false);
    key(vk, false);
    key(vk, true);
    if (modifier) key(modifier, true);
    // Sending the events in one call keeps other input from slipping in between them.
    SendInput(static_cast<UINT>(n), in, sizeof(INPUT));
    Sleep(150);
}

}  // namespace quillon::e2e
