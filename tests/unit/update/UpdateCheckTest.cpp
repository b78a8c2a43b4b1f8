/*
 * Tests the update check from its two starting points, the silent timer and the user's click, up
 * to the wizard and the installer. The fake service holds the answers back, so the busy flag, the
 * tick counter and the notice can be read while a check is still open. The hooks count questions,
 * shown and closed wizards and requests to close the program, and they also check the order of the
 * last two.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "FakeUpdateService.h"
#include "fakes/FakeDialogHost.h"
#include "update/UpdateCheck.h"

namespace quillon::update {
namespace {

using quillon::test::FakeDialogHost;

using test::FakeUpdateService;

class UpdateCheckTest : public ::testing::Test {
protected:
    FakeUpdateService service;
    FakeDialogHost host;
    ui::TButton btnReset{"btnResetMessageIDArray"};
    TMessageDialogs messages{host, btnReset};
    int asked = 0, noticeChanges = 0, closes = 0, shows = 0, closedWizards = 0;
    std::vector<TUpdateWizard*> shownWizards;
    bool answerYes = true;
    std::function<void()> whileAsking;  // runs while the question box is open
    // As the last member, check is destroyed first, while the service, the dialogs and the
    // counters its hooks write to still exist.
    std::unique_ptr<TUpdateCheck> check;

    void SetUp() override {
        TUpdateHooks h;
        h.AskNewVersion = [this] {
            ++asked;
            if (whileAsking) whileAsking();
            return answerYes;
        };
        h.NoticeChanged = [this] { ++noticeChanges; };
        h.CloseForUpdate = [this] {
            ++closes;
            // Runs at the moment of the call, so it catches a wrong order that comparing the final
            // counters in a test could not show.
            EXPECT_EQ(closedWizards, shows) << "the window goes before the program closes";
        };
        h.ShowWizard = [this](TUpdateWizard& w) {
            ++shows;
            shownWizards.push_back(&w);
        };
        h.WizardClosed = [this] { ++closedWizards; };
        check = std::make_unique<TUpdateCheck>(service, messages, TVersion{1, 0, 0, 1}, std::move(h));
    }
    // Fires the one-second timer by hand, so eleven seconds of counting take no real time.
    void Tick(int n) {
        for (int i = 0; i < n; ++i) check->tmrNewVersion.Fire();
    }
};

TEST_F(UpdateCheckTest, SilentCheckRunsOnceOnTheEleventhTickAndRevealsTheNotice) {
    EXPECT_FALSE(check->tmrNewVersion.Enabled());
    EXPECT_EQ(check->tmrNewVersion.Interval(), 1000u);
    EXPECT_FALSE(check->lblNewVersion.Visible);
    check->tmrNewVersion.SetEnabled(true);
    Tick(10);
    EXPECT_EQ(service.checks, 0) << "no network access in the first ten seconds";
    Tick(1);
    EXPECT_EQ(service.checks, 1);
    EXPECT_FALSE(check->tmrNewVersion.Enabled());
    EXPECT_EQ(check->FSecondsSinceCall, 0);
    EXPECT_FALSE(check->lblNewVersion.Visible) << "the answer arrives later";
    service.Answer(TUpdateOutcome::NewVersion);
    EXPECT_TRUE(check->lblNewVersion.Visible);
    EXPECT_TRUE(check->pnlInfoVisible);
    EXPECT_EQ(noticeChanges, 1);
    EXPECT_EQ(check->lblNewVersion.Text,
              "<BLINK><B>WICHTIG:</B>  </BLINK><A href=\"update\"><B>Es ist eine neuere Version verfügbar</B></A>");
    EXPECT_TRUE(host.shown.empty()) << "the silent check shows no dialog";
}

TEST_F(UpdateCheckTest, SilentCheckShowsNothingWithoutNewsOrConnection) {
    for (const TUpdateOutcome o : {TUpdateOutcome::NoNewVersion, TUpdateOutcome::Broken, TUpdateOutcome::CannotConnect}) {
        // The timer switches itself off when it starts a check, so each round has to enable it
        // again. The three rounds with a connection account for the expected count of 3; the
        // fourth, without one, adds nothing.
        check->tmrNewVersion.SetEnabled(true);
        Tick(11);
        service.Answer(o);
    }
    service.connected = false;
    check->tmrNewVersion.SetEnabled(true);
    Tick(11);
    EXPECT_EQ(service.checks, 3) << "without a connection the server is not asked";
    EXPECT_FALSE(check->lblNewVersion.Visible);
    EXPECT_EQ(noticeChanges, 0);
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(UpdateCheckTest, LinkAsksOnceAndTheWizardGoesOnFromThatCheckToTheInstaller) {
    check->lblNewVersionAnchorClick("other");
    EXPECT_EQ(service.checks, 0);
    check->lblNewVersionAnchorClick("update");
    EXPECT_TRUE(check->FApplicationIsBusy);
    check->lblNewVersionAnchorClick("update");  // a second check while one runs is ignored
    EXPECT_EQ(service.checks, 1);
    service.Answer(TUpdateOutcome::NewVersion, {1, 1, 0, 0});
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(shows, 1);
    TUpdateWizard& w = *shownWizards[0];
    EXPECT_EQ(check->Wizard(), &w);
    EXPECT_EQ(w.Page(), TWizardPage::Found) << "straight to the offer of that check";
    EXPECT_EQ(w.View().NewVersion, "1.1.0.0");
    EXPECT_EQ(w.View().CurrentVersion, "1.0.0.1");
    EXPECT_EQ(service.checks, 1) << "no second check";
    EXPECT_TRUE(host.shown.empty()) << "no message boxes any more";
    // The fake's result sets no licence text and no components, and here a single Next on the
    // offer starts the download.
    w.Next();
    ASSERT_EQ(service.downloads, 1);
    EXPECT_EQ(service.files.at(0).Url, "https://u.example/QuillonSetup.exe");
    EXPECT_TRUE(check->FApplicationIsBusy) << "busy until the wizard ends";
    check->lblNewVersionAnchorClick("update");
    check->btnVLRD_UpdateClick();
    EXPECT_EQ(shows, 1) << "one wizard at a time";
    service.Downloaded(true);
    // Restart runs the installer, closes the wizard and then asks the program to close; only after
    // that is the busy flag free again.
    w.Restart();
    EXPECT_EQ(service.installs, 1);
    EXPECT_EQ(closedWizards, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(check->FApplicationIsBusy);
    EXPECT_FALSE(check->WizardRunning());
}

TEST_F(UpdateCheckTest, AnsweringNoLeavesEverythingAsItWas) {
    // The notice is shown by hand here, as if a silent check had found something, to prove that
    // answering No does not hide it.
    check->lblNewVersion.Visible = check->pnlInfoVisible = true;
    answerYes = false;
    check->RunUpdateCheck();
    service.Answer(TUpdateOutcome::NewVersion);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(service.checks, 1) << "no wizard";
    EXPECT_TRUE(check->lblNewVersion.Visible);
    EXPECT_FALSE(check->FApplicationIsBusy);
    // No new version or an unreadable file: no question at all.
    for (const TUpdateOutcome o : {TUpdateOutcome::NoNewVersion, TUpdateOutcome::Broken}) {
        check->RunUpdateCheck();
        service.Answer(o);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_FALSE(check->FApplicationIsBusy);
}

// Traced count: three ticks give 3, two ticks during the check and five during the question add
// nothing, and the one tick after the answer gives 4. The silent check therefore loses no
// progress, it only waits.
TEST_F(UpdateCheckTest, TimerDoesNotCountWhileTheQuestionIsOpen) {
    check->tmrNewVersion.SetEnabled(true);
    Tick(3);
    answerYes = false;
    whileAsking = [this] { Tick(5); };
    check->RunUpdateCheck();
    Tick(2);  // the check is under way: an interactive check counts as busy
    service.Answer(TUpdateOutcome::NewVersion);
    EXPECT_EQ(check->FSecondsSinceCall, 3);
    Tick(1);
    EXPECT_EQ(check->FSecondsSinceCall, 4);
}

TEST_F(UpdateCheckTest, ButtonStartsAtTheWelcomePageAndAClosedWizardEndsQuietly) {
    check->btnVLRD_UpdateClick();
    ASSERT_EQ(shows, 1);
    TUpdateWizard* w = shownWizards[0];
    EXPECT_EQ(w->Page(), TWizardPage::Welcome);
    EXPECT_EQ(service.checks, 0) << "nothing is asked before Start";
    EXPECT_FALSE(check->FApplicationIsBusy) << "only the link's check counts as busy";
    check->btnVLRD_UpdateClick();
    EXPECT_EQ(shows, 1);
    w->Start();
    service.Answer(TUpdateOutcome::CannotConnect);
    EXPECT_EQ(w->Failure(), TWizardFailure::CannotConnect);
    // Closing the wizard after a failure reports WizardClosed but never asks the program to close,
    // since no installer was started.
    w->Close();
    EXPECT_EQ(closedWizards, 1);
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(check->WizardRunning());
    EXPECT_EQ(check->Wizard(), w) << "kept alive after WizardClosed";
    // A second run gets a fresh model.
    check->btnVLRD_UpdateClick();
    ASSERT_EQ(shows, 2);
    EXPECT_EQ(shownWizards[1]->Page(), TWizardPage::Welcome);
    shownWizards[1]->Cancel();
    EXPECT_EQ(closedWizards, 2);
    EXPECT_EQ(closes, 0);
}

TEST_F(UpdateCheckTest, AnswerAfterTheWindowIsGoneIsDropped) {
    check->RunUpdateCheck();
    // The callback is moved out so that it outlives both the queue and the check object, like an
    // answer still on its way when the window closes. Without a question asked, the counter stays
    // at 0.
    auto late = std::move(service.pendingChecks.front());
    service.pendingChecks.clear();
    check.reset();
    TUpdateCheckResult r;
    r.Outcome = TUpdateOutcome::NewVersion;
    late(r);  // must not touch the destroyed object (ASan would report it)
    EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace quillon::update
