/*
 * Checks how mouse hook messages are decoded, how result codes and library names become text, and
 * how TMouseHook starts, stops and hands on events. The TMouseHook tests run against
 * FakeHookPlatform, which logs loading, attaching and listener calls as strings, so their exact
 * order can be compared without a real hook. Messages enter through the sink the hook passes to
 * CreateListener and leave through its callbacks, which Wire turns into strings. A hook needs a
 * library name from SetHookDLL before Start succeeds, and the platform is declared first so that
 * it outlives the hook.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hook/HookResultText.h"
#include "hook/LibraryFileName.h"
#include "hook/MouseHook.h"

namespace quillon::hook {
namespace {

// The expected values follow a cycle of three: low bits 1 to 3 are left, 4 to 6 right and 7 to 9
// middle, each as down, up, double. From 0xA on the cycle goes on but the button falls back to
// left, so 0xC gives (12 - 1) % 3 = 2, a double click. Low bits of 0 mean a move.
TEST(MouseHookMessage, MessageIdentifiersMapToMovesAndClicksByTheirLowFourBits) {
    struct Case {
        std::uint32_t id;
        bool move;
        TMouseButton button;
        TMouseButtonMovement movement;
    } cases[] = {
        {0x0200, true, mbLeft, mbmDown},     // WM_MOUSEMOVE
        {0x00A0, true, mbLeft, mbmDown},     // WM_NCMOUSEMOVE
        {0x0201, false, mbLeft, mbmDown},    {0x0202, false, mbLeft, mbmUp},     {0x0203, false, mbLeft, mbmDouble},
        {0x0204, false, mbRight, mbmDown},   {0x0205, false, mbRight, mbmUp},    {0x0206, false, mbRight, mbmDouble},
        {0x0207, false, mbMiddle, mbmDown},  {0x0208, false, mbMiddle, mbmUp},   {0x0209, false, mbMiddle, mbmDouble},
        {0x00A4, false, mbRight, mbmDown},   // WM_NCRBUTTONDOWN like its client-area twin
        {0x00A9, false, mbMiddle, mbmDouble},
        {0x020A, false, mbLeft, mbmDown},    // wheel: a left click, never the right button
        {0x020B, false, mbLeft, mbmUp},      // extra buttons
        {0x020C, false, mbLeft, mbmDouble},  {0x020D, false, mbLeft, mbmDown},
        {0x020E, false, mbLeft, mbmUp},      // horizontal wheel
        {0x00AF, false, mbLeft, mbmDouble},
    };
    for (const auto& c : cases) {
        const TMouseHookEvent e = DecodeMouseHookMessage(c.id, 0, 0);
        EXPECT_EQ(e.IsMove, c.move) << std::hex << c.id;
        // A move carries no meaningful button, so the last two columns of the move rows are only
        // fillers and are not compared.
        if (c.move) continue;
        EXPECT_EQ(e.Button, c.button) << std::hex << c.id;
        EXPECT_EQ(e.Movement, c.movement) << std::hex << c.id;
    }
}

// The pairs include both ends of the signed 16-bit range, since each coordinate travels in 16 bits
// and has to come back with its sign.
TEST(MouseHookMessage, PositionAndSourceWindowRoundTrip) {
    for (auto [x, y] : {std::pair{-10, 20}, std::pair{1919, -1080}, std::pair{-32768, 32767}, std::pair{0, 0}}) {
        const TMouseHookEvent e = DecodeMouseHookMessage(0x0200, PackMousePosition(x, y), 0x123456);
        EXPECT_EQ(e.X, x);
        EXPECT_EQ(e.Y, y);
        EXPECT_EQ(e.SourceWindow, 0x123456u);
    }
}

TEST(HookResultText, CodesAndUnknownCodes) {
    EXPECT_EQ(HookResultText(0), "No error.");
    EXPECT_EQ(HookResultText(-1), "DLL export error.");
    EXPECT_EQ(HookResultText(-2), "Doublereceiver.");
    EXPECT_EQ(HookResultText(-3), "Noreceiver.");
    EXPECT_EQ(HookResultText(-4), "Receiveroverload.");
    EXPECT_EQ(HookResultText(-5), "Hook already active.");
    EXPECT_EQ(HookResultText(-7), "Unknown error -7");
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit a 32-bit
    // int before the minus is applied.
    EXPECT_EQ(HookResultText(-2147483647 - 1), "Unknown error -2147483648");
}

TEST(LibraryFileName, RetryNameReplacesAnyExtensionButDll) {
    struct Case {
        const char* name;
        const char* retry;  // null: no retry
    } cases[] = {
        {"Hooklet", "Hooklet.dll"},
        {"Hooklet.bin", "Hooklet.dll"},
        {"C:\\Prog\\Hooklet.DLL", nullptr},
        {"Hooklet.Dll", nullptr},
        {"C:\\dir.v2\\Hooklet", "C:\\dir.v2\\Hooklet.dll"},  // a dot in a directory is no extension
        {"C:/dir.v2/Hooklet.x", "C:/dir.v2/Hooklet.dll"},
        {"Hooklet.", "Hooklet.dll"},
        {"", ".dll"},
    };
    for (const auto& c : cases) {
        // An empty result means the name already ends in .dll in some letter case, so trying again
        // would only repeat the same name.
        const auto retry = DllRetryName(c.name);
        if (!c.retry)
            EXPECT_FALSE(retry.has_value()) << c.name;
        else
            EXPECT_EQ(retry.value_or("<none>"), c.retry) << c.name;
    }
}

// Records every platform call; results are set per test.
class FakeHookPlatform final : public IHookPlatform {
public:
    std::vector<std::string> calls;
    std::int32_t loadResult = 0;
    std::int32_t attachResult = 0;
    // Handle returned by CreateListener; 0 stands for a failed creation. 0x500 appears as 1280 in
    // the logged calls.
    std::uint64_t nextWindow = 0x500;
    IHookMessageSink* sink = nullptr;
    // Successful loads minus releases. A failed load does not count, so 0 at the end of a test
    // means that the hook released exactly what it had loaded.
    int references = 0;

    std::int32_t LoadHookLibrary(const std::string& name) override {
        calls.push_back("load " + name);
        if (loadResult == 0) ++references;
        return loadResult;
    }
    void ReleaseHookLibrary() override {
        calls.push_back("release");
        --references;
    }
    // Positive codes are treated as system errors, while 0 and negative codes go through the real
    // HookResultText. The failure test therefore sees both kinds of text.
    std::string HookErrorText(std::int32_t code) override {
        return code > 0 ? "system text " + std::to_string(code) : quillon::hook::HookResultText(code);
    }
    std::int32_t AttachReceiver(THookType kind, std::uint64_t receiver, bool isFiltering) override {
        // The trailing letter shows the filtering flag: "f" for a filtering receiver, "p" for a
        // posting one.
        calls.push_back("attach " + std::to_string(kind) + " " + std::to_string(receiver) + (isFiltering ? " f" : " p"));
        return attachResult;
    }
    std::int32_t DetachReceiver(THookType kind, std::uint64_t receiver) override {
        calls.push_back("detach " + std::to_string(kind) + " " + std::to_string(receiver));
        return 0;
    }
    std::uint64_t CreateListener(IHookMessageSink& s) override {
        calls.push_back("create");
        sink = &s;
        return nextWindow;
    }
    // Clearing the sink makes a later Deliver a no-op instead of a call into a hook that has
    // stopped listening.
    void DestroyListener(std::uint64_t window) override {
        calls.push_back("destroy " + std::to_string(window));
        sink = nullptr;
    }
    void ShowSystemError(const std::string& text, const std::string& caption) override {
        calls.push_back("error box " + text + " | " + caption);
    }
    // A hook message as the listener window would hand it on.
    std::int64_t Deliver(std::uint32_t msg, std::int64_t wParam, std::int64_t lParam) {
        // The result starts at 77, a marker that survives only if the hook leaves the message
        // alone.
        THookMessage m{msg, wParam, lParam, 77};
        if (sink) sink->HandleHookMessage(m);
        return m.Result;
    }
};

using Calls = std::vector<std::string>;

TEST(MouseHook, StartAttachesOnePostingMouseReceiverAndStopDetachesBeforeDestroying) {
    FakeHookPlatform platform;
    TMouseHook hook(platform);
    // Without a library name Start fails before it reaches the platform, which the empty call list
    // confirms.
    EXPECT_EQ(hook.Start(), "Cannot activate Idle hook because Idle.DLL could not be found.");
    EXPECT_TRUE(platform.calls.empty());

    ASSERT_TRUE(hook.SetHookDLL("C:\\Q\\Hooklet.dll"));
    EXPECT_EQ(hook.Start(), "");
    EXPECT_TRUE(hook.Active());
    EXPECT_EQ(hook.Start(), "");  // a second start attaches nothing more
    EXPECT_FALSE(hook.SetHookDLL("other.dll"));  // refused with the error box, its caption the class name
    EXPECT_EQ(hook.HookDLL(), "C:\\Q\\Hooklet.dll");
    hook.Name = "AppDetectionHook";
    EXPECT_FALSE(hook.SetHookDLL("other.dll"));  // now the component's name
    hook.Stop();
    hook.Stop();  // inactive: nothing
    EXPECT_FALSE(hook.Active());
    // Teardown mirrors the setup in reverse: the receiver is detached while its window still
    // exists, then the window goes, and the library is released last. The doubled Start and Stop
    // calls leave no trace here.
    EXPECT_EQ(platform.calls, (Calls{"load C:\\Q\\Hooklet.dll", "create", "attach 1 1280 p",
                                     "error box hook is active! | TMouseHook", "error box hook is active! | AppDetectionHook",
                                     "detach 1 1280", "destroy 1280", "release"}));
    EXPECT_EQ(platform.references, 0);
    EXPECT_TRUE(hook.SetHookDLL("other.dll"));
}

// Each row makes one step of Start fail and lists the calls expected up to that point plus the
// undoing of the steps that had succeeded. With window 0, for example, the library is released but
// nothing is attached or destroyed. A failed attach destroys the window without a detach.
TEST(MouseHook, FailedStartLeavesNothingLoadedAndNothingDetached) {
    struct Case {
        std::int32_t load, attach;
        std::uint64_t window;
        const char* text;
        Calls calls;
    } cases[] = {
        {126, 0, 0x500, "system text 126", {"load h"}},
        {-1, 0, 0x500, "DLL export error.", {"load h"}},
        {0, 0, 0, "Failed to create hook window.", {"load h", "create", "release"}},
        {0, -5, 0x500, "Hook already active.", {"load h", "create", "attach 1 1280 p", "destroy 1280", "release"}},
        {0, 5, 0x500, "system text 5", {"load h", "create", "attach 1 1280 p", "destroy 1280", "release"}},
        {0, -7, 0x500, "Unknown error -7", {"load h", "create", "attach 1 1280 p", "destroy 1280", "release"}},
    };
    for (const auto& c : cases) {
        FakeHookPlatform platform;
        platform.loadResult = c.load;
        platform.attachResult = c.attach;
        platform.nextWindow = c.window;
        {
            TMouseHook hook(platform);
            ASSERT_TRUE(hook.SetHookDLL("h"));
            EXPECT_EQ(hook.Start(), c.text);
            EXPECT_FALSE(hook.Active());
        }  // destruction of an inactive hook does nothing
        // Compared after the inner scope has closed, so any call made by the destructor would show
        // up as an extra entry.
        EXPECT_EQ(platform.calls, c.calls) << c.text;
        EXPECT_EQ(platform.references, 0) << c.text;
    }
}

struct Recorded {
    std::vector<std::string> events;
};

// Both callbacks keep a reference to r, so r must still exist whenever the hook fires an event.
void Wire(TMouseHook& hook, Recorded& r) {
    hook.OnMouseMove = [&r](std::uint64_t w, int x, int y) {
        r.events.push_back("move " + std::to_string(w) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    // Button and movement are logged as enum numbers: "b1 m1" is a right button going up, "b0 m0"
    // a left button going down.
    hook.OnMouseClick = [&r](std::uint64_t w, int x, int y, TMouseButton b, TMouseButtonMovement m) {
        r.events.push_back("click " + std::to_string(w) + " " + std::to_string(x) + "," + std::to_string(y) + " b" +
                           std::to_string(b) + " m" + std::to_string(m));
    };
}

TEST(MouseHook, HookMessagesBecomeEventsAndHandledStopsThem) {
    FakeHookPlatform platform;
    TMouseHook hook(platform);
    Recorded r;
    Wire(hook, r);
    ASSERT_TRUE(hook.SetHookDLL("h"));
    ASSERT_EQ(hook.Start(), "");

    // Hook messages arrive shifted up by WM_USER (0x0400), so 0x0600 is 0x0200, a mouse move. The
    // position travels in wParam and the source window in lParam; 0x77 is logged as 119.
    EXPECT_EQ(platform.Deliver(0x0600, PackMousePosition(-10, 40), 0x77), 0);  // result set to 0
    platform.Deliver(0x0605, PackMousePosition(5, 6), 0x78);                  // WM_RBUTTONUP
    platform.Deliver(0x04A1, PackMousePosition(1, 2), 0x79);                  // WM_NCLBUTTONDOWN
    EXPECT_EQ(platform.Deliver(0x03FF, 0, 0), 77);                            // below WM_USER: untouched
    EXPECT_EQ(r.events, (std::vector<std::string>{"move 119 -10,40", "click 120 5,6 b1 m1", "click 121 1,2 b0 m0"}));

    std::vector<std::string> unfiltered;
    // OnUnfiltered runs before the move and click events and sees the raw values. Setting handled
    // to true drops the event that would have followed.
    hook.OnUnfiltered = [&](int code, int wParam, int lParam, bool& handled) {
        unfiltered.push_back(std::to_string(code) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
        handled = code == 0x0204;  // right button down stops here
    };
    r.events.clear();
    platform.Deliver(0x0604, PackMousePosition(-1, 1), 0x80);
    platform.Deliver(0x0600, PackMousePosition(2, 3), 0x81);
    // 516 is 0x0604 - 0x0400. 131071 is 0x0001FFFF, which holds y = 1 above x = -1, and 196610 is
    // 0x00030002 for (2, 3). Both messages reach OnUnfiltered, but only the move passes on.
    EXPECT_EQ(unfiltered, (std::vector<std::string>{"516 131071 128", "512 196610 129"}));
    EXPECT_EQ(r.events, (std::vector<std::string>{"move 129 2,3"}));
}

// After OnUnfiltered returns, the hook may be inactive or gone, so HandleHookMessage has to notice
// this before it fires a further event or touches a member.
TEST(MouseHook, HandlerMayStopOrDestroyTheHookDuringAnEvent) {
    FakeHookPlatform platform;
    Recorded r;
    {
        TMouseHook hook(platform);
        Wire(hook, r);
        ASSERT_TRUE(hook.SetHookDLL("h"));
        ASSERT_EQ(hook.Start(), "");
        hook.OnUnfiltered = [&](int, int, int, bool&) { hook.Stop(); };
        IHookMessageSink* sink = platform.sink;
        // 0x0601 is a left button down, which would raise a click if the handler had not stopped
        // the hook.
        THookMessage m{0x0601, 0, 0, 0};
        sink->HandleHookMessage(m);  // stopped inside: no click event any more
        EXPECT_TRUE(r.events.empty());
        EXPECT_FALSE(hook.Active());
    }
    platform.calls.clear();
    // Allocated with new because the handler itself deletes the hook; nothing else in the test
    // frees it.
    auto* hook = new TMouseHook(platform);
    ASSERT_TRUE(hook->SetHookDLL("h"));
    ASSERT_EQ(hook->Start(), "");
    bool moved = false;
    hook->OnUnfiltered = [&](int, int, int, bool&) { delete hook; };
    hook->OnMouseMove = [&](std::uint64_t, int, int) { moved = true; };
    IHookMessageSink* sink = platform.sink;
    // The message lives in the test and not in the hook, so it stays valid after the hook is
    // destroyed.
    THookMessage m{0x0600, 0, 0, 0};
    sink->HandleHookMessage(m);  // destroyed inside (AddressSanitizer watches the rest)
    EXPECT_FALSE(moved);
    // Deleting an active hook runs the same teardown as Stop, in the same order.
    EXPECT_EQ(platform.calls, (Calls{"load h", "create", "attach 1 1280 p", "detach 1 1280", "destroy 1280", "release"}));
}

}  // namespace
}  // namespace quillon::hook
