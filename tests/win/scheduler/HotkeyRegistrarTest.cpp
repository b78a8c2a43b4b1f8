#include <gtest/gtest.h>

#include "win32/scheduler/Win32HotkeyRegistrar.h"
#include "win32/scheduler/Win32MessagePump.h"
#include "win32/util/UniqueHandle.h"

namespace quillon::win32 {
namespace {

struct HwndTraits {
    static HWND invalid() noexcept { return nullptr; }
    static void close(HWND h) noexcept { ::DestroyWindow(h); }
};
using unique_test_hwnd = unique_any<HWND, HwndTraits>;

unique_test_hwnd MakeWindow() {
    return unique_test_hwnd(::CreateWindowExW(0, L"STATIC", L"hotkey test", WS_POPUP, 0, 0, 10, 10, nullptr,
                                              nullptr, ::GetModuleHandleW(nullptr), nullptr));
}

// A combination nobody else on the test desktop uses.
constexpr UINT kMods = MOD_CONTROL | MOD_ALT | MOD_SHIFT;
constexpr UINT kKey = VK_F11;

TEST(Win32HotkeyRegistrar, SecondRegistrationOfTheSameCombinationFails) {
    auto first = MakeWindow();
    auto second = MakeWindow();
    ASSERT_TRUE(first && second);
    Win32HotkeyRegistrar a(first.get());
    Win32HotkeyRegistrar b(second.get());

    ASSERT_TRUE(a.RegisterHotKey(266, kMods, kKey));
    EXPECT_FALSE(b.RegisterHotKey(1, kMods, kKey));
    EXPECT_EQ(b.LastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    // Also the same window under the same id is refused: its owner must unregister first.
    EXPECT_FALSE(a.RegisterHotKey(266, kMods, kKey));
    // Another combination is free.
    EXPECT_TRUE(b.RegisterHotKey(1, kMods, VK_F12));

    EXPECT_TRUE(a.UnregisterHotKey(266));
    EXPECT_FALSE(a.UnregisterHotKey(266));
    EXPECT_TRUE(b.RegisterHotKey(2, kMods, kKey));
    EXPECT_TRUE(b.UnregisterHotKey(2));
    EXPECT_TRUE(b.UnregisterHotKey(1));
}

TEST(Win32MessagePump, DispatchesPendingMessagesAndKeepsQuit) {
    auto window = MakeWindow();
    ASSERT_TRUE(window);
    // A timer message is dispatched to its callback by the pump.
    static int fired = 0;
    fired = 0;
    ASSERT_TRUE(::PostMessageW(window.get(), WM_TIMER, 7,
                               reinterpret_cast<LPARAM>(+[](HWND, UINT, UINT_PTR, DWORD) { ++fired; })));
    ::PostQuitMessage(3);
    Win32MessagePump pump;
    pump.ProcessMessages();
    EXPECT_EQ(fired, 1);
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
}  // namespace quillon::win32
