/*
 * Tests the application finder, which picks a process by pointing at its window. The fixture joins
 * the finder to a window harness, a fake hook library and a fake desktop of nested windows. Press
 * starts it, then the tests call the mouse move and click handlers directly, as the hook would. A
 * move detects and selects a process, and a later right click opens the menu for that process and
 * ends the finder. The tests read the results from the grid, the recorded dialogs, cursor changes,
 * captions and menus.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fakes/WindowHarness.h"
#include "finder/AppDetection.h"
#include "hook/MouseHook.h"
#include "ui/actions/GridActions.h"

namespace quillon {
namespace {

using finder::TAppDetection;
using test::Click;

// The hook library as far as the finder sees it: loads, attaches or refuses.
class FakeHook final : public hook::IHookPlatform {
public:
    // Returned by every attach. 0 lets the finder start; with 5 the start fails and the error
    // dialog shows "Hookfehler 5" from HookErrorText.
    std::int32_t attachResult = 0;
    std::vector<std::string> loaded;
    std::int32_t LoadHookLibrary(const std::string& name) override {
        loaded.push_back(name);
        return 0;
    }
    void ReleaseHookLibrary() override {}
    std::string HookErrorText(std::int32_t code) override { return "Hookfehler " + std::to_string(code); }
    std::int32_t AttachReceiver(hook::THookType, std::uint64_t, bool) override { return attachResult; }
    std::int32_t DetachReceiver(hook::THookType, std::uint64_t) override { return 0; }
    std::uint64_t CreateListener(hook::IHookMessageSink&) override { return 0x77; }
    void DestroyListener(std::uint64_t) override {}
    void ShowSystemError(const std::string&, const std::string&) override {}
};

// A desktop of windows and the system cursor.
class FakeDesktop final : public finder::IFinderPlatform {
public:
    // A parent of 0 marks a top-level window, where the finder's climb through the parents ends.
    struct Win {
        std::uint64_t parent = 0;
        bool visible = true;
        std::uint32_t pid = 0;
        std::string title;
        int left = 0, top = 0;
    };
    std::map<std::uint64_t, Win> windows;
    std::vector<std::string> files;
    std::vector<std::string> cursor;  // "help" / "restore" in order
    std::uint32_t ownPid = 1;

    // The count check comes first because operator[] would insert an unknown handle as a visible
    // window. Unknown handles thus read as having no parent, invisible and owned by pid 0.
    std::uint64_t ParentWindow(std::uint64_t w) override { return windows.count(w) ? windows[w].parent : 0; }
    bool IsWindowVisible(std::uint64_t w) override { return windows.count(w) && windows[w].visible; }
    std::uint32_t WindowProcessId(std::uint64_t w) override { return windows.count(w) ? windows[w].pid : 0; }
    std::uint32_t CurrentProcessId() override { return ownPid; }
    std::string WindowTitle(std::uint64_t w) override { return windows.count(w) ? windows[w].title : ""; }
    bool WindowTopLeft(std::uint64_t w, int& x, int& y) override {
        // Failing for an unknown handle lets a test exercise the fallback to the mouse event's own
        // point.
        if (!windows.count(w)) return false;
        x = windows[w].left;
        y = windows[w].top;
        return true;
    }
    bool FileExists(const std::string& p) override { return std::find(files.begin(), files.end(), p) != files.end(); }
    bool ReplaceArrowCursor() override {
        cursor.push_back("help");
        return true;
    }
    bool RestoreSystemCursors() override {
        cursor.push_back("restore");
        return true;
    }
    std::string LastErrorText() override { return "Zugriff verweigert"; }
};

// The order of the members matters: actions, hook and f are built from references to members
// declared above them, so those must be constructed first and destroyed last.
struct Finder : ::testing::Test {
    test::WindowHarness h;
    ui::TLabel panel{"hlblProtectAndIgnore"};
    ui::TGridActions actions{h.w, panel};
    ui::TGlowButton button{"btnApplicationDetect", "", "", true};
    FakeHook hookLib;
    hook::TMouseHook hook{hookLib};
    FakeDesktop desk;
    TAppDetection f{h.w, actions, button, hook, desk};
    std::vector<std::string> captions;
    // A copy of what the menu looked like at the moment it was shown. It has to be taken then,
    // because the finder is already off again by the time a test can look.
    struct Menu {
        int x, y;
        std::int64_t tag;
        std::string sideBar;
        std::vector<std::string> enabled;
        bool cancelShown;
        bool finderOn;
    };
    std::vector<Menu> menus;
    // Name of the item the fake menu reports as chosen, for example miSuspend.
    std::string choose;
    // Runs once while the next menu is up, to imitate an event that arrives before the menu
    // closes.
    std::function<void()> whileMenuUp;

    Finder() {
        // The processes travel from the monitor's snapshot to the engine's list with Refresh and
        // on to the grid with RefreshProcGrid. Both steps are needed before a row can be selected.
        h.AddProcess(10, "C:\\Apps\\Editor.exe", 3000000);
        h.AddProcess(20, "C:\\Apps\\Mail.exe", 2000000);
        h.Refresh();
        h.w.RefreshProcGrid();
        // The trailing backslash matters: the finder is expected to ask for exactly
        // C:\Q\Hooklet.dll, and FileExists compares whole strings.
        f.FApplicationPath = "C:\\Q\\";
        desk.files = {"C:\\Q\\Hooklet.dll"};
        // Editor: frame 0x100 (titled) > panel 0x101 > button 0x102; Mail: 0x200; own window 0x300;
        // untitled window of the editor 0x400; hidden frame 0x500 holding 0x501.
        desk.windows[0x100] = {0, true, 10, "Editor - Text", 40, 60};
        desk.windows[0x101] = {0x100, true, 10, "", 45, 90};
        desk.windows[0x102] = {0x101, true, 10, "OK", 50, 100};
        desk.windows[0x200] = {0, true, 20, "Posteingang", 300, 20};
        desk.windows[0x300] = {0, true, desk.ownPid, "Velmora Quillon Pro", 0, 0};
        desk.windows[0x400] = {0, true, 10, "", 5, 5};
        desk.windows[0x500] = {0, false, 20, "Versteckt", 0, 0};
        desk.windows[0x501] = {0x500, true, 20, "Kind", 7, 8};
        actions.StopAppDetection = [this] { f.StopAppDetection(); };
        f.SetCaption = [this](const std::string& c) { captions.push_back(c); };
        f.ShowMenuAt = [this](int x, int y) {
            Menu m{x, y, h.w.pmGridProcesses.Tag, actions.menu.SideBarCaption, {}, false, f.Active()};
            for (const ui::TActionMenuItem& i : actions.menu.Items)
                if (!i.Separator && i.Enabled && i.Name != "miCancel") m.enabled.push_back(i.Name);
            m.cancelShown = actions.menu.Find("miCancel")->Visible && actions.menu.Find("miCancelBreak")->Visible;
            menus.push_back(m);
            // The callback is taken out before it runs and the menu is recorded before that. If
            // the callback opened a second menu, it would not run itself again, and the extra menu
            // would show up as a second entry in menus.
            if (auto once = std::move(whileMenuUp)) {
                whileMenuUp = nullptr;
                once();
            }
            return choose;
        };
    }
    // The reaction must be queued before the click, since the note is answered during
    // btnApplicationDetectClick and the dialog host fails the test when its queue is empty. Down
    // is set by hand because the handler reads the button's new state: down starts the finder, up
    // stops it.
    void Press() {
        h.dialogs.reactions.push_back(Click(ui::tdbOK));  // the how-to note
        button.Down = true;
        f.btnApplicationDetectClick();
    }
    // The pid is compared as text, as the grid's cell holds it.
    std::string SelectedPid() { return h.w.procGrid.gridProcesses.Cell(ui::kColPid, h.w.procGrid.Row()); }
};

TEST_F(Finder, PressingStartsTheHookWithTheHelpCursorAndReleasingRestoresEverything) {
    h.SetMode(1);
    h.w.procGrid.edtSearch.Text = "alt";
    Press();
    ASSERT_EQ(h.dialogs.shown.size(), 1u);
    EXPECT_NE(h.dialogs.shown[0].text.find("So geht's:"), std::string::npos);
    EXPECT_TRUE(h.dialogs.shown[0].checkBoxVisible);  // the note can be switched off
    EXPECT_EQ(h.w.procGrid.edtSearch.Text, "");
    EXPECT_TRUE(f.Active());
    EXPECT_EQ(hookLib.loaded, std::vector<std::string>{"C:\\Q\\Hooklet.dll"});
    EXPECT_EQ(desk.cursor, std::vector<std::string>{"help"});
    EXPECT_TRUE(h.w.piTitleBar.Visible);

    button.Down = false;
    f.btnApplicationDetectClick();
    EXPECT_FALSE(f.Active());
    EXPECT_EQ(desk.cursor, (std::vector<std::string>{"help", "restore"}));
    EXPECT_FALSE(h.w.piTitleBar.Visible);
    // One entry after a full start and stop: the caption is set a single time over the whole run.
    EXPECT_EQ(captions, std::vector<std::string>{"Velmora Quillon Pro"});
    EXPECT_FALSE(f.StopAppDetection());  // already off: nothing more happens
    EXPECT_EQ(desk.cursor.size(), 2u);
}

TEST_F(Finder, StartFailuresShowTheReasonAndLeaveTheButtonDown) {
    struct Case {
        const char* name;
        bool fileThere;
        std::int32_t attachResult;
        std::string text;
        std::vector<std::string> cursor;
    };
    // The expected cursor calls show how far each start got. A missing file is noticed before the
    // cursor is touched, while a refused hook comes after the change to the help cursor, which
    // then has to be undone.
    const Case cases[] = {
        {"file missing", false, 0,
         "Die erforderliche Datei \"C:\\Q\\Hooklet.dll\" wurde nicht gefunden. Die Funktion ist dadurch nicht "
         "verfügbare",
         {}},
        {"hook refuses", true, 5, "Hookfehler 5", {"help", "restore"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Finder* t = this;
        // The cases share one fixture, so whatever the previous case left behind is reset here.
        t->desk.files = c.fileThere ? std::vector<std::string>{"C:\\Q\\Hooklet.dll"} : std::vector<std::string>{};
        t->desk.cursor.clear();
        t->hookLib.attachResult = c.attachResult;
        t->h.dialogs.shown.clear();
        t->h.w.messages.FMessageIDArray = {};
        // Queued ahead of the note's reaction, which Press adds, although the note is shown first.
        // This works because both reactions click OK.
        h.dialogs.reactions.push_back(Click(ui::tdbOK));  // the error
        Press();
        ASSERT_EQ(h.dialogs.shown.size(), 2u);
        EXPECT_EQ(h.dialogs.shown[1].header, "Quillon - Fehler");
        EXPECT_NE(h.dialogs.shown[1].text.find(c.text), std::string::npos) << h.dialogs.shown[1].text;
        EXPECT_FALSE(f.Active());
        EXPECT_TRUE(button.Down);  // the stop after a failed start finds the hook off
        EXPECT_EQ(desk.cursor, c.cursor);
        EXPECT_FALSE(h.w.piTitleBar.Visible);
        EXPECT_TRUE(captions.empty());
        button.Down = false;
    }
}

TEST_F(Finder, MovingSelectsTheOutermostVisibleWindowsProcessOnce) {
    Press();
    // The climb goes from 0x102 over 0x101 to 0x100, whose parent is 0. The titled frame is
    // therefore what gets remembered, not the button under the mouse.
    f.AppDetectionHookMouseMove(0x102, 1, 1);  // the button inside the editor
    EXPECT_EQ(f.FprevWindow, 0x100u);
    EXPECT_EQ(f.FDetectedPID, 10u);
    EXPECT_EQ(f.FDetectedExecutable, "Editor.exe");
    EXPECT_EQ(h.w.procGrid.edtSearch.Text, "Editor.exe");
    EXPECT_EQ(SelectedPid(), "10");

    // Another control of the same window is not examined again.
    h.w.procGrid.edtSearch.Text = "x";
    f.AppDetectionHookMouseMove(0x101, 1, 1);
    EXPECT_EQ(h.w.procGrid.edtSearch.Text, "x");

    // A hidden parent stops the climb at its visible child.
    f.AppDetectionHookMouseMove(0x501, 1, 1);
    // 0x501 has the hidden parent 0x500, so it counts as the outermost visible window itself, and
    // its pid 20 leads to Mail.exe.
    EXPECT_EQ(f.FprevWindow, 0x501u);
    EXPECT_EQ(h.w.procGrid.edtSearch.Text, "Mail.exe");
    EXPECT_EQ(SelectedPid(), "20");
}

TEST_F(Finder, OwnUntitledAndHiddenWindowsAreIgnored) {
    Press();
    f.AppDetectionHookMouseMove(0x200, 0, 0);
    ASSERT_EQ(f.FDetectedPID, 20u);
    // Own window between two applications: nothing changes, not even the window remembered.
    f.AppDetectionHookMouseMove(0x300, 0, 0);
    EXPECT_EQ(f.FprevWindow, 0x200u);
    EXPECT_EQ(f.FDetectedPID, 20u);
    // Untitled: remembered, not detected.
    f.AppDetectionHookMouseMove(0x400, 0, 0);
    EXPECT_EQ(f.FprevWindow, 0x400u);
    EXPECT_EQ(f.FDetectedPID, 20u);
    EXPECT_EQ(h.w.procGrid.edtSearch.Text, "Mail.exe");
    // Hidden or unknown windows.
    f.AppDetectionHookMouseMove(0x500, 0, 0);
    f.AppDetectionHookMouseMove(0, 0, 0);
    EXPECT_EQ(f.FprevWindow, 0x400u);
    EXPECT_EQ(f.FDetectedPID, 20u);
}

TEST_F(Finder, ABusyProcessTableDropsTheMove) {
    Press();
    // Holding the lock stands for a pass that is working on the process table. The assertion
    // matters because the Leave below needs a successful enter.
    ASSERT_TRUE(h.w.engine.FProcessCriticalSection.TryEnter());
    f.AppDetectionHookMouseMove(0x100, 0, 0);
    h.w.engine.FProcessCriticalSection.Leave();
    // Window and pid are stored before the table is needed, so they are set even though the name
    // and the search text are still missing.
    EXPECT_EQ(f.FprevWindow, 0x100u);
    EXPECT_EQ(f.FDetectedPID, 10u);
    EXPECT_EQ(f.FDetectedExecutable, "");
    EXPECT_EQ(h.w.procGrid.edtSearch.Text, "");
    // The same window is not examined again until the mouse was elsewhere.
    f.AppDetectionHookMouseMove(0x100, 0, 0);
    EXPECT_EQ(h.w.procGrid.edtSearch.Text, "");
    // Going over the Mail window replaces the remembered 0x100, so the return to the editor counts
    // as a new window and is examined in full.
    f.AppDetectionHookMouseMove(0x200, 0, 0);
    f.AppDetectionHookMouseMove(0x100, 0, 0);
    EXPECT_EQ(h.w.procGrid.edtSearch.Text, "Editor.exe");
}

TEST_F(Finder, RightClickOpensTheMenuAtTheClickedWindowAndClosingItEndsTheFinder) {
    using V = std::vector<std::string>;
    struct Case {
        int mode;
        bool onlyProtect;
        V enabled;
    };
    // Each mode offers more items than the one before it. The check box takes away miIgnore, and
    // in mode 2 also miSupress and miSuperBoost, while protecting, shrinking, the searches and
    // suspending stay available.
    const Case cases[] = {
        {0, false, {"miShrink", "miGoogleSuche", "miVirusCheck"}},
        {1, false, {"miBoostAndProtect", "miIgnore", "miShrink", "miGoogleSuche", "miVirusCheck"}},
        {1, true, {"miBoostAndProtect", "miShrink", "miGoogleSuche", "miVirusCheck"}},
        {2, false,
         {"miBoostAndProtect", "miIgnore", "miSupress", "miShrink", "miSuperBoost", "miGoogleSuche", "miVirusCheck",
          "miSuspend"}},
        {2, true, {"miBoostAndProtect", "miShrink", "miGoogleSuche", "miVirusCheck", "miSuspend"}},
    };
    for (const Case& c : cases) {
        // Gives each case its own number in a failure message, for example 21 for mode 2 with the
        // box ticked.
        SCOPED_TRACE(c.mode * 10 + c.onlyProtect);
        menus.clear();
        h.SetMode(c.mode);
        h.w.cbOnlyBoostAndProtect.Checked = c.onlyProtect;
        Press();
        // The move has to come first: it detects the process, and the click then opens the menu
        // for what was detected.
        f.AppDetectionHookMouseMove(0x102, 0, 0);
        // A left click opens nothing and leaves the finder running, as the right click that
        // follows still gets its menu.
        f.AppDetectionHookMouseClick(0x102, 500, 600, hook::mbLeft, hook::mbmDown);
        EXPECT_TRUE(menus.empty());
        // The button's up event arrives while the menu is up: one menu only.
        whileMenuUp = [this] { f.AppDetectionHookMouseClick(0x102, 500, 600, hook::mbRight, hook::mbmUp); };
        f.AppDetectionHookMouseClick(0x102, 500, 600, hook::mbRight, hook::mbmDown);
        ASSERT_EQ(menus.size(), 1u);
        const Menu& m = menus[0];
        // The event's point is 500, 600, but the menu goes to the corner of 0x102 itself at 50,
        // 100, not to that of its outermost window at 40, 60.
        EXPECT_EQ(m.x, 50);  // the clicked window's corner
        EXPECT_EQ(m.y, 100);
        EXPECT_EQ(m.tag, 10);
        EXPECT_EQ(m.sideBar, "Editor.exe");
        EXPECT_TRUE(m.cancelShown);
        // The finder is still on while the menu is up and is switched off after it closes, which
        // the checks below confirm.
        EXPECT_TRUE(m.finderOn);
        V enabled = m.enabled;
        V expected = c.enabled;
        // Both lists are sorted because the case table states which items are enabled, not their
        // order in the menu.
        std::sort(enabled.begin(), enabled.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(enabled, expected);
        EXPECT_EQ(SelectedPid(), "10");
        EXPECT_FALSE(f.Active());
        EXPECT_FALSE(button.Down);
        EXPECT_FALSE(h.w.flags.FBlockRefresher);
        whileMenuUp = nullptr;
    }
}

TEST_F(Finder, RightClickOnAWindowWithoutRectangleUsesTheEventsPointAndRunsTheChoice) {
    // Mode 2 is needed here, as miSuspend is not enabled in the lower modes.
    h.SetMode(2);
    Press();
    f.AppDetectionHookMouseMove(0x200, 0, 0);
    choose = "miSuspend";
    h.dialogs.reactions.push_back(Click(ui::tdbYes));  // the suspend question
    // The desktop does not know 0x999, so no corner is found and the menu opens at 321, 654. The
    // process is still Mail, taken from the earlier move and not from the clicked window. A double
    // click counts as well as a single press.
    f.AppDetectionHookMouseClick(0x999, 321, 654, hook::mbRight, hook::mbmDouble);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].x, 321);
    EXPECT_EQ(menus[0].y, 654);
    EXPECT_EQ(menus[0].tag, 20);
    EXPECT_FALSE(f.Active());
    EXPECT_TRUE(h.ops.processes[20].suspended);
}

TEST_F(Finder, RightClickWithoutADetectedProcessStopsWithoutMenu) {
    Press();
    // No move came before this click, so there is no detected pid, even though 0x100 belongs to a
    // listed process.
    f.AppDetectionHookMouseClick(0x100, 0, 0, hook::mbRight, hook::mbmDown);
    EXPECT_TRUE(menus.empty());
    EXPECT_FALSE(f.Active());
    EXPECT_FALSE(button.Down);

    // A process that has left the table since it was detected.
    Press();
    f.AppDetectionHookMouseMove(0x200, 0, 0);
    // Index 1 is Mail with pid 20, the second process the fixture adds. Refresh then drops it from
    // the engine's list, while the finder still remembers its pid.
    h.monitor.records.erase(h.monitor.records.begin() + 1);
    h.Refresh();
    f.AppDetectionHookMouseClick(0x200, 0, 0, hook::mbRight, hook::mbmDown);
    EXPECT_TRUE(menus.empty());
    EXPECT_FALSE(f.Active());
}

}  // namespace
}  // namespace quillon
