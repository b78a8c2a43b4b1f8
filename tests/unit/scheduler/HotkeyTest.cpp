/*
 * Checks the optimise hotkey from its German text form to the registration and the optimisation it
 * starts. A shortcut value is turned into text and back, split into modifier flags and registered
 * with a fake system that records who owns which combination. The window tests set the field and
 * the box first and then call the event handler, because the handler acts on the state it finds.
 */
#include <gtest/gtest.h>

#include "fakes/WindowHarness.h"
#include "scheduler/ShortCut.h"

namespace quillon {
namespace {

using namespace test;

// Text and value have to convert both ways without loss. Modifiers are written in the fixed order
// Umsch, Strg, Alt, but read in any order and case.
TEST(ShortCut, TextRoundTrip) {
    struct Case {
        TShortCut value;
        const char* text;
    } cases[] = {
        {ShortCut('O', scCtrl | scAlt), "Strg+Alt+O"},
        {ShortCut(0x78, scShift | scCtrl), "Umsch+Strg+F9"},
        {ShortCut(0x2E, scAlt), "Alt+Entf"},
        {ShortCut(0x65, scCtrl), "Strg+Num 5"},
        {ShortCut(0x6B, scCtrl), "Strg+Num +"},
        {ShortCut(0x21, scShift | scCtrl | scAlt), "Umsch+Strg+Alt+Bild auf"},
        {ShortCut('7', 0), "7"},
        {ShortCut(0x87, scAlt), "Alt+F24"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortCutToText(c.value), c.text);
        EXPECT_EQ(TextToShortCut(c.text), c.value) << c.text;
    }
    EXPECT_EQ(TextToShortCut("alt+strg+o"), ShortCut('O', scCtrl | scAlt));  // any order and case
    // A text without a valid key, or with an unknown part, gives 0, the value for no shortcut.
    for (const char* bad : {"", "Strg+", "Strg+Foo", "Hyper+O", "Strg+Alt"}) EXPECT_EQ(TextToShortCut(bad), 0) << bad;
    EXPECT_EQ(ShortCutToText(0), "");
    EXPECT_EQ(ShortCutToText(ShortCut(0xFF, scCtrl)), "");  // a key without a name
}

// The flags follow the Windows scheme of Alt 1, Control 2 and Shift 4: Ctrl+Alt gives 3 and all
// three give 7.
TEST(ShortCut, ModifierFlags) {
    EXPECT_EQ(HotkeyModifiers(ShortCut('O', scCtrl | scAlt)), 3u);
    EXPECT_EQ(HotkeyModifiers(ShortCut('O', scShift)), 4u);
    EXPECT_EQ(HotkeyModifiers(ShortCut('O', scShift | scCtrl | scAlt)), 7u);
    EXPECT_EQ(HotkeyModifiers(ShortCut('O', 0)), 0u);
}

class HotkeyTest : public ::testing::Test, protected WindowHarness {
protected:
    // A second registrar on the same fake system, so a combination it holds is taken for the
    // window.
    FakeHotkeyRegistrar otherProgram{hotkeySystem};
    // 266 is the id under which the window registers its optimise hotkey and answers WMHotKey.
    bool HoldsOptimizeHotkey(std::uint32_t mods, std::uint32_t key) { return hotkeys.Holds(266, mods, key); }
};

TEST_F(HotkeyTest, FirstStartRegistersCtrlAltOAndTheFirstShowingKeepsIt) {
    w.PrepareInitialHotkeys();
    EXPECT_TRUE(w.cbHotkeyOptimize.Checked);
    EXPECT_TRUE(HoldsOptimizeHotkey(hotkey_mod::Control | hotkey_mod::Alt, 'O'));
    w.PrepareInitialHotkeys();  // once per run
    // Still one call, so the second preparation did nothing.
    EXPECT_EQ(hotkeys.registerCalls, 1);
    // The first showing registers again, silently: our own registration must not refuse it.
    w.ApplyHotkey(w.edtHKOptimize, w.cbHotkeyOptimize, true);
    EXPECT_TRUE(w.cbHotkeyOptimize.Checked);
    EXPECT_TRUE(HoldsOptimizeHotkey(3, 'O'));
}

// Entering the field releases the hotkey, so the old combination cannot start an optimisation
// while a new one is typed.
TEST_F(HotkeyTest, EnteringTheFieldSwitchesOffThenNewCombinationWorks) {
    w.PrepareInitialHotkeys();
    w.edtHKOptimizeEnter();
    EXPECT_FALSE(w.cbHotkeyOptimize.Checked);
    EXPECT_TRUE(hotkeySystem.owners.empty());

    w.edtHKOptimize.HotKey = TextToShortCut("Umsch+Strg+F9");
    // Set before the handler runs, as a real click has already changed the box when the mouse
    // button comes up.
    w.cbHotkeyOptimize.Checked = true;
    w.cbHotkeyOptimizeMouseUp();
    EXPECT_TRUE(HoldsOptimizeHotkey(hotkey_mod::Shift | hotkey_mod::Control, 0x78));

    AddProcess(100, "C:\\Apps\\a.exe", 1000);
    Refresh();
    w.WMHotKey(265);  // another id: ignored
    EXPECT_NE(ops.processes[100].workingSet, 0u);
    w.WMHotKey(266);
    EXPECT_EQ(ops.processes[100].workingSet, 0u);
    EXPECT_TRUE(w.OptimizationBusy());
    // Put back to 500 by hand: a second run would bring it to 0 again and so be noticed.
    ops.processes[100].workingSet = 500;
    w.WMHotKey(266);  // during a running optimisation: no effect
    EXPECT_EQ(ops.processes[100].workingSet, 500u);
}

// A refused registration always unticks the box; the message and the focus on the field come only
// when the user acted, not in the silent call.
TEST_F(HotkeyTest, TakenCombinationShowsGermanErrorAndUnticksTheBox) {
    ASSERT_TRUE(otherProgram.RegisterHotKey(1, hotkey_mod::Shift | hotkey_mod::Control, 0x78));
    w.edtHKOptimize.HotKey = ShortCut(0x78, scShift | scCtrl);
    w.cbHotkeyOptimize.Checked = true;
    dialogs.reactions.push_back(Click(ui::tdbOK));
    w.cbHotkeyOptimizeKeyUp(kVK_SPACE);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].header, "Quillon - Fehler");
    EXPECT_EQ(dialogs.shown[0].text, "Die Tastenkombination Umsch+Strg+F9 wird bereits auf diesem Rechner verwendet");
    EXPECT_FALSE(w.cbHotkeyOptimize.Checked);
    EXPECT_TRUE(w.edtHKOptimize.Focused);

    // Silently (start-up): the box goes off without a message.
    w.edtHKOptimize.Focused = false;
    w.cbHotkeyOptimize.Checked = true;
    w.ApplyHotkey(w.edtHKOptimize, w.cbHotkeyOptimize, true);
    EXPECT_FALSE(w.cbHotkeyOptimize.Checked);
    EXPECT_FALSE(w.edtHKOptimize.Focused);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// Other keys released on the box must not register anything, even when it is ticked. Space and
// mouse both apply its current state, so an unticked box releases the hotkey.
TEST_F(HotkeyTest, OnlyTheSpaceBarActsOnTheBox) {
    w.cbHotkeyOptimize.Checked = true;
    w.cbHotkeyOptimizeKeyUp('A');
    EXPECT_TRUE(hotkeySystem.owners.empty());
    w.cbHotkeyOptimizeKeyUp(kVK_SPACE);
    EXPECT_TRUE(HoldsOptimizeHotkey(3, 'O'));
    w.cbHotkeyOptimize.Checked = false;
    w.cbHotkeyOptimizeMouseUp();
    EXPECT_TRUE(hotkeySystem.owners.empty());
}

}  // namespace
}  // namespace quillon
