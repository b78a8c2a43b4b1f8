#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "fakes/FakeDialogHost.h"
#include "update/UpdateCheck.h"

namespace quillon::update {
namespace {

using test::Click;
using test::FakeDialogHost;

// Holds every request until the test delivers its answer, as the real service does later on
// the UI thread.
class FakeUpdateService final : public IUpdateService {
public:
    bool connected = true;
    int checks = 0, downloads = 0, installs = 0;
    bool installerStarts = true;
    std::deque<std::function<void(const TUpdateCheckResult&)>> pendingChecks;
    std::deque<std::function<void(const TDownloadResult&)>> pendingDownloads;
    TUpdateInfo downloadedInfo;

    bool Connected() override { return connected; }
    void Check(std::function<void(const TUpdateCheckResult&)> done) override {
        ++checks;
        pendingChecks.push_back(std::move(done));
    }
    void Download(const TUpdateInfo& info, std::function<void(const TDownloadResult&)> done) override {
        ++downloads;
        downloadedInfo = info;
        pendingDownloads.push_back(std::move(done));
    }
    bool RunInstaller(const std::string&) override {
        ++installs;
        return installerStarts;
    }

    void Answer(TUpdateOutcome outcome, TVersion v = {1, 0, 0, 2}) {
        ASSERT_FALSE(pendingChecks.empty());
        TUpdateCheckResult r;
        r.Outcome = outcome;
        r.Info.Version = v;
        r.Detail = "test";
        auto done = std::move(pendingChecks.front());
        pendingChecks.pop_front();
        done(r);
    }
    void Downloaded(bool ok) {
        ASSERT_FALSE(pendingDownloads.empty());
        auto done = std::move(pendingDownloads.front());
        pendingDownloads.pop_front();
        done(TDownloadResult{ok, ok ? "C:\\Temp\\QuillonSetup.exe" : "", "test"});
    }
};

class UpdateCheckTest : public ::testing::Test {
protected:
    FakeUpdateService service;
    FakeDialogHost host;
    ui::TButton btnReset{"btnResetMessageIDArray"};
    TMessageDialogs messages{host, btnReset};
    int asked = 0, noticeChanges = 0, closes = 0;
    bool answerYes = true;
    std::function<void()> whileAsking;  // runs while the question box is open
    std::unique_ptr<TUpdateCheck> check;

    void SetUp() override {
        TUpdateHooks h;
        h.AskNewVersion = [this] {
            ++asked;
            if (whileAsking) whileAsking();
            return answerYes;
        };
        h.NoticeChanged = [this] { ++noticeChanges; };
        h.CloseForUpdate = [this] { ++closes; };
        check = std::make_unique<TUpdateCheck>(service, messages, TVersion{1, 0, 0, 1}, std::move(h));
    }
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

TEST_F(UpdateCheckTest, LinkAsksAndYesRunsTheWizardToTheInstaller) {
    check->lblNewVersionAnchorClick("other");
    EXPECT_EQ(service.checks, 0);
    check->lblNewVersionAnchorClick("update");
    EXPECT_TRUE(check->FApplicationIsBusy);
    check->lblNewVersionAnchorClick("update");  // a second check while one runs is ignored
    EXPECT_EQ(service.checks, 1);
    service.Answer(TUpdateOutcome::NewVersion);
    EXPECT_EQ(asked, 1);
    // The wizard reads the control file itself, offers the version, downloads, confirms.
    host.reactions.push_back(Click(ui::tdbYes));
    service.Answer(TUpdateOutcome::NewVersion, {1, 1, 0, 0});
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].header, "Velmora Update");
    EXPECT_NE(host.shown[0].text.find("Es wurde eine neue Version gefunden"), std::string::npos);
    EXPECT_NE(host.shown[0].text.find("Ihre Version: 1.0.0.1"), std::string::npos);
    EXPECT_NE(host.shown[0].text.find("Neue Version: 1.1.0.0"), std::string::npos);
    EXPECT_EQ(service.downloads, 1);
    EXPECT_EQ(service.downloadedInfo.Version, (TVersion{1, 1, 0, 0}));
    EXPECT_TRUE(check->FApplicationIsBusy) << "busy until the wizard ends";
    host.reactions.push_back(Click(ui::tdbYes));
    service.Downloaded(true);
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_EQ(host.shown[1].text,
              "Der Download des Updates ist komplett ...<br><br>Bestätigen Sie den Neustart,<br>um das Update zu starten.");
    EXPECT_EQ(service.installs, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(check->FApplicationIsBusy);
    EXPECT_FALSE(check->WizardRunning());
}

TEST_F(UpdateCheckTest, AnsweringNoLeavesEverythingAsItWas) {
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

TEST_F(UpdateCheckTest, WizardTellsEachOutcomeAndFailedDownloads) {
    struct Case {
        TUpdateOutcome outcome;
        const char* text;
    } cases[] = {
        {TUpdateOutcome::NoNewVersion, "Keine neue Version verfügbar."},
        {TUpdateOutcome::CannotConnect, "Die Verbindung zum Server konnte nicht hergestellt werden"},
        {TUpdateOutcome::Broken, "Kein Update vorhanden auf Server ..."},
    };
    for (const auto& c : cases) {
        host.shown.clear();
        host.reactions.push_back(Click(ui::tdbOK));
        check->btnVLRD_UpdateClick();
        service.Answer(c.outcome);
        ASSERT_EQ(host.shown.size(), 1u);
        EXPECT_EQ(host.shown[0].header, "Velmora Update");
        EXPECT_EQ(host.shown[0].text, c.text);
        EXPECT_FALSE(check->WizardRunning());
    }
    // A download that fails its checks, then an installer that does not start: never closed.
    for (const bool downloadOk : {false, true}) {
        host.shown.clear();
        service.installerStarts = false;
        host.reactions.push_back(Click(ui::tdbYes));                  // take the offer
        if (downloadOk) host.reactions.push_back(Click(ui::tdbYes));  // confirm the restart
        host.reactions.push_back(Click(ui::tdbOK));                   // the failure
        check->btnVLRD_UpdateClick();
        check->btnVLRD_UpdateClick();  // ignored while the wizard runs
        service.Answer(TUpdateOutcome::NewVersion);
        service.Downloaded(downloadOk);
        ASSERT_EQ(host.shown.size(), downloadOk ? 3u : 2u);
        EXPECT_EQ(host.shown.back().text, "Fehler beim Versuch Update zu laden");
        EXPECT_TRUE(host.reactions.empty());
        EXPECT_FALSE(check->WizardRunning());
    }
    EXPECT_EQ(service.checks, 5);
    EXPECT_EQ(closes, 0);
}

TEST_F(UpdateCheckTest, AnswerAfterTheWindowIsGoneIsDropped) {
    check->RunUpdateCheck();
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
