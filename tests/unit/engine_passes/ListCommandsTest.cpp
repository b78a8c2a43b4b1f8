/*
 * Drives the menu commands that put a process on a list or take it off again, with dialog answers
 * scripted in advance. The fixture selects process 100 through the menu's Tag; a test queues
 * reactions, calls a click handler and then compares the resulting list with the dialogs that were
 * shown. Reactions are used up in the order they were queued, so they have to be pushed before the
 * command runs, the warning's answer ahead of the move question's.
 */
#include <gtest/gtest.h>

#include "fakes/WindowHarness.h"

namespace quillon {
namespace {

using namespace test;
using ui::tdbNo;
using ui::tdbYes;

constexpr const char* kApp = "C:\\Apps\\app.exe";

class ListCommandsTest : public ::testing::Test, protected WindowHarness {
protected:
    void SetUp() override {
        TProcessRecord& r = AddProcess(100, kApp);
        // The ampersand and angle brackets are there on purpose: the expected dialog texts below
        // contain them escaped, so a description pasted in raw would fail the comparison.
        r.VersionInfo.Description = "Tom & <Jerry>";
        Refresh();
        w.pmGridProcesses.Tag = 100;
    }
    TListKind Kind() { return w.lists.GetListKind(kApp); }
};

TEST_F(ListCommandsTest, OwnListWorksAsToggleWithoutQuestion) {
    List(TListKind::ProtectAndBoost, kApp);
    // Set to true first, because the command must be seen to clear it when the list changes.
    w.flags.FFirstOptimizationAfterStartDone = true;
    w.miBoostAndProtectClick();
    EXPECT_EQ(Kind(), TListKind::None);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(w.flags.FFirstOptimizationAfterStartDone);  // the next memory tick re-applies
}

TEST_F(ListCommandsTest, IgnoreAddsWithoutAnyQuestion) {
    w.miIgnoreClick();
    EXPECT_EQ(Kind(), TListKind::Ignore);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ListCommandsTest, WarningUnderItsIdWithCountdownAndEscapedName) {
    struct Case {
        void (TfmVidazoZ::*command)();
        TMessageID id;
        TListKind kind;
        const char* text;
    } cases[] = {
        {&TfmVidazoZ::miBoostAndProtectClick, 21, TListKind::ProtectAndBoost,
         "WARNUNG: Das <b>Schützen & Beschleunigen</b> einer Anwendung kann sich in sehr seltenen Fällen "
         "<u>negativ</u> auf <i>Leistung</i> und <i>Stabilität</i> auswirken.<br><br>Möchten Sie die Anwendung "
         "<b>app.exe (Tom &amp; &lt;Jerry&gt;)</b> schützen und beschleunigen?"},
        {&TfmVidazoZ::miSuperBoostClick, 22, TListKind::SuperBoost,
         "WARNUNG: Das <b>Super-Beschleunigen</b> einer Anwendung kann sich <u>negativ</u> auf <i>Leistung</i> "
         "und <i>Stabilität</i> auswirken.<br><br>Möchten Sie die Anwendung <b>app.exe (Tom &amp; "
         "&lt;Jerry&gt;)</b> super-beschleunigen?"},
        {&TfmVidazoZ::miSupressClick, 20, TListKind::Suppress,
         "WARNUNG: Das <b>Zügeln</b> einer Anwendung kann sich <u>negativ</u> auf <i>Leistung</i> und "
         "<i>Stabilität</i> auswirken.<br><br>Möchten Sie die Anwendung <b>app.exe (Tom &amp; &lt;Jerry&gt;)</b> "
         "zügeln?"},
    };
    for (const auto& c : cases) {
        // First round: nobody answers, the countdown yields mrNo, and the application must stay
        // off the list.
        dialogs.reactions.push_back(WaitForCountdown());  // left alone: Nein after 30 s
        (w.*c.command)();
        EXPECT_EQ(Kind(), TListKind::None);
        const auto& s = dialogs.shown.back();
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.header, "Quillon - Frage");
        EXPECT_TRUE(s.autoClose);
        EXPECT_EQ(s.autoCloseAfterSeconds, 30);
        EXPECT_EQ(s.autoCloseResult, ui::mrNo);

        // Second round: Ja together with the switch-off box. The application is listed and only
        // this id's DoShow goes false; 21, 22 and 20 are separate, so the next case still gets its
        // warning.
        dialogs.reactions.push_back(Click(tdbYes, /*switch off*/ true));
        (w.*c.command)();
        EXPECT_EQ(Kind(), c.kind);
        EXPECT_FALSE(w.messages.FMessageIDArray[c.id].DoShow);
        // The cases share one window. An application still listed here would bring up the move
        // question in the next case, and no reaction is queued for that.
        w.lists.ClearListGrids();
    }
}

TEST_F(ListCommandsTest, SwitchedOffWarningWithStoredJaAsksNothing) {
    // With the dialog off, the stored answer decides: mrYes adds the application just as a click
    // on Ja would.
    w.messages.FMessageIDArray[21] = {false, ui::mrYes};
    w.miBoostAndProtectClick();
    EXPECT_EQ(Kind(), TListKind::ProtectAndBoost);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ListCommandsTest, MovingFromAnotherListAsksWarningThenMoveQuestion) {
    List(TListKind::Ignore, kApp);
    dialogs.reactions.push_back(Click(tdbYes));
    dialogs.reactions.push_back(Click(tdbYes));
    w.miSupressClick();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_NE(dialogs.shown[0].text.find("<b>Zügeln</b>"), std::string::npos);
    EXPECT_EQ(dialogs.shown[1].text,
              "Die Anwendung <b>app.exe (Tom &amp; &lt;Jerry&gt;)</b> ist bereits in der Liste <b>Ignorieren</b> "
              "enthalten!<br><br>Möchten Sie die Anwendung stattdessen in die Liste <b>Zügeln</b> übernehmen?");
    EXPECT_EQ(Kind(), TListKind::Suppress);
    EXPECT_FALSE(w.lists.IsInIgnoreList(kApp));
}

// Three attempts give 2 + 1 + 1 = 4 dialogs: warning and move question, then a warning alone, then
// a move question alone. The application stays on Suppress throughout.
TEST_F(ListCommandsTest, AnyAnswerButJaKeepsTheLists) {
    List(TListKind::Suppress, kApp);
    dialogs.reactions.push_back(Click(tdbYes));  // warning
    dialogs.reactions.push_back(Click(tdbNo));   // move question
    w.miBoostAndProtectClick();
    dialogs.reactions.push_back(Click(tdbNo));   // warning answered Nein: no move question
    w.miBoostAndProtectClick();
    dialogs.reactions.push_back(Click(ui::tdbCancel));  // ignore has no warning, only the move question
    w.miIgnoreClick();
    EXPECT_EQ(dialogs.shown.size(), 4u);
    EXPECT_EQ(Kind(), TListKind::Suppress);
}

TEST_F(ListCommandsTest, ProcessThatLeftTheTableIsLeftAlone) {
    // No row has this id, so both commands must stop before asking or writing; the first cell of
    // each grid stays empty.
    w.pmGridProcesses.Tag = 4242;
    w.miBoostAndProtectClick();
    w.miIgnoreClick();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(w.lists.gridIgnore.Cell(1, 1), "");
    EXPECT_EQ(w.lists.gridProtectAndBoost.Cell(1, 1), "");
}

}  // namespace
}  // namespace quillon
