#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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

// The target's push button; the frame shows before the button is created, so this waits for it.
HWND InnerButton(HWND frame) {
    HWND inner = nullptr;
    WaitFor([&] { return (inner = FindWindowExW(frame, nullptr, L"Button", nullptr)) != nullptr; }, 5000);
    return inner;
}

// Waits for the how-to note the finder button brings up and closes it; true when it went.
bool CloseHowToNote(const RunningQuillon& q) {
    HWND note = nullptr;
    if (!WaitFor([&] { return (note = TopOfClass(q.app.pid, L"TfmYesNoDlg")) != nullptr; }, 10000)) return false;
    Sleep(300);
    PostMessageW(note, WM_CLOSE, 0, 0);
    return WaitFor([&] { return !IsWindow(note) || !IsWindowVisible(note); }, 10000);
}

// A point of Quillon's main window (design pixels of its client area) on the screen.
POINT OnMainWindow(const RunningQuillon& q, int x, int y) {
    POINT p{q.S(x), q.S(y)};
    ClientToScreen(q.window, &p);
    return p;
}
// A spot of the home panel with no control on it: between the memory display and the labels.
POINT OnHomePanel(const RunningQuillon& q) { return OnMainWindow(q, 227, ui::kTitleHeight + 100); }

bool Near(unsigned a, unsigned b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8) return false;
    return true;
}

// The finder button is painted in its dark "down" face (its corner, away from the glyph).
bool FinderButtonDown(const RunningQuillon& q) {
    const ui::TBounds b = q.Layout().btnApplicationDetect;
    const RECT corner{q.S(b.Left + 2), q.S(b.Top + 2), q.S(b.Left + 6), q.S(b.Top + 6)};
    const std::vector<unsigned> px = ClientPixels(q.window, corner);
    return !px.empty() && std::all_of(px.begin(), px.end(), [](unsigned p) { return Near(p, 0x0E3366); });
}

// The title-bar progress indicator is drawn: its bottom strip shows the bar's blue and yellow.
// Only the strip's left end is looked at: the target program's window may cover the rest.
bool ProgressShown(const RunningQuillon& q) {
    const ui::TBounds b = q.Layout().progress;
    const RECT strip{q.S(b.Left) + 1, q.S(b.Bottom()) - 2, q.S(b.Left + std::min(b.Width, 100)) - 1, q.S(b.Bottom()) - 1};
    const std::vector<unsigned> px = ClientPixels(q.window, strip);
    const auto bar = std::count_if(px.begin(), px.end(), [](unsigned p) { return Near(p, 0x2E68B5) || Near(p, 0xFCCA03); });
    return !px.empty() && bar * 10 >= static_cast<long long>(px.size()) * 9;
}

std::wstring CaptionOf(HWND w) {
    wchar_t text[128] = {};
    GetWindowTextW(w, text, 128);
    return text;
}

// The pixels of the system's normal arrow cursor (mask and colour), as any program loads it.
std::vector<unsigned> ArrowCursorImage() {
    std::vector<unsigned> image;
    ICONINFO info{};
    if (!GetIconInfo(LoadCursorW(nullptr, IDC_ARROW), &info)) return image;
    HDC screen = GetDC(nullptr);
    for (HBITMAP bmp : {info.hbmMask, info.hbmColor}) {
        if (!bmp) continue;
        BITMAP bm{};
        GetObjectW(bmp, sizeof bm, &bm);
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB};
        std::vector<unsigned> px(static_cast<std::size_t>(bm.bmWidth) * static_cast<std::size_t>(bm.bmHeight));
        GetDIBits(screen, bmp, 0, static_cast<UINT>(bm.bmHeight), px.data(), &bi, DIB_RGB_COLORS);
        image.insert(image.end(), px.begin(), px.end());
        DeleteObject(bmp);
    }
    ReleaseDC(nullptr, screen);
    return image;
}

