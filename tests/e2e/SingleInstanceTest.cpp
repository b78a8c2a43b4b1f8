#include <gtest/gtest.h>

#include <cstdio>

#include "E2eSupport.h"

namespace quillon::e2e {
namespace {

constexpr const wchar_t* kCaption = L"Velmora Quillon Pro";

bool HasCaptionWindow(DWORD pid) {
    struct Data {
        DWORD pid;
        bool found;
    } data{pid, false};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* d = reinterpret_cast<Data*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            wchar_t text[64] = {};
            GetWindowTextW(hwnd, text, 64);
            if (owner == d->pid && wcscmp(text, kCaption) == 0) d->found = true;
            return !d->found;
        },
        reinterpret_cast<LPARAM>(&data));
    return data.found;
}

// The window is lifted by making it top-most and at once not top-most again; it may be seen in
// front between the two, so the test gives the second step a moment.
bool NotKeptTopMost(HWND window) {
    return WaitFor([&] { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0; }, 2000);
}

struct SecondStart {
    DWORD exitCode = STILL_ACTIVE;
    ULONGLONG millis = 0;
    bool showedWindow = false;
};

// Starts Quillon.exe again and watches it until it ends (at most 20 s).
SecondStart StartSecond(const std::wstring& arguments = L"") {
    SecondStart r;
    const ULONGLONG start = GetTickCount64();
    StartedProcess p = StartBeside(L"Quillon.exe", arguments);
    if (!p.process) return r;
    while (WaitForSingleObject(p.process.get(), 20) == WAIT_TIMEOUT) {
        if (HasCaptionWindow(p.pid)) r.showedWindow = true;
        if (GetTickCount64() - start > 20000) {
            TerminateProcess(p.process.get(), 99);
            WaitForSingleObject(p.process.get(), 5000);
            break;
        }
    }
    r.millis = GetTickCount64() - start;
    GetExitCodeProcess(p.process.get(), &r.exitCode);
    return r;
}

struct FirstInstance {
    StartedProcess app;
    HWND window = nullptr;
    explicit FirstInstance(const std::wstring& arguments = L"") {
        app = StartBeside(L"Quillon.exe", arguments);
        if (app.process) window = WaitForWindow(app.pid, kCaption, 30000);
    }
    ~FirstInstance() {
        if (window) PostMessageW(window, WM_CLOSE, 0, 0);
        if (app.process && WaitForSingleObject(app.process.get(), 20000) != WAIT_OBJECT_0)
            TerminateProcess(app.process.get(), 1);
    }
};

// A plain window of the test that covers the screen and takes the foreground.
struct CoveringWindow {
    HWND hwnd = nullptr;
    CoveringWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QuillonE2eCover";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"cover", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 900,
                               nullptr, nullptr, wc.hInstance, nullptr);
        SetForegroundWindow(hwnd);
        Pump(300);
    }
    ~CoveringWindow() { DestroyWindow(hwnd); }
    static void Pump(DWORD ms) {
        const ULONGLONG end = GetTickCount64() + ms;
        MSG msg;
        while (GetTickCount64() < end) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(10);
        }
    }
};

TEST(SingleInstance, SecondStartBringsTheFirstOutOfTheTrayAndEnds) {
    FirstInstance first(L"/HIDE");  // slash and capitals
    ASSERT_NE(first.window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(first.window); }, 5000)) << "the switch sends it to the tray";
    Sleep(1500);  // the receiver is listening long before this
    EXPECT_FALSE(IsWindowVisible(first.window)) << "only the tray icon shows";

    const SecondStart second = StartSecond();
    EXPECT_EQ(second.exitCode, 0u) << "the second start ends by itself";
    EXPECT_FALSE(second.showedWindow) << "and shows no window";
    EXPECT_LT(second.millis, 10000u);

    // within about a second (the receiver polls once a second, then waits 200 ms)
    const ULONGLONG handedOver = GetTickCount64();
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(first.window) != FALSE; }, 5000)) << "out of the tray";
    const ULONGLONG handOverMs = GetTickCount64() - handedOver;
    EXPECT_LE(handOverMs, 2500u);
    std::printf("second start ended after %llu ms; the first was out of the tray %llu ms later\n",
                static_cast<unsigned long long>(second.millis), static_cast<unsigned long long>(handOverMs));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == first.window; }, 2000)) << "and in front";
    EXPECT_TRUE(NotKeptTopMost(first.window)) << "not kept top-most";
}

TEST(SingleInstance, SecondStartLiftsTheFirstAboveOtherWindows) {
    FirstInstance first;
    ASSERT_NE(first.window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(first.window) != FALSE; }, 5000));
    Sleep(1500);
    CoveringWindow cover;
    ASSERT_EQ(GetForegroundWindow(), cover.hwnd);

    const SecondStart second = StartSecond(L"-hide");  // its switch changes nothing for the first
    EXPECT_EQ(second.exitCode, 0u);
    EXPECT_FALSE(second.showedWindow);
    EXPECT_TRUE(WaitFor(
        [&] {
            CoveringWindow::Pump(50);
            return GetForegroundWindow() == first.window;
        },
        5000));
    EXPECT_TRUE(IsWindowVisible(first.window));
    EXPECT_TRUE(NotKeptTopMost(first.window)) << "not kept top-most";
}

TEST(SingleInstance, AStartAfterTheFirstClosedRunsAsANewFirstInstance) {
    {
        FirstInstance first;
        ASSERT_NE(first.window, nullptr);
        ASSERT_TRUE(PostMessageW(first.window, WM_CLOSE, 0, 0));
        first.window = nullptr;
        ASSERT_EQ(WaitForSingleObject(first.app.process.get(), 20000), WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeProcess(first.app.process.get(), &code);
        EXPECT_EQ(code, 0u);
    }
    FirstInstance next;
    EXPECT_NE(next.window, nullptr) << "the mutex went with the final save";
}

TEST(SingleInstance, SessionEndLetsTheSessionEndAndGivesUpTheInstance) {
    FirstInstance first;
    ASSERT_NE(first.window, nullptr);
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(first.window, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer))
        << "no dialog may block the end of the session";
    EXPECT_EQ(answer, TRUE) << "the session may end";
    // The final save has released the mutex: a start now runs as a first instance of its own.
    FirstInstance next;
    EXPECT_NE(next.window, nullptr);
    EXPECT_TRUE(IsWindow(first.window)) << "the first keeps running until it is closed";
}

// Another program refused the end of the session: Quillon goes on as the running instance (a
// second start hands over to it) and still saves when it is closed later.
TEST(SingleInstance, CancelledSessionEndGoesOnAsTheRunningInstance) {
    FirstInstance first;
    ASSERT_NE(first.window, nullptr);
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(first.window, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer));
    ASSERT_TRUE(SendMessageTimeoutW(first.window, WM_ENDSESSION, FALSE, 0, SMTO_ABORTIFHUNG, 10000, &answer));
    const SecondStart second = StartSecond();
    EXPECT_EQ(second.exitCode, 0u);
    EXPECT_FALSE(second.showedWindow) << "the first holds the instance again";
    EXPECT_TRUE(IsWindowVisible(first.window));
}

}  // namespace
}  // namespace quillon::e2e
