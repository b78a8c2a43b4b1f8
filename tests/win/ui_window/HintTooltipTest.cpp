// The hint tooltip of a window of drawn controls: it no longer subclasses the window, so the
// window hands it the mouse messages; resting the mouse on a control with a hint shows the hint.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "TestWindow.h"
#include "win32/ui/WidgetHost.h"

namespace quillon::win32 {
namespace {

struct HintWidget : Widget {
    void Paint(Painter&, const WidgetState&) override {}
    bool Interactive() const override { return true; }
    std::string Hint() const override { return "Einstellungen"; }
};

// The tooltip window of this thread that is shown, nullptr when none is.
HWND ShownTooltip() {
    struct Found {
        HWND hwnd = nullptr;
    } found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            if (std::wstring(cls) == TOOLTIPS_CLASSW && IsWindowVisible(w)) {
                reinterpret_cast<Found*>(lp)->hwnd = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.hwnd;
}

std::wstring TipText(HWND tooltip) {
    wchar_t text[128] = {};
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.lpszText = text;
    SendMessageW(tooltip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    return text;
}

TEST(HintTooltip, ShowsTheHintOfTheControlUnderTheRestingMouse) {
    for (const bool relay : {true, false}) {
        WidgetHost host;
        uitest::TestWindow window{[&](UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
            // As the main window does: every message goes to the hint first.
            if (relay) host.RelayToHint(msg, wp, lp);
            r = 0;
            switch (msg) {
                case WM_MOUSEMOVE: host.OnMouseMove(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return true;
                case WM_MOUSELEAVE: host.OnMouseLeave(); return true;
                case WM_ERASEBKGND: r = 1; return true;
                case WM_PAINT: host.Paint(0xFFFFFF); return true;
                default: return false;
            }
        }};
        host.Attach(window.hwnd(), 96);
        host.Make<HintWidget>([] { return ui::TBounds{20, 20, 80, 40}; }, nullptr);
        SetWindowPos(window.hwnd(), HWND_TOPMOST, 100, 100, 300, 200, SWP_SHOWWINDOW);
        SetForegroundWindow(window.hwnd());
        uitest::PumpFor(200);

        // The mouse comes to rest on the control.
        POINT at{50, 40};
        ClientToScreen(window.hwnd(), &at);
        SetCursorPos(at.x, at.y);
        for (int i = 0; i < 3; ++i) {
            PostMessageW(window.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(50 + i, 40));
            uitest::PumpFor(50);
        }
        const bool shown = uitest::PumpUntil([] { return ShownTooltip() != nullptr; }, 3000);
        if (relay) {
            ASSERT_TRUE(shown) << "the hint did not show";
            EXPECT_EQ(TipText(ShownTooltip()), L"Einstellungen");
        } else {
            EXPECT_FALSE(shown) << "shown without the relayed mouse messages: the tooltip watches the window itself";
        }
    }
}

}  // namespace
}  // namespace quillon::win32
