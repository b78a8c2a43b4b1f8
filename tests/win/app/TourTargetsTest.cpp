// Every control the tour may point at is found in the real main window on its page, inside the
// window (the table of control names and the window cannot drift apart).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/MainWindow.h"
#include "ui/tour/Tour.h"

namespace quillon {
namespace {

void Pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    MSG m;
    while (GetTickCount() < end) {
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(10);
    }
}

TEST(TourTargets, EveryControlOfTheTableIsFoundOnItsPage) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    app::MainWindow window;
    ASSERT_TRUE(window.Create(SW_SHOW, false));
    Pump(1500);
    RECT frame{};
    GetWindowRect(window.hwnd(), &frame);
    for (const auto page : {ui::TQuillonMode::qnmHome, ui::TQuillonMode::qnmVirus, ui::TQuillonMode::qnmSettingsOptions,
                            ui::TQuillonMode::qnmSettingsLists}) {
        window.ShowPage(page);
        Pump(300);
        GetWindowRect(window.hwnd(), &frame);
        for (const ui::TTourControl& c : ui::TourControls()) {
            if (c.page != ui::TourListOfMode(page)) continue;
            const std::string name(c.name);
            const auto r = window.TourTargetRect(name);
            ASSERT_TRUE(r.has_value()) << name;  // also where its own state hides it
            EXPECT_LT(r->left, r->right) << name;
            EXPECT_LT(r->top, r->bottom) << name;
            RECT inside{};
            EXPECT_TRUE(IntersectRect(&inside, &*r, &frame) && EqualRect(&inside, &*r)) << name << " lies outside the window";
        }
    }
    // Not a control, and a control of another page: nothing to point at.
    EXPECT_FALSE(window.TourTargetRect("NoSuchControl").has_value());
    window.ShowPage(ui::TQuillonMode::qnmHome);
    Pump(300);
    EXPECT_FALSE(window.TourTargetRect("cbAutoOptimizeRegistered").has_value());
    EXPECT_FALSE(window.TourTargetRect("gridIgnore").has_value());
    // The program's own way out; the pump also takes its WM_QUIT off this thread's queue.
    PostMessageW(window.hwnd(), WM_CLOSE, 0, 0);
    Pump(1500);
}

}  // namespace
}  // namespace quillon
