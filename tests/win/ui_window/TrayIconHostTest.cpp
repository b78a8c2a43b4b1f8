#include <gtest/gtest.h>

#include "TestWindow.h"
#include "win32/ui/TrayIconHost.h"

namespace quillon::win32 {
namespace {

constexpr UINT kCallback = WM_APP + 11;

TEST(TrayIconHost, FollowsTheModelAndComesBackAfterAnExplorerRestart) {
    uitest::TestWindow owner;
    ui::TTrayIcon model{"TrayIcon1", "Velmora Quillon Pro", false, false, 2};
    TrayIconHost tray(owner.hwnd(), kCallback, 77, model);
    tray.Sync();
    EXPECT_FALSE(tray.IsShown()) << "hidden at start";
    EXPECT_FALSE(tray.ShowBalloon("Velmora Quillon Pro", "Text")) << "no balloon without an icon";

    model.Visible = true;
    tray.Sync();
    if (!tray.IsShown()) GTEST_SKIP() << "this desktop has no notification area";
    EXPECT_EQ(tray.ShownImage(), 2);
    EXPECT_TRUE(tray.ShowBalloon("Velmora Quillon Pro", "Velmora Quillon wurde in den Systemtray minimiert."));

    // animation while an optimisation runs: the image moves on with each tick, and returns to
    // the resting picture when it stops
    model.Animate = true;
    tray.Sync();
    tray.OnAnimationTimer();
    EXPECT_EQ(tray.ShownImage(), 3);
    model.Animate = false;
    tray.Sync();
    EXPECT_EQ(tray.ShownImage(), 2);

    // Explorer restarted: the broadcast "TaskbarCreated" puts the icon back
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    EXPECT_TRUE(tray.IsTaskbarCreated(taskbarCreated));
    tray.OnTaskbarCreated();
    EXPECT_TRUE(tray.IsShown());

    model.Visible = false;
    tray.Sync();
    EXPECT_FALSE(tray.IsShown());
    tray.OnTaskbarCreated();
    EXPECT_FALSE(tray.IsShown()) << "a hidden icon stays hidden after an Explorer restart";
}

}  // namespace
}  // namespace quillon::win32
