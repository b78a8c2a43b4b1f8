#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "HookTestSupport.h"
#include "hook/MouseHook.h"
#include "win32/hook/HookListenerWindow.h"
#include "win32/hook/HookLoader.h"
#include "win32/hook/Win32HookPlatform.h"
#include "win32/util/WinString.h"

namespace quillon::hooktest {
namespace {

using uitest::PumpFor;
using uitest::PumpUntil;

struct Click {
    std::uint64_t window;
    int x, y;
    hook::TMouseButton button;
    hook::TMouseButtonMovement movement;
};

TEST(HookClient, MouseEventsArriveOnTheUiThreadUntilStop) {
    Target target;
    win32::Win32HookPlatform platform;
    hook::TMouseHook hook(platform);
    std::optional<POINT> moved;
    std::uint64_t movedOver = 0;
    std::vector<Click> clicks;
    const DWORD uiThread = GetCurrentThreadId();
    bool otherThread = false;
    hook.OnMouseMove = [&](std::uint64_t window, int x, int y) {
        otherThread |= GetCurrentThreadId() != uiThread;
        moved = POINT{x, y};
        movedOver = window;
    };
    hook.OnMouseClick = [&](std::uint64_t window, int x, int y, hook::TMouseButton b, hook::TMouseButtonMovement m) {
        clicks.push_back({window, x, y, b, m});
    };
    // Not loadable under its own name: loaded again as "Hooklet.dll" from the program's folder.
    ASSERT_TRUE(hook.SetHookDLL("Hooklet.xyz"));
    ASSERT_EQ(hook.Start(), "");
    ASSERT_TRUE(hook.Active());
    ASSERT_NE(win32::LoadedHookLibrary(), nullptr);

    // A point the cursor is not at yet: a move to the same place is no move.
    MoveMouseTo(POINT{target.Centre().x - 30, target.Centre().y - 20});
    MouseButtons(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    EXPECT_TRUE(PumpUntil([&] { return moved && clicks.size() >= 2; }, 5000));
    POINT cursor{};
    GetCursorPos(&cursor);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->x, cursor.x);
    EXPECT_EQ(moved->y, cursor.y);
    EXPECT_EQ(movedOver, reinterpret_cast<std::uintptr_t>(target.hwnd()));
    ASSERT_GE(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].button, hook::mbRight);
    EXPECT_EQ(clicks[0].movement, hook::mbmDown);
    EXPECT_EQ(clicks[1].button, hook::mbRight);
    EXPECT_EQ(clicks[1].movement, hook::mbmUp);
    EXPECT_EQ(clicks[0].window, reinterpret_cast<std::uintptr_t>(target.hwnd()));
    EXPECT_EQ(clicks[0].x, cursor.x);
    EXPECT_FALSE(otherThread);

