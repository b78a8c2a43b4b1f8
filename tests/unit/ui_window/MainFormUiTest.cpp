/*
 * Drives the main window's logic through a fake shell, so a test sets control fields, calls the
 * event handlers by name and reads the fields back. Card and tab choose the page, the page chooses
 * the tour, and the settings button ties page and window width together. The width rules are also
 * tested as plain functions that take numbers and return actions. Effects outside the ui object go
 * through hooks, which the tests replace with lambdas that record the call.
 */
#include <gtest/gtest.h>

#include "FakeWindowShell.h"
#include "ui/window/MainFormUi.h"

namespace quillon::ui {
namespace {

// The shell, slider and tray icon stand before ui because members are built in declaration order
// and ui is constructed from them. GoogleTest makes a new fixture for each test, so no page or
// look carries over.
struct Frame : ::testing::Test {
    test::FakeWindowShell shell;
    TTrackBar slider{"tbRookieExpoeriencedExpert", 0, 2, 1};
    TTrayIcon trayIcon{"TrayIcon1"};
    TMainFormUi ui{shell, slider, trayIcon, ','};
    std::vector<TTourList> tours;

    Frame() {
        ui.SetTourList = [this](TTourList t) { tours.push_back(t); };
    }
};

// A tab change moves the page only while the settings card shows, yet the tab is remembered:
// kTabGeneral is chosen under the virus card, and opening the settings card then leads to
// qnmSettingsLists. The hidden change also adds no entry to the four expected tours.
TEST_F(Frame, CardAndTabChangesChooseThePageAndItsTour) {
    ui.Cards.SetActiveCardIndex(kCardVirus);
    EXPECT_EQ(ui.QuillonMode(), TQuillonMode::qnmVirus);
    // switching tabs while another card shows does not change the page
    ui.pcSettings.SetActivePageIndex(kTabGeneral);
    EXPECT_EQ(ui.QuillonMode(), TQuillonMode::qnmVirus);
    ui.Cards.SetActiveCardIndex(kCardSettings);
    EXPECT_EQ(ui.QuillonMode(), TQuillonMode::qnmSettingsLists);
    ui.pcSettings.SetActivePageIndex(kTabOptimize);
    EXPECT_EQ(ui.QuillonMode(), TQuillonMode::qnmSettingsOptions);
    ui.pcSettings.SetActivePageIndex(kTabGeneral);  // "Behandlung von Anwendungen": the lists tour
    EXPECT_EQ(tours, (std::vector<TTourList>{TTourList::Virus, TTourList::SettingsLists,
                                             TTourList::SettingsOptions, TTourList::SettingsLists}));
    ui.btnCloseVirusClick();
    EXPECT_EQ(ui.QuillonMode(), TQuillonMode::qnmHome);
}

TEST_F(Frame, SettingPageClosesTheTourPopup) {
    bool showing = true;
    ui.IsTourPopupShowing = [&] { return showing; };
    ui.CloseTourPopup = [&] { showing = false; };
    ui.SetQuillonMode(TQuillonMode::qnmVirus);
    EXPECT_FALSE(showing);
}

TEST_F(Frame, SettingsToggleExpandsAndReturnsToWidthAndCard) {
    shell.width = 600;
    ui.Cards.SetActiveCardIndex(kCardVirus);
    ui.pcSettings.SetActivePageIndex(kTabGeneral);
    bool autostartRefreshed = false, ignoreRebuilt = false;
    ui.RefreshAutostartCaption = [&] { autostartRefreshed = true; };
    ui.RebuildIgnoreMatchStrings = [&] { ignoreRebuilt = true; };

    // The handler acts on the state of Down, so the test sets it before each call: true opens the
    // settings, false returns to the remembered width and card.
    ui.btnSettings.Down = true;
    ui.btnSettingsClick();
    EXPECT_EQ(shell.width, 1020);
    EXPECT_EQ(ui.Cards.ActiveCardIndex(), kCardSettings);
    EXPECT_EQ(ui.pcSettings.ActivePageIndex(), kTabOptimize);
    EXPECT_EQ(ui.QuillonMode(), TQuillonMode::qnmSettingsOptions);
    EXPECT_TRUE(autostartRefreshed);

    // with the settings shown the window cannot be narrower than twice the minimum
    int requested = 700;
    // The wanted width is passed by reference and raised in place: 700 becomes 2 * 510 = 1020,
    // while 1300 is left alone.
    ui.MetroFormCanResize(requested);
    EXPECT_EQ(requested, 1020);
    requested = 1300;
    ui.MetroFormCanResize(requested);
    EXPECT_EQ(requested, 1300);

    ui.btnSettings.Down = false;
    ui.btnSettingsClick();
    EXPECT_EQ(shell.width, 600);
    EXPECT_EQ(ui.Cards.ActiveCardIndex(), kCardVirus);
    EXPECT_EQ(ui.QuillonMode(), TQuillonMode::qnmVirus);
    EXPECT_TRUE(ignoreRebuilt);
    requested = 700;
    ui.MetroFormCanResize(requested);
    EXPECT_EQ(requested, 700);
}

TEST_F(Frame, ReleasingSettingsKeepsAWindowThatWasWidenedMeanwhile) {
    shell.width = 1100;
    ui.btnSettings.Down = true;
    ui.btnSettingsClick();
    EXPECT_EQ(shell.width, 1100);  // already wide enough
    ui.btnSettings.Down = false;
    ui.btnSettingsClick();
    EXPECT_EQ(shell.width, 1100);  // the remembered width is not smaller
}

TEST_F(Frame, NextOptimisationLabelOpensTheOptimisationTabOnce) {
    ui.Cards.SetActiveCardIndex(kCardSettings);
    // With kTabGeneral as the last tab, the label itself has to switch to kTabOptimize; merely
    // reopening the card would give the lists page.
    ui.pcSettings.SetActivePageIndex(kTabGeneral);
    ui.Cards.SetActiveCardIndex(kCardHome);
    ui.lblNextAutoOptimizationTimeClick();
    EXPECT_TRUE(ui.btnSettings.Down);
    EXPECT_EQ(ui.QuillonMode(), TQuillonMode::qnmSettingsOptions);
    ui.pcSettings.SetActivePageIndex(kTabGeneral);
    ui.lblNextAutoOptimizationTimeClick();  // already pressed: nothing
    EXPECT_EQ(ui.pcSettings.ActivePageIndex(), kTabGeneral);
}

TEST_F(Frame, WidthRules) {
    struct Case {
        TWidthKind kind;
        int current, expected;
    };
    // Toggle compares with the minimum of 510: at 510 the window counts as collapsed and doubles
    // to 1020, while at 511 it already counts as expanded and falls back to 510.
    for (const Case c : {Case{TWidthKind::Collapse, 900, 510}, Case{TWidthKind::Expand, 510, 1020},
                         Case{TWidthKind::Toggle, 510, 1020},  // at most the minimum: expand
                         Case{TWidthKind::Toggle, 511, 510}, Case{TWidthKind::Toggle, 1020, 510}}) {
        EXPECT_EQ(WidthForKind(c.kind, c.current, 510), c.expected) << c.current;
    }
    // The sizer stays wider than the grid in both runs, so only the 50 pixel limit decides: 49
    // sets the width to 510, and 50 leaves it at 700.
    shell.width = 700;
    TResizeInput in;
    in.GridWidth = 49;  // under 50 pixels: snap to collapsed
    in.SizerWidth = 400;
    ui.MetroFormResize(in);
    EXPECT_EQ(shell.width, 510);
    shell.width = 700;
    in.GridWidth = 50;
    ui.MetroFormResize(in);
    EXPECT_EQ(shell.width, 700);
}

// The first run puts each value past its limit, the second exactly on it, where the optional
// widths must stay empty. The search box may end at 310 - 16 = 294. Ending at 295 it is cut to
// 268, which puts its edge at 288 and not on the limit itself. The last core gauge reaches 620
// over a panel that starts at 600, so 20 more pixels of height are asked for.
TEST(WindowWidth, ResizeRulesClampGridSearchBoxAndMakeRoomForGauges) {
    TResizeInput in;
    in.GridWidth = 500;
    in.SizerWidth = 480;
    in.SearchFrame = {10, 0, 300, 30};
    in.SearchBox = {20, 5, 275, 20};  // right edge 295 > 310 - 16
    in.LastCoreBottom = 620;
    in.BadGuysTop = 600;
    TResizeActions a = MetroFormResizeRules(in);
    EXPECT_FALSE(a.SnapCollapsed);
    EXPECT_EQ(a.GridWidth, 480);
    EXPECT_EQ(a.SearchBoxWidth, 268);
    EXPECT_EQ(a.GrowClientHeight, 20);
    in.SearchBox.Width = 274;  // right edge 294 = limit: fits
    in.BadGuysTop = 620;
    in.GridWidth = 480;
    a = MetroFormResizeRules(in);
    EXPECT_FALSE(a.GridWidth);
    EXPECT_FALSE(a.SearchBoxWidth);
    EXPECT_EQ(a.GrowClientHeight, 0);
}

// The looks go round Classic, ClassicBlue, Modern and back to Classic. With three gauges, index 2
// is the total and has its own colours in the blue look.
TEST_F(Frame, LooksCycleAndSetTheirColours) {
    EXPECT_EQ(ui.GUIMODE(), TQNGUIKind::qngkClassicBlue);  // when none is stored
    ui.load.CreateCoreGauges(3);
    ui.SetGUIMODE(TQNGUIKind::qngkClassic);
    EXPECT_TRUE(ui.load.Chart1.Visible);
    EXPECT_FALSE(ui.load.gaugeMemoryStatus.Visible);
    EXPECT_EQ(ui.look.FColPieUsed, 0xFF0000u);
    EXPECT_EQ(ui.look.UsedMemSwatch, 0xFF0000u);
    EXPECT_EQ(ui.look.FColAktHeaderRow, 0xFFF2BFu);
    EXPECT_EQ(ui.load.coreGauges[0].PenColor, 0xFCCA03u);
    EXPECT_EQ(ui.load.coreGauges[2].BackColor, 0x88D00Fu);  // the total keeps the CPU colours

    ui.Chart1Click();
    EXPECT_EQ(ui.GUIMODE(), TQNGUIKind::qngkClassicBlue);
    EXPECT_EQ(ui.look.UsedMemText, 0xFFFFFFu);
    EXPECT_EQ(ui.load.coreGauges[1].BackColor, 0xD7EBFFu);
    EXPECT_EQ(ui.load.coreGauges[2].BackColor, 0x344E6Du);

    ui.Chart1Click();
    EXPECT_EQ(ui.GUIMODE(), TQNGUIKind::qngkModern);
    EXPECT_FALSE(ui.load.Chart1.Visible);
    EXPECT_TRUE(ui.load.gaugeMemoryStatus.Visible);
    EXPECT_EQ(ui.look.FColPieUsed, 0x203653u) << "the modern look keeps the pie colours";
    EXPECT_EQ(ui.look.MemTitlesText, 0x696969u);

    // Modern hides the chart and shows the gauge, so the gauge's click has to carry the cycle on.
    ui.gaugeMemoryStatusClick();  // three clicks: back to the start
    EXPECT_EQ(ui.GUIMODE(), TQNGUIKind::qngkClassic);
    EXPECT_EQ(LookFromInt(7), TQNGUIKind::qngkClassicBlue);
}

TEST_F(Frame, SwitchingToBasisStopsTheFinderAndReleasesItsButton) {
    bool stopped = false;
    ui.StopAppDetection = [&] { stopped = true; };
    // The panel text carries the slider position, so "panel 0" proves that the handler rebuilt it
    // after the slider had moved to Basis.
    ui.BuildActionPanelHTML = [&] { return "panel " + std::to_string(slider.Position); };
    ui.btnApplicationDetect.Down = true;
    slider.Position = kModeBasis;
    ui.tbRookieExpoeriencedExpertChange();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(ui.btnApplicationDetect.Down);
    EXPECT_FALSE(ui.btnApplicationDetect.Enabled);
    EXPECT_EQ(ui.hlblProtectAndIgnore.Text, "panel 0");
    EXPECT_EQ(ui.lblModeOfOperation.Text, "Arbeitsweise: Basis");

    slider.Position = kModeExperte;
    ui.tbRookieExpoeriencedExpertChange();
    EXPECT_TRUE(ui.btnApplicationDetect.Enabled);
    EXPECT_EQ(ui.lblModeOfOperation.Text, "Arbeitsweise: Experte");

    // Asking for a track label also rewrites the mode line: it reads Profi although the slider
    // still stands on Experte.
    std::string label;
    ui.tbRookieExpoeriencedExpertGetTrackLabelText(1, label);
    EXPECT_EQ(label, "Profi");
    EXPECT_EQ(ui.lblModeOfOperation.Text, "Arbeitsweise: Profi");
    TColor tick = 0;
    ui.tbRookieExpoeriencedExpertDrawTick(1, tick);
    EXPECT_EQ(tick, 0xFEBC76u);
}

TEST_F(Frame, ApplyModeToMenu) {
    bool suspend = true, superBoost = false;
    ui.miSuspendEnabled = &suspend;
    ui.miSuperBoostEnabled = &superBoost;
    ui.ApplyModeToMenu(kModeProfi);  // Profi: nothing
    EXPECT_TRUE(suspend);
    EXPECT_FALSE(superBoost);
    ui.ApplyModeToMenu(kModeBasis);
    EXPECT_FALSE(suspend);
    EXPECT_EQ(ui.lblModeOfOperation.Text, "Arbeitsweise: Basis");
    ui.ApplyModeToMenu(kModeExperte);
    EXPECT_TRUE(suspend);
    EXPECT_TRUE(superBoost);
}

TEST_F(Frame, MinimiseGoesToTheTrayWithBalloonAndDoubleClickComesBack) {
    ui.tray.BalloonTitle = "Velmora Quillon Pro";
    shell.state = TWindowState::wsMaximized;
    ui.btnMinimizeClick();
    EXPECT_FALSE(shell.visible);
    EXPECT_TRUE(trayIcon.Visible);
    ASSERT_EQ(shell.balloons.size(), 1u);
    EXPECT_EQ(shell.balloons[0].title, "Velmora Quillon Pro");
    EXPECT_EQ(shell.balloons[0].text, kTrayBalloonText);
    EXPECT_EQ(ui.tray.BalloonCount, 1);

    trayIcon.Animate = true;
    ui.tray.TrayIcon1DblClick();
    EXPECT_TRUE(shell.visible);
    EXPECT_TRUE(shell.foreground);
    EXPECT_FALSE(trayIcon.Visible);
    EXPECT_FALSE(trayIcon.Animate);
    EXPECT_EQ(shell.state, TWindowState::wsMaximized) << "a maximised window comes back maximised";

    // Turning the option off suppresses the balloon but not the hiding: the icon appears again
    // while the balloon count stays at 1.
    ui.tray.cbOptionShowBalloon = false;  // only the icon
    ui.tray.ApplicationEvents1Minimize();
    EXPECT_TRUE(trayIcon.Visible);
    EXPECT_EQ(shell.balloons.size(), 1u);
    EXPECT_EQ(ui.tray.BalloonCount, 1);

    // the minimise button does nothing while the window is already minimised
    ui.tray.RestoreFromTray();
    shell.state = TWindowState::wsMinimized;
    ui.btnMinimizeClick();
    EXPECT_TRUE(shell.visible);
}

// The two conditions are tried one at a time, first a text without an icon, then an icon without a
// text. HideToTray supplies the icon and, as the empty list shows, adds no balloon here.
TEST_F(Frame, EmptyBalloonOrHiddenIconShowsNothing) {
    ui.tray.ShowTrayBalloon("x");  // icon hidden
    ui.tray.HideToTray();
    ui.tray.ShowTrayBalloon("");
    EXPECT_TRUE(shell.balloons.empty());
    shell.hasMainWindow = false;
    ui.tray.RestoreFromTray();
    EXPECT_TRUE(trayIcon.Visible) << "no main window: nothing happens";
}

TEST_F(Frame, MaximiseButtonToggles) {
    ui.btnMaximizeClick();
    EXPECT_EQ(shell.state, TWindowState::wsMaximized);
    ui.tray.pnlTitleDblClick();
    EXPECT_EQ(shell.state, TWindowState::wsNormal);
}

}  // namespace
}  // namespace quillon::ui
