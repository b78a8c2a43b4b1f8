#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "E2eSupport.h"
#include "Screenshot.h"
#include "ui/window/MainLayout.h"

namespace quillon::e2e {
namespace {

// Visible HTML labels of the cards area (right of the home panel), top to bottom, as client
// rectangles of the main window.
std::vector<RECT> CardLabels(HWND window, int cardsLeft) {
    struct Found {
        HWND parent;
        int left;
        std::vector<RECT> rects;
    } found{window, cardsLeft, {}};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM lp) -> BOOL {
            auto& f = *reinterpret_cast<Found*>(lp);
            wchar_t cls[64] = {};
            GetClassNameW(child, cls, 64);
            if (wcscmp(cls, L"QuillonHtmlLabel") != 0 || !IsWindowVisible(child)) return TRUE;
            RECT r{};
            GetWindowRect(child, &r);
            MapWindowPoints(nullptr, f.parent, reinterpret_cast<POINT*>(&r), 2);
            if (r.left >= f.left && r.bottom > r.top) f.rects.push_back(r);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    std::sort(found.rects.begin(), found.rects.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    return found.rects;
}

// The virus check of the top memory consumer, started by its link on the home panel: the
// virus card shows its notice and the consent caption whole, not cut through a line.
TEST(VirusPageE2e, NoticeAndConsentGetTheHeightTheirTextNeeds) {
    RunningQuillon q;
    ASSERT_NE(q.window, nullptr);
    Sleep(6000);  // the first refresh names the top consumers
    // The virus-check picture is the last link of the label's first line, at its right end.
    const ui::TBounds most = q.Layout().lblMostMem;
    POINT at{q.S(most.Right() - 7), q.S(most.Top + 9)};
    HWND label = ChildWindowFromPointEx(q.window, at, CWP_SKIPINVISIBLE);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label, q.window) << "no label under the link";
    MapWindowPoints(q.window, label, &at, 1);
    PostMessageW(label, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    PostMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));

    // The window widens and the virus card comes up (its header is pale blue).
    bool shown = false;
    for (int i = 0; i < 50 && !shown; ++i) {
        Sleep(100);
        RECT rc{};
        GetClientRect(q.window, &rc);
        if (MulDiv(rc.right, 96, static_cast<int>(q.dpi)) < 1000) continue;
        const ui::TBounds head = q.Layout().virusHeader;
        shown = AverageColor(q.window, RECT{q.S(head.Left + 200), q.S(head.Top + 2), q.S(head.Left + 260), q.S(head.Top + 6)}) ==
                0xD7EBFFu;
    }
    SaveWindowShot(q.window, L"virus_page");
    ASSERT_TRUE(shown) << "the virus card did not show";

    // File name, notice, consent caption (and more below once a check has run).
    const std::vector<RECT> labels = CardLabels(q.window, q.S(ui::kLeftPanelWidth));
    ASSERT_GE(labels.size(), 3u);
    for (std::size_t i : {std::size_t{1}, std::size_t{2}}) {
        const RECT& r = labels[i];
        // The label's last pixel row is free: a text cut through a line shows ink there.
        const unsigned bottom = AverageColor(q.window, RECT{r.left, r.bottom - 1, r.right, r.bottom});
        EXPECT_EQ(bottom, 0xFFFFFFu) << "label " << i << " at " << r.top << ".." << r.bottom << " is cut";
    }
    // The notice uses the card's width: it is not squeezed beside the (hidden) verdict gauge.
    const ui::TBounds head = q.Layout().virusHeader;
    EXPECT_GE(labels[1].right, q.S(head.Right() - 10));
}

}  // namespace
}  // namespace quillon::e2e