    // Events already posted when the client stops are never raised.
    moved.reset();
    MoveMouseTo(POINT{cursor.x + 15, cursor.y + 5});
    Sleep(100);
    hook.Stop();
    EXPECT_FALSE(hook.Active());
    EXPECT_EQ(win32::LoadedHookLibrary(), nullptr);
    PumpFor(200);
    EXPECT_FALSE(moved.has_value());
}

TEST(HookClient, DestroyedWhileEventsArriveAndRestartedAfterwards) {
    Target target;
    win32::Win32HookPlatform platform;
    int events = 0;
    auto hook = std::make_unique<hook::TMouseHook>(platform);
    hook->OnMouseMove = [&](std::uint64_t, int, int) { ++events; };
    ASSERT_TRUE(hook->SetHookDLL(win32::ToUtf8(BesideTestProgram(L"Hooklet.dll"))));
    ASSERT_EQ(hook->Start(), "");
    MoveMouseTo(target.Centre());
    MoveMouseTo(POINT{target.Centre().x + 5, target.Centre().y});
    Sleep(100);
    hook.reset();  // detaches and unloads with events in the queue
    PumpFor(200);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(win32::LoadedHookLibrary(), nullptr);

    // A handler that destroys its own client in the middle of an event.
    hook = std::make_unique<hook::TMouseHook>(platform);
    ASSERT_TRUE(hook->SetHookDLL("Hooklet.dll"));
    ASSERT_EQ(hook->Start(), "");
    hook->OnMouseMove = [&](std::uint64_t, int, int) {
        ++events;
        hook.reset();
    };
    MoveMouseTo(POINT{target.Centre().x - 10, target.Centre().y});
    EXPECT_TRUE(PumpUntil([&] { return !hook; }, 5000));
    EXPECT_EQ(events, 1);
    PumpFor(100);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(win32::LoadedHookLibrary(), nullptr);
}

// Any process may post hook message numbers to the listener: a mouse event naming a window
// that does not exist never reaches the client, one naming a real window does.
TEST(HookClient, MouseEventsNamingNoExistingWindowAreDropped) {
    Target target;
    HWND gone = nullptr;
    {
        uitest::TestWindow closed;
        gone = closed.hwnd();
    }
    ASSERT_NE(gone, nullptr);
    ASSERT_FALSE(IsWindow(gone));

    win32::Win32HookPlatform platform;
    hook::TMouseHook hook(platform);
    std::vector<POINT> seen;  // moves and clicks
    hook.OnMouseMove = [&](std::uint64_t, int x, int y) { seen.push_back({x, y}); };
    hook.OnMouseClick = [&](std::uint64_t, int x, int y, hook::TMouseButton, hook::TMouseButtonMovement) {
        seen.push_back({x, y});
    };
    ASSERT_TRUE(hook.SetHookDLL("Hooklet.dll"));
    ASSERT_EQ(hook.Start(), "");
    HWND listener = FindWindowExW(HWND_MESSAGE, nullptr, L"QuillonHookListener", nullptr);
    ASSERT_NE(listener, nullptr);

    // Positions no real input uses, so only the posted events can carry them.
    const auto posted = [&](int x) {
        return std::count_if(seen.begin(), seen.end(), [&](const POINT& p) { return p.x == x && p.y == 1777; });
    };
    const WPARAM nowhere = static_cast<WPARAM>(hook::PackMousePosition(1701, 1777));
    const WPARAM there = static_cast<WPARAM>(hook::PackMousePosition(1702, 1777));
    for (UINT code : {UINT{WM_MOUSEMOVE}, UINT{WM_LBUTTONDOWN}, UINT{WM_NCRBUTTONUP}, UINT{WM_MOUSEWHEEL}}) {
        ASSERT_TRUE(PostMessageW(listener, hook::kHookMessageBase + code, nowhere, reinterpret_cast<LPARAM>(gone)));
        ASSERT_TRUE(PostMessageW(listener, hook::kHookMessageBase + code, nowhere, 0));
        ASSERT_TRUE(PostMessageW(listener, hook::kHookMessageBase + code, there, reinterpret_cast<LPARAM>(target.hwnd())));
    }
    EXPECT_TRUE(PumpUntil([&] { return posted(1702) == 4; }, 5000));
    PumpFor(100);
    EXPECT_EQ(posted(1701), 0);
    EXPECT_EQ(posted(1702), 4);
    hook.Stop();

    // The filter change for the hook's message numbers is accepted (an elevated Quillon still
    // gets the events of normal processes).
    struct NoSink : hook::IHookMessageSink {
        void HandleHookMessage(hook::THookMessage&) override {}
    } sink;
    win32::HookListenerWindow window(sink);
    ASSERT_TRUE(window.Create());
    EXPECT_TRUE(window.HookMessagesAllowed());
}

TEST(HookClient, FailedStartsReportTheirReasonAndLoadNothing) {
    win32::Win32HookPlatform platform;
    hook::TMouseHook hook(platform);
    EXPECT_EQ(hook.Start(), "Cannot activate Idle hook because Idle.DLL could not be found.");

    ASSERT_TRUE(hook.SetHookDLL("C:\\nowhere\\Hooklet.dll"));
    const std::string missing = hook.Start();
    EXPECT_EQ(missing, win32::HookErrorText(ERROR_MOD_NOT_FOUND));
    EXPECT_FALSE(missing.empty());
    EXPECT_EQ(missing.find("Unknown"), std::string::npos) << missing;  // the system's text

    ASSERT_TRUE(hook.SetHookDLL("version.dll"));  // loads, but has none of the exports
    EXPECT_EQ(hook.Start(), "DLL export error.");
    EXPECT_FALSE(hook.Active());
    EXPECT_EQ(win32::LoadedHookLibrary(), nullptr);
    EXPECT_EQ(win32::HookErrorText(-7), "Unknown error -7");
}

}  // namespace
}  // namespace quillon::hooktest
