// The list commands' warnings as the user meets them: only Ja puts an application on a list.

#include <gtest/gtest.h>

#include "fakes/WindowHarness.h"

namespace quillon {
namespace {

using namespace test;

constexpr const char* kApp = "C:\\Apps\\Spiel(fe)(FS)x.exe";

class ListWarningTest : public ::testing::Test, protected WindowHarness {
protected:
    void SetUp() override {
        AddProcess(100, kApp);
        Refresh();
        w.pmGridProcesses.Tag = 100;
    }
    TListKind Kind() { return w.lists.GetListKind(kApp); }

    struct Command {
        void (TfmVidazoZ::*run)();
        TMessageID id;
    };
    static constexpr Command kCommands[] = {{&TfmVidazoZ::miBoostAndProtectClick, kMsgIdBoostWarning},
                                            {&TfmVidazoZ::miSuperBoostClick, kMsgIdSuperBoostWarning},
                                            {&TfmVidazoZ::miSupressClick, kMsgIdSuppressWarning}};
};

// Esc, Alt+F4, or no window at all: the host comes back without an answer.
DialogReaction Closed(bool tickDoNotShowAgain = false) {
    return [=](ui::TfmYesNoDlg& d, ShownDialog&) { d.cbxDoNotShowAgain.Checked = tickDoNotShowAgain; };
}

TEST_F(ListWarningTest, ClosedWarningAddsNothingAndATickedBoxStoresNein) {
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.id);
        dialogs.reactions.push_back(Closed());
        (w.*c.run)();
        EXPECT_EQ(Kind(), TListKind::None);
        EXPECT_TRUE(w.messages.FMessageIDArray[c.id].DoShow);

        dialogs.reactions.push_back(Closed(/*tick*/ true));
        (w.*c.run)();
        EXPECT_EQ(Kind(), TListKind::None);
        EXPECT_FALSE(w.messages.FMessageIDArray[c.id].DoShow);
        EXPECT_EQ(w.messages.FMessageIDArray[c.id].AnswerWith, ui::mrNo);

        // Switched off with Nein: asks nothing and adds nothing.
        const auto shown = dialogs.shown.size();
        (w.*c.run)();
        EXPECT_EQ(dialogs.shown.size(), shown);
        EXPECT_EQ(Kind(), TListKind::None);
    }
}

TEST_F(ListWarningTest, AStoredAnswerOtherThanJaIsNoConsent) {
    // Abbruch, OK or a number from a damaged settings file, stored under the warning's id.
    for (int stored : {ui::mrCancel, ui::mrOk, 0, 42}) {
        for (const Command& c : kCommands) w.messages.FMessageIDArray[c.id] = {false, stored};
        for (const Command& c : kCommands) (w.*c.run)();
        EXPECT_EQ(Kind(), TListKind::None) << stored;
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ListWarningTest, MarkersInTheNameStayText) {
    dialogs.reactions.push_back(Click(ui::tdbYes));
    w.miBoostAndProtectClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const std::string& text = dialogs.shown[0].text;
    EXPECT_NE(text.find("<b>Spiel(fe)(FS)x.exe</b>"), std::string::npos) << text;
    EXPECT_EQ(text.find("FONT"), std::string::npos) << text;
    EXPECT_EQ(Kind(), TListKind::ProtectAndBoost);

    // The move question names it too.
    dialogs.reactions.push_back(Click(ui::tdbYes));
    dialogs.reactions.push_back(Click(ui::tdbNo));
    w.miSupressClick();
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_NE(dialogs.shown[2].text.find("<b>Spiel(fe)(FS)x.exe</b>"), std::string::npos) << dialogs.shown[2].text;
    EXPECT_EQ(Kind(), TListKind::ProtectAndBoost);
}

}  // namespace
}  // namespace quillon
