#include <gtest/gtest.h>

#include <string>

#include "E2eSupport.h"
#include "Screenshot.h"
#include "ui/window/MainLayout.h"

namespace quillon::e2e {
namespace {

constexpr const wchar_t* kTargetExe = L"finder_target_child.exe";

std::wstring TextOfWindow(HWND w) {
    // A control of another process answers WM_GETTEXT only (GetWindowText reads its caption).
    wchar_t buffer[512] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(w, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, &copied);
    return buffer;
}

// The main window's edit field that shows `text`, nullptr when none does.
HWND EditShowing(HWND main, const std::wstring& text) {
    for (HWND e = FindWindowExW(main, nullptr, L"Edit", nullptr); e; e = FindWindowExW(main, e, L"Edit", nullptr))
        if (TextOfWindow(e) == text) return e;
    return nullptr;
}

// A visible top-level window of `pid` with class `cls`.
HWND TopOfClass(DWORD pid, const wchar_t* cls) {
    struct Search {
        DWORD pid;
        const wchar_t* cls;
        HWND found;
    } s{pid, cls, nullptr};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            if (owner == s->pid && IsWindowVisible(w) && std::wstring(name) == s->cls) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Real pointer input: the system moves the pointer and raises the mouse events the hook sees.
void MoveTo(POINT p) {
    SetCursorPos(p.x, p.y);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(p.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(p.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(INPUT));
}
void RightClick() {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(2, in, sizeof(INPUT));
}
POINT CentreOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Moves the pointer onto `over` (a few times, via a point of Quillon's own window in between,
// which the finder ignores) until the search box shows the target's file name; that edit box.
HWND PointAtUntilDetected(const RunningQuillon& q, HWND over) {
    RECT mainRect{};
    GetWindowRect(q.window, &mainRect);
    HWND search = nullptr;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const POINT c = CentreOf(over);
        MoveTo(POINT{c.x - 10 + attempt, c.y});
        MoveTo(c);
        if (WaitFor([&] { return (search = EditShowing(q.window, kTargetExe)) != nullptr; }, 3000)) return search;
        MoveTo(POINT{mainRect.left + 20, mainRect.top + 10});
        Sleep(300);
    }
    return nullptr;
}

TEST(FinderE2e, PointerOverAnotherProgramSelectsItAndRightClickOpensTheMenuThatEndsTheFinder) {
    FreshUserData();
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    ASSERT_TRUE(ShowProcessGrid(q));
    ClickWorkingMode(q, 1);  // Profi: the finder button is enabled

    // The target: a titled window with a button inside, right of Quillon's window.
    RECT mainRect{};
    GetWindowRect(q.window, &mainRect);
    const int sx = GetSystemMetrics(SM_CXSCREEN);
    const int tx = std::min<int>(mainRect.right + 10, sx - 330), ty = 80;
    StartedProcess target = StartBeside(kTargetExe, std::to_wstring(tx) + L" " + std::to_wstring(ty) + L" 320 220 90000");
    ASSERT_TRUE(target.process);
    HWND frame = WaitForWindow(target.pid, L"Finder-Zielfenster", 15000);
    ASSERT_NE(frame, nullptr);
    HWND inner = FindWindowExW(frame, nullptr, L"Button", nullptr);
    ASSERT_NE(inner, nullptr);
    // The grid refreshes every 2.5 s: wait until it knows the new process.
    Sleep(3500);

    // Press the finder button; the how-to note comes first.
    q.Click(q.Layout().btnApplicationDetect);
    HWND note = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (note = TopOfClass(q.app.pid, L"TfmYesNoDlg")) != nullptr; }, 10000));
    Sleep(300);
    PostMessageW(note, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(note) || !IsWindowVisible(note); }, 10000));

    // The pointer over the inner control: the search box shows the target's file name.
    HWND search = PointAtUntilDetected(q, inner);
    if (!search) SaveWindowShot(GetDesktopWindow(), L"finder_not_detected");
    ASSERT_NE(search, nullptr) << "the search box never showed the target's file name";

    // Right-click: the action menu opens at the clicked control's top-left corner.
    RightClick();
    HWND menu = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (menu = TopOfClass(q.app.pid, L"#32768")) != nullptr; }, 10000));
    Sleep(500);
    RECT innerRect{}, menuRect{};
    GetWindowRect(inner, &innerRect);
    GetWindowRect(menu, &menuRect);
    EXPECT_LE(std::abs(menuRect.left - innerRect.left), 2);
    EXPECT_LE(std::abs(menuRect.top - innerRect.top), 2);
    SaveWindowShot(GetDesktopWindow(), L"finder_menu");

    // "Jetzt schrumpfen" (the fourth item) ends the finder.
    HWND owner = TopOfClass(q.app.pid, L"QuillonActionMenu");
    if (!owner) owner = menu;
    for (int i = 0; i < 4; ++i) {
        PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(owner, WM_KEYUP, VK_DOWN, 0xC0000001);
    }
    Sleep(300);
    PostMessageW(owner, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(owner, WM_KEYUP, VK_RETURN, 0xC0000001);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(menu); }, 10000));

    // Off: pointer moves and right-clicks over the target do nothing any more.
    SendMessageW(search, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    POINT c = CentreOf(inner);
    MoveTo(POINT{mainRect.left + 20, mainRect.top + 10});
    Sleep(300);
    MoveTo(c);
    Sleep(1500);
    EXPECT_EQ(EditShowing(q.window, kTargetExe), nullptr);
    RightClick();
    Sleep(1500);
    EXPECT_EQ(TopOfClass(q.app.pid, L"#32768"), nullptr);

    TerminateProcess(target.process.get(), 0);
    EXPECT_TRUE(q.Close());
}

TEST(FinderE2e, SwitchingToBasisEndsTheFinder) {
    FreshUserData();
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    ASSERT_TRUE(ShowProcessGrid(q));
    ClickWorkingMode(q, 1);
    RECT mainRect{};
    GetWindowRect(q.window, &mainRect);
    const int tx = std::min<int>(mainRect.right + 10, GetSystemMetrics(SM_CXSCREEN) - 330);
    StartedProcess target = StartBeside(kTargetExe, std::to_wstring(tx) + L" 80 320 220 60000");
    ASSERT_TRUE(target.process);
    HWND frame = WaitForWindow(target.pid, L"Finder-Zielfenster", 15000);
    ASSERT_NE(frame, nullptr);
    Sleep(3500);

    q.Click(q.Layout().btnApplicationDetect);
    HWND note = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (note = TopOfClass(q.app.pid, L"TfmYesNoDlg")) != nullptr; }, 10000));
    Sleep(300);
    PostMessageW(note, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(note) || !IsWindowVisible(note); }, 10000));
    // The finder is on: the target is detected.
    HWND search = PointAtUntilDetected(q, frame);
    ASSERT_NE(search, nullptr);
    SendMessageW(search, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    ClickWorkingMode(q, 0);  // Basis
    Sleep(500);

    MoveTo(POINT{mainRect.left + 20, mainRect.top + 10});
    Sleep(300);
    MoveTo(CentreOf(frame));
    Sleep(2000);
    EXPECT_EQ(EditShowing(q.window, kTargetExe), nullptr);
    RightClick();
    Sleep(1500);
    EXPECT_EQ(TopOfClass(q.app.pid, L"#32768"), nullptr);

    TerminateProcess(target.process.get(), 0);
    EXPECT_TRUE(q.Close());
}

}  // namespace
}  // namespace quillon::e2e