// Each test's Quillon and target program; whatever a test leaves behind when it fails (an open
// action menu, the finder still on, the target still running, Quillon still open) is ended here.
class FinderE2e : public ::testing::Test {
protected:
    RunningQuillon& StartQuillon() {
        FreshUserData();
        quillon_ = std::make_unique<RunningQuillon>();
        return *quillon_;
    }
    // The target program above Quillon's window (right of it when there is no room above), so
    // that it covers none of Quillon; its frame, nullptr when it did not come up.
    HWND StartTarget(const RunningQuillon& q, int lifetimeMs) {
        RECT mainRect{};
        GetWindowRect(q.window, &mainRect);
        int tx = std::min<int>(mainRect.right + 10, GetSystemMetrics(SM_CXSCREEN) - 330), ty = 80, th = 220;
        if (mainRect.top >= 150) {
            th = std::min<int>(220, mainRect.top - 20);
            tx = mainRect.left + 500;
            ty = mainRect.top - 10 - th;
        }
        target_ = StartBeside(kTargetExe, std::to_wstring(tx) + L" " + std::to_wstring(ty) + L" 320 " +
                                              std::to_wstring(th) + L" " + std::to_wstring(lifetimeMs));
        if (!target_.process) return nullptr;
        return WaitForWindow(target_.pid, L"Finder-Zielfenster", 15000);
    }
    // Presses the finder button and closes the how-to note; true when the finder then runs.
    bool StartFinder(const RunningQuillon& q) {
        q.Click(q.Layout().btnApplicationDetect);
        if (!CloseHowToNote(q)) return false;
        if (WaitFor([&] { return ProgressShown(q); }, 5000)) return true;
        SaveWindowShot(GetDesktopWindow(), L"finder_not_started");
        return false;
    }
    void TearDown() override {
        if (quillon_ && quillon_->window) {
            RunningQuillon& q = *quillon_;
            if (TopOfClass(q.app.pid, L"#32768")) {
                HWND owner = TopOfClass(q.app.pid, L"QuillonActionMenu");
                PostMessageW(owner, WM_KEYDOWN, VK_ESCAPE, 1);
                PostMessageW(owner, WM_KEYUP, VK_ESCAPE, 0xC0000001);
                WaitFor([&] { return TopOfClass(q.app.pid, L"#32768") == nullptr; }, 5000);
            }
            if (FinderButtonDown(q)) q.Click(q.Layout().btnApplicationDetect);  // releasing it stops the finder
        }
        if (target_.process) {
            TerminateProcess(target_.process.get(), 0);
            WaitForSingleObject(target_.process.get(), 10000);
        }
        quillon_.reset();  // closes Quillon, by force when it does not end by itself
        // The cursors as the user set them, also after a Quillon that had to be ended by force.
        SystemParametersInfoW(SPI_SETCURSORS, 0, nullptr, 0);
    }

    std::unique_ptr<RunningQuillon> quillon_;
    StartedProcess target_;
};

TEST_F(FinderE2e, PointerOverAnotherProgramSelectsItAndRightClickOpensTheMenuThatEndsTheFinder) {
    RunningQuillon& q = StartQuillon();
    ASSERT_NE(q.window, nullptr);
    ASSERT_TRUE(ShowProcessGrid(q));
    ClickWorkingMode(q, 1);  // Profi: the finder button is enabled

    // The target: a titled window with a button inside, right of Quillon's window.
    RECT mainRect{};
    GetWindowRect(q.window, &mainRect);
    const int sx = GetSystemMetrics(SM_CXSCREEN);
    const int tx = std::min<int>(mainRect.right + 10, sx - 330), ty = 80;
    target_ = StartBeside(kTargetExe, std::to_wstring(tx) + L" " + std::to_wstring(ty) + L" 320 220 90000");
    ASSERT_TRUE(target_.process);
    HWND frame = WaitForWindow(target_.pid, L"Finder-Zielfenster", 15000);
    ASSERT_NE(frame, nullptr);
    HWND inner = InnerButton(frame);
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

    TerminateProcess(target_.process.get(), 0);
    EXPECT_TRUE(q.Close());
}

TEST_F(FinderE2e, SwitchingToBasisEndsTheFinder) {
    RunningQuillon& q = StartQuillon();
    ASSERT_NE(q.window, nullptr);
    ASSERT_TRUE(ShowProcessGrid(q));
    ClickWorkingMode(q, 1);
    RECT mainRect{};
    GetWindowRect(q.window, &mainRect);
    const int tx = std::min<int>(mainRect.right + 10, GetSystemMetrics(SM_CXSCREEN) - 330);
    target_ = StartBeside(kTargetExe, std::to_wstring(tx) + L" 80 320 220 60000");
    ASSERT_TRUE(target_.process);
    HWND frame = WaitForWindow(target_.pid, L"Finder-Zielfenster", 15000);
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

    TerminateProcess(target_.process.get(), 0);
    EXPECT_TRUE(q.Close());
}

