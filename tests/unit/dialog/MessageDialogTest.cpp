/*
 * Checks how questions and notices are shown, answered and remembered. TMessageDialogs prepares a
 * TfmYesNoDlg and hands it to the host; the fake host records what would be visible and plays the
 * next queued reaction, which supplies the answer. Messages with an id also pass through
 * FMessageIDArray, where a stored answer replaces the window. Reactions must therefore be queued
 * before the call, in the order the dialogs will appear. The last test drives the dialog object
 * without a host.
 */
#include <gtest/gtest.h>

#include "fakes/FakeDialogHost.h"
#include "ui/dialog/MessageDialogs.h"

namespace quillon {
namespace {

using test::Click;
using test::FakeDialogHost;
using test::WaitForCountdown;
using namespace ui;

class MessageDialogTest : public ::testing::Test {
protected:
    FakeDialogHost host;
    TButton btnReset{"btnResetMessageIDArray"};
    TMessageDialogs msg{host, btnReset};

    // Starts disabled so that a later enabled state can only come from storing an answer.
    void SetUp() override { btnReset.Enabled = false; }
    // The first mrNo is the answer when no window may be shown, the last one is the result when
    // the 30 seconds run out.
    int AskWithCountdown(TMessageID id) { return msg.MsgQuestionWithID("Frage?", id, mrNo, true, 30, mrNo); }
};

// The picture index is one below the icon constant. Only the variant with an id offers the box,
// because without an id there is no slot to store an answer in.
TEST_F(MessageDialogTest, WrappersShowTheirHeaderIconAndButtons) {
    struct Case {
        std::function<int(TMessageDialogs&)> call;
        const char* header;
        int picture;
        tButtons buttons;
        bool checkBox;
    } cases[] = {
        {[](TMessageDialogs& m) { return m.MsgQuestion("t"); }, "Quillon - Frage", inQuestion - 1, kButtonsYesNo, false},
        {[](TMessageDialogs& m) { return m.MsgWarningQuestion("t"); }, "Quillon - Warnung", inWarning - 1,
         kButtonsYesNo, false},
        {[](TMessageDialogs& m) { return m.MsgInfo("t"); }, "Quillon - Info", inInfo - 1, kButtonsOK, false},
        {[](TMessageDialogs& m) { return m.MsgError("t"); }, "Quillon - Fehler", inError - 1, kButtonsOK, false},
        {[](TMessageDialogs& m) { return m.MsgInfoWithID("t", 30); }, "Quillon - Info", inInfo - 1, kButtonsOK, true},
    };
    for (const auto& c : cases) {
        // OK is clicked even on the Ja/Nein dialogs: the test only needs the clicked button's
        // result to come back through each wrapper unchanged.
        host.reactions.push_back(Click(tdbOK));
        EXPECT_EQ(c.call(msg), mrOk);
        const auto& s = host.shown.back();
        EXPECT_EQ(s.header, c.header);
        EXPECT_EQ(s.picture, c.picture);
        EXPECT_EQ(s.buttons, c.buttons);
        EXPECT_EQ(s.checkBoxVisible, c.checkBox);
    }
}

TEST_F(MessageDialogTest, EachButtonGivesItsModalResult) {
    // The numbers are the standard Windows dialog results, written out so that a changed constant
    // would be noticed.
    const std::pair<tDialogButtons, int> cases[] = {{tdbYes, 6}, {tdbNo, 7}, {tdbOK, 1}, {tdbCancel, 2}};
    for (auto [button, result] : cases) {
        host.reactions.push_back(Click(button));
        EXPECT_EQ(msg.ShowMessageDlg("H", "T", inNone, 15), result);
    }
}

// The position depends on the set of buttons: OK moves to 331 when alone and stays at 222 when
// Cancel stands beside it.
TEST_F(MessageDialogTest, LoneOkStandsAtTheRightEdge) {
    host.reactions.push_back(Click(tdbOK));
    host.reactions.push_back(Click(tdbOK));
    msg.MsgInfo("x");
    msg.ShowMessageDlg("H", "x", inInfo, ButtonBit(tdbOK) | ButtonBit(tdbCancel));
    EXPECT_EQ(host.shown[0].okLeft, 331);
    EXPECT_EQ(host.shown[1].okLeft, 222);
}

// Unknown markers and one cut off at the end of the text stay as they are. The last step shows
// that a plain string passed to a wrapper gets the same replacement.
TEST_F(MessageDialogTest, FontMarkersAreReplacedIgnoringCase) {
    EXPECT_EQ(ReplaceFontMarkers("a(FS)b(fe)c(fS)d(Fe)"),
              "a<FONT color=\"#000000\">b</FONT>c<FONT color=\"#000000\">d</FONT>");
    EXPECT_EQ(ReplaceFontMarkers("(FX) (F"), "(FX) (F");
    host.reactions.push_back(Click(tdbYes));
    msg.MsgQuestion("(fs)x(fe)");
    EXPECT_EQ(host.shown.back().text, "<FONT color=\"#000000\">x</FONT>");
}

TEST_F(MessageDialogTest, CountdownLeftAloneClosesWithNeinAfterThirtyTicks) {
    host.reactions.push_back(WaitForCountdown());
    EXPECT_EQ(AskWithCountdown(21), mrNo);
    const auto& s = host.shown.back();
    EXPECT_TRUE(s.autoClose);
    EXPECT_EQ(s.focused, tdbNo);  // the button of the countdown's result
    // Each tick lowers the number before writing it, so the first text says 29. The 30th tick
    // reaches zero and closes instead of writing.
    ASSERT_EQ(s.countdownTexts.size(), 29u);  // 29 .. 1, closed on the 30th tick
    EXPECT_EQ(s.countdownTexts.front(), "<P align=\"left\">Schließe Fenster automatisch in 29 Sekunden</P>");
    EXPECT_EQ(s.countdownTexts.back(), "<P align=\"left\">Schließe Fenster automatisch in 1 Sekunden</P>");
    EXPECT_TRUE(msg.FMessageIDArray[21].DoShow);  // box not ticked: nothing stored
}

// Two ids are used so that each keeps its own answer: 20 gets Nein from the countdown, 22 gets Ja
// from a click.
TEST_F(MessageDialogTest, TickedBoxStoresTheAnswerWhateverClosedTheDialog) {
    host.reactions.push_back(WaitForCountdown(/*tick*/ true));
    EXPECT_EQ(AskWithCountdown(20), mrNo);
    EXPECT_FALSE(msg.FMessageIDArray[20].DoShow);
    EXPECT_EQ(msg.FMessageIDArray[20].AnswerWith, mrNo);
    EXPECT_TRUE(btnReset.Enabled);  // at once, without a restart

    host.reactions.push_back(Click(tdbYes, /*tick*/ true));
    EXPECT_EQ(AskWithCountdown(22), mrYes);
    EXPECT_EQ(msg.FMessageIDArray[22].AnswerWith, mrYes);

    // From now on both return the stored answers without a window.
    const auto shownBefore = host.shown.size();
    // No reaction is queued here, and the unchanged count of shown dialogs proves that the answers
    // came from the array.
    EXPECT_EQ(AskWithCountdown(20), mrNo);
    EXPECT_EQ(AskWithCountdown(22), mrYes);
    EXPECT_EQ(host.shown.size(), shownBefore);
}

// The callback is asked on each tick. It refuses twice, which leaves two texts, and agrees on the
// third, which closes before another is written. The countdown's result is mrYes here, unlike the
// default mrNo, so the returned value shows which of the two was used.
TEST_F(MessageDialogTest, AskCanCloseEndsTheCountdownEarly) {
    int asked = 0;
    host.reactions.push_back(WaitForCountdown());
    const int r = msg.MsgQuestionWithID("x", 21, mrNo, true, 30, mrYes, [&](TfmYesNoDlg&, bool& canClose) {
        canClose = ++asked == 3;
    });
    EXPECT_EQ(r, mrYes);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(host.shown.back().countdownTexts.size(), 2u);
}

// Notices count as acknowledged, while questions must never come back as consent. A question with
// an id returns the default passed by its caller.
TEST_F(MessageDialogTest, SessionEndShowsNothing) {
    msg.FDoNotShowMessages = true;
    EXPECT_EQ(msg.MsgQuestionWithID("x", 31, mrNo), mrNo);
    EXPECT_NE(msg.MsgQuestion("x"), mrYes);
    EXPECT_NE(msg.MsgWarningQuestion("x"), mrYes);
    EXPECT_EQ(msg.MsgInfo("x"), mrOk);
    EXPECT_EQ(msg.MsgError("x"), mrOk);
    EXPECT_EQ(msg.MsgInfoWithID("x", 30), mrOk);
    EXPECT_TRUE(host.shown.empty());
}

// Esc, Alt+F4 or a window that could not be made: the host returns without an answer.
test::DialogReaction CloseWithoutAnswer(bool tickDoNotShowAgain = false) {
    // The flag is captured by value because the reaction runs later, after this function has
    // returned.
    return [=](TfmYesNoDlg& d, test::ShownDialog&) { d.cbxDoNotShowAgain.Checked = tickDoNotShowAgain; };
}

// The result follows from the buttons offered: Cancel wins over Nein, a lone OK gives mrOk, and
// everything else gives mrNo. A dialog offering only Ja therefore still closes as Nein.
TEST_F(MessageDialogTest, DialogClosedWithoutAnAnswerNeverSaysJa) {
    const tButtons all = kButtonsYesNo | ButtonBit(tdbOK) | ButtonBit(tdbCancel);
    const std::pair<tButtons, int> cases[] = {
        {kButtonsYesNo, mrNo}, {kButtonsOK, mrOk}, {all, mrCancel}, {ButtonBit(tdbYes), mrNo}, {0, mrNo}};
    for (auto [buttons, result] : cases) {
        SCOPED_TRACE(int{buttons});
        EXPECT_EQ(ClosedResult(buttons), result);
        host.reactions.push_back(CloseWithoutAnswer());
        EXPECT_EQ(msg.ShowMessageDlg("H", "T", inNone, buttons), result);
        // A separate dialog driven by hand, to show that closing after a click doesn't overwrite
        // the answer already given.
        TfmYesNoDlg d;
        d.ShowUserMessage("H", "T", inNone, buttons, false);
        d.ButtonClick(tdbYes);
        d.CloseWithoutAnswer();  // an answer given first stays
        EXPECT_EQ(d.ModalResult(), mrYes);
    }
    host.reactions.push_back(CloseWithoutAnswer());
    EXPECT_EQ(msg.MsgWarningQuestion("x"), mrNo);
    // Closing a question with a countdown ends it at once, with Nein.
    TfmYesNoDlg d;
    // Auto-close is set before the message is prepared and shown. The timer must be off after
    // closing, or a late tick could act on a finished dialog.
    d.SetAutoClose(true);
    d.ShowUserMessage("H", "T", inQuestion, kButtonsYesNo, true);
    d.FormShow();
    d.CloseWithoutAnswer();
    EXPECT_EQ(d.ModalResult(), mrNo);
    EXPECT_FALSE(d.AutoCloseTimer.Enabled());
}

// The tick is honoured although no button was pressed, so what gets remembered is the closing
// result. Were it Ja, later questions with this id would be agreed to silently.
TEST_F(MessageDialogTest, ClosedWithTheBoxTickedStoresNeinNotConsent) {
    host.reactions.push_back(CloseWithoutAnswer(/*tick*/ true));
    EXPECT_EQ(AskWithCountdown(21), mrNo);
    EXPECT_FALSE(msg.FMessageIDArray[21].DoShow);
    EXPECT_EQ(msg.FMessageIDArray[21].AnswerWith, mrNo);
}

TEST_F(MessageDialogTest, TheKeyboardFocusStartsOnAShownButton) {
    struct Case {
        std::function<int(TMessageDialogs&)> call;
        tDialogButtons focused;
    } cases[] = {
        {[](TMessageDialogs& m) { return m.MsgInfo("t"); }, tdbOK},  // a lone OK: Enter answers it
        {[](TMessageDialogs& m) { return m.MsgError("t"); }, tdbOK},
        {[](TMessageDialogs& m) { return m.MsgInfoWithID("t", 30); }, tdbOK},
        {[](TMessageDialogs& m) { return m.MsgQuestion("t"); }, tdbYes},  // the preselected button
        {[](TMessageDialogs& m) { return m.MsgQuestionWithID("t", 21, mrNo, true, 30, mrNo); }, tdbNo},
        {[](TMessageDialogs& m) { return m.ShowMessageDlg("H", "t", inNone, ButtonBit(tdbOK) | ButtonBit(tdbCancel)); },
         tdbOK},
    };
    for (const auto& c : cases) {
        // The click only ends the dialog; the focus checked below is the one it had on opening.
        // That is why OK serves for the Ja/Nein cases too.
        host.reactions.push_back(Click(tdbOK));
        c.call(msg);
        ASSERT_TRUE(host.shown.back().focused.has_value()) << host.shown.size();
        EXPECT_EQ(*host.shown.back().focused, c.focused) << host.shown.size();
    }
}

// Markers inside an inserted name are plain text, while those of the template become tags. Passing
// the finished TMessageText must not run the replacement again, or "ab(fe)c(FS).exe" would gain
// tags of its own.
TEST_F(MessageDialogTest, MarkersOfTheTemplateAreReplacedBeforeNamesGoIn) {
    const TMessageText t = FormatMessageText("(FS)%s(fe) und %d", {std::string_view("ab(fe)c(FS).exe"), 3LL});
    EXPECT_EQ(t.markup, "<FONT color=\"#000000\">ab(fe)c(FS).exe</FONT> und 3");
    // Three answers for the three calls below, used in this order. The last one ticks the box, so
    // its Nein is stored under id 31.
    host.reactions.push_back(Click(tdbYes));
    host.reactions.push_back(Click(tdbOK));
    host.reactions.push_back(Click(tdbNo, true));
    msg.MsgWarningQuestion(t);
    msg.MsgError(FormatMessageText("%s", {std::string_view("(fs)")}));
    msg.MsgQuestionWithID(t, 31, mrNo);
    EXPECT_EQ(host.shown[0].text, t.markup);
    EXPECT_EQ(host.shown[1].text, "(fs)");
    EXPECT_EQ(host.shown[2].text, t.markup);
    EXPECT_EQ(msg.FMessageIDArray[31].AnswerWith, mrNo);
}

// An id without a slot still gets its question and a real answer. The box is hidden, and the tick
// set by the reaction is ignored.
TEST_F(MessageDialogTest, IdOutsideTheArrayIsShownAndNotStored) {
    host.reactions.push_back(Click(tdbYes, true));
    EXPECT_EQ(msg.MsgQuestionWithID("x", 100, mrNo), mrYes);
    EXPECT_FALSE(host.shown.back().checkBoxVisible);
    EXPECT_FALSE(msg.AnyMessageSwitchedOff());
}

TEST(YesNoDlg, FocusAndCaptionsAndIndents) {
    TfmYesNoDlg d(144);
    EXPECT_EQ(d.CaptionTextIndent, 90);
    EXPECT_EQ(d.CaptionTopIndent, 15);
    // 60 * 97 / 96 is 60.625, which gives 61; cutting off the fraction would give 60. At 144 the
    // same scaling turns 60 into the 90 expected above.
    EXPECT_EQ(ScaleCeil(60, 97), 61);  // rounded up

    // Captions are matched to buttons by position. An empty entry keeps the default, as "&Ja"
    // shows, and the surplus fifth entry has no effect.
    d.ShowUserMessage("", "", inNone, kButtonsOK, false, {"", "", "&Weiter", "", "ignored"});
    EXPECT_EQ(d.btnOK.Caption, "&Weiter");
    EXPECT_EQ(d.btnYes.Caption, "&Ja");
    EXPECT_FALSE(d.img.Visible);
    d.FormShow();  // preselected Yes is hidden: the first shown button takes the focus
    EXPECT_EQ(d.FocusedButton(), tdbOK);
    // The same dialog is prepared a second time, so the focus left on OK by the first showing must
    // be cleared as well.
    d.ShowUserMessage("", "", inNone, 0, false);
    d.FormShow();  // no button at all: none has it
    EXPECT_FALSE(d.FocusedButton().has_value());
}

}  // namespace
}  // namespace quillon