// A right click before the pointer has been over any other program's titled window finds no
// process: the finder just stops (button released, caption and cursors restored, progress
// hidden) and no action menu opens.
TEST_F(FinderE2e, RightClickBeforeAnyDetectionStopsTheFinderWithoutAMenu) {
    RunningQuillon& q = StartQuillon();
    ASSERT_NE(q.window, nullptr);
    ASSERT_TRUE(ShowProcessGrid(q));
    ClickWorkingMode(q, 1);
    HWND search = ProcessSearchBox(q);
    ASSERT_NE(search, nullptr);
    const std::vector<unsigned> arrow = ArrowCursorImage();
    ASSERT_FALSE(arrow.empty());

    // The pointer rests on Quillon's own home panel while the finder starts, and stays there.
    const POINT own = OnHomePanel(q);
    MoveTo(own);
    Sleep(300);
    ASSERT_FALSE(FinderButtonDown(q));
    ASSERT_FALSE(ProgressShown(q));
    ASSERT_TRUE(StartFinder(q)) << "the finder did not start (no progress indicator)";
    EXPECT_TRUE(FinderButtonDown(q));
    const bool cursorReplaced = ArrowCursorImage() != arrow;
    MoveTo(POINT{own.x + 3, own.y + 2});
    Sleep(500);
    EXPECT_TRUE(ProgressShown(q)) << "a pointer move over Quillon's own window ended the finder";
    EXPECT_EQ(TextOfWindow(search), L"");

    RightClick();
    EXPECT_TRUE(WaitFor([&] { return !ProgressShown(q); }, 5000)) << "the progress indicator stayed";
    EXPECT_FALSE(FinderButtonDown(q));
    EXPECT_EQ(CaptionOf(q.window), L"Velmora Quillon Pro");
    // No menu, neither at once nor a moment later.
    Sleep(1500);
    EXPECT_EQ(TopOfClass(q.app.pid, L"#32768"), nullptr);
    EXPECT_EQ(ArrowCursorImage(), arrow) << "the arrow cursor is still replaced";
    if (!cursorReplaced) std::printf("[ note ] this system kept the arrow cursor while the finder ran\n");

    // The button really is up: the next press starts the finder again (with its how-to note).
    q.Click(q.Layout().btnApplicationDetect);
    EXPECT_TRUE(CloseHowToNote(q)) << "the press released a button that was still down";
    EXPECT_TRUE(WaitFor([&] { return ProgressShown(q); }, 5000));
    q.Click(q.Layout().btnApplicationDetect);
    EXPECT_TRUE(WaitFor([&] { return !ProgressShown(q); }, 5000));
    EXPECT_TRUE(q.Close());
}

// While the finder runs, the pointer over Quillon's own windows (the main window and its child
// controls) never selects a process, neither before nor after another program was detected.
TEST_F(FinderE2e, QuillonsOwnWindowsAreNeverDetectedAnotherProgramsWindowIs) {
    RunningQuillon& q = StartQuillon();
    ASSERT_NE(q.window, nullptr);
    ASSERT_TRUE(ShowProcessGrid(q));
    ClickWorkingMode(q, 1);
    HWND frame = StartTarget(q, 90000);
    ASSERT_NE(frame, nullptr);
    HWND inner = InnerButton(frame);
    ASSERT_NE(inner, nullptr);
    Sleep(3500);  // the grid refreshes every 2.5 s: it knows the new process then
    HWND search = ProcessSearchBox(q), grid = ProcessGrid(q);
    ASSERT_NE(search, nullptr);
    ASSERT_NE(grid, nullptr);
    MoveTo(OnHomePanel(q));
    Sleep(300);
    ASSERT_TRUE(StartFinder(q)) << "the finder did not start (no progress indicator)";
    ASSERT_EQ(TextOfWindow(search), L"");

    const ui::TMainLayout l = q.Layout();
    struct Spot {
        const char* name;
        POINT at;
    };
    const Spot own[] = {
        {"caption", OnMainWindow(q, l.caption.Left + 20, l.caption.Top + l.caption.Height / 2)},
        {"home panel", OnHomePanel(q)},
        {"process grid", CentreOf(grid)},
        {"search box", CentreOf(search)},
        {"status bar", OnMainWindow(q, l.StatusBar.Left + l.StatusBar.Width / 2, l.StatusBar.Top + l.StatusBar.Height / 2)},
    };
    auto overOwnWindows = [&](const std::wstring& expected) {
        for (const Spot& s : own) {
            MoveTo(s.at);
            Sleep(400);
            EXPECT_EQ(TextOfWindow(search), expected) << "pointer over Quillon's " << s.name;
        }
        Sleep(1000);
        EXPECT_EQ(TextOfWindow(search), expected);
        EXPECT_TRUE(ProgressShown(q)) << "the finder ended";
    };
    overOwnWindows(L"");

    // The other program's window is detected: the finder saw the pointer all along.
    ASSERT_EQ(PointAtUntilDetected(q, inner), search) << "the search box never showed the target's file name";
    Sleep(500);
    EXPECT_TRUE(SaveWindowShot(GetDesktopWindow(), L"finder_running"));

    // Between two other programs: Quillon's windows keep the detected one.
    overOwnWindows(kTargetExe);

    q.Click(q.Layout().btnApplicationDetect);
    EXPECT_TRUE(WaitFor([&] { return !ProgressShown(q); }, 5000));
    EXPECT_TRUE(q.Close());
}

}  // namespace
}  // namespace quillon::e2e
