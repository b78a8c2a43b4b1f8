#include <gtest/gtest.h>

#include <optional>

#include "FakeUpdateService.h"
#include "update/UpdateWizard.h"

namespace quillon::update {
namespace {

using test::FakeUpdateService;

class UpdateWizardTest : public ::testing::Test {
protected:
    FakeUpdateService service;
    std::optional<TUpdateWizard> wizard;
    int changes = 0;
    std::vector<TWizardEnd> ends;

    TUpdateWizard& Make(TVersion current = {1, 0, 0, 1}) {
        wizard.emplace(service, current);
        wizard->Changed = [this] { ++changes; };
        wizard->Finished = [this](TWizardEnd how) { ends.push_back(how); };
        return *wizard;
    }
    static TUpdateCheckResult Full() {
        TUpdateCheckResult r = FakeUpdateService::Result(TUpdateOutcome::NewVersion, {1, 2, 0, 0});
        r.Info.Size = 300;
        r.Info.WhatsNew = "Neu:\n- schneller";
        r.Info.License = "Lizenz";
        r.Info.Components = {{"Hilfe", "https://u.example/h.zip", std::string(64, 'b'), 100, true},
                             {"Beispiele", "https://u.example/b.zip", std::string(64, 'c'), 600, false},
                             {"Sprachen", "https://u.example/l.zip", std::string(64, 'd'), 100, false}};
        return r;
    }
};

TEST_F(UpdateWizardTest, EachCheckOutcomeLeadsToItsPage) {
    struct Case {
        TUpdateOutcome outcome;
        TVersion current;
        TWizardFailure failure;
        std::string title;
    } cases[] = {
        {TUpdateOutcome::NewVersion, {1, 0, 0, 1}, TWizardFailure::None, "Es wurde eine neue Version gefunden"},
        {TUpdateOutcome::NoNewVersion, {1, 0, 0, 1}, TWizardFailure::NoNewVersion, "Keine neue Version verfügbar."},
        {TUpdateOutcome::Broken, {1, 0, 0, 1}, TWizardFailure::NoUpdateOnServer, "Kein Update vorhanden auf Server ..."},
        {TUpdateOutcome::CannotConnect, {1, 0, 0, 1}, TWizardFailure::CannotConnect,
         "Die Verbindung zum Server konnte nicht hergestellt werden"},
        {TUpdateOutcome::NotConfigured, {1, 0, 0, 1}, TWizardFailure::NotConfigured, "Es ist kein Update-Server eingerichtet."},
        // Our own version unreadable: nothing is offered, whatever the server says.
        {TUpdateOutcome::NewVersion, {0, 0, 0, 0}, TWizardFailure::NoNewVersion, "Keine neue Version verfügbar."},
    };
    for (const auto& c : cases) {
        TUpdateWizard& w = Make(c.current);
        w.ShowWelcome();
        TWizardView v = w.View();
        EXPECT_EQ(v.Page, TWizardPage::Welcome);
        EXPECT_EQ(v.Lines, std::vector<std::string>{"Klicken Sie auf Starten, um mit der Updateprüfung zu beginnen..."});
        EXPECT_EQ(v.Buttons, unsigned(wbStart | wbCancel));
        EXPECT_EQ(v.Default, wbStart);
        EXPECT_EQ(v.Escape, wbCancel);
        EXPECT_EQ(service.checks, 0);
        w.Press(v.Default);  // Enter
        EXPECT_EQ(w.Page(), TWizardPage::Checking);
        EXPECT_EQ(w.View().Buttons, unsigned(wbCancel));
        w.Start();  // no second check
        EXPECT_EQ(service.checks, 1);
        service.Answer(FakeUpdateService::Result(c.outcome));
        service.checks = 0;
        v = w.View();
        EXPECT_EQ(v.Failure, c.failure);
        EXPECT_EQ(v.Title, c.title);
        if (c.failure == TWizardFailure::None) {
            EXPECT_EQ(v.Page, TWizardPage::Found);
            EXPECT_EQ(v.Lines, (std::vector<std::string>{"Ihre Version: 1.0.0.1", "Neue Version: 1.0.0.2"}));
            EXPECT_EQ(v.Buttons, unsigned(wbNext | wbCancel));
            w.Press(v.Escape);
        } else {
            EXPECT_EQ(v.Page, TWizardPage::Failed);
            EXPECT_EQ(v.Buttons, unsigned(wbClose));
            EXPECT_EQ(v.Default, wbClose);
            EXPECT_EQ(v.Escape, wbClose);
            w.Next();
            w.Cancel();  // not on this page
            EXPECT_FALSE(w.Ended());
            w.Close();
        }
        EXPECT_TRUE(w.Ended()) << c.title;
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0], TWizardEnd::Closed);
        ends.clear();
    }
    // Where the address is set up, in German.
    TUpdateWizard& w = Make();
    w.ContinueFromCheck(FakeUpdateService::Result(TUpdateOutcome::NotConfigured));
    ASSERT_EQ(w.View().Lines.size(), 1u);
    EXPECT_NE(w.View().Lines[0].find("Installationsdatei Quillon.install.ini"), std::string::npos);
    EXPECT_NE(w.View().Lines[0].find("[Update]"), std::string::npos);
    EXPECT_NE(w.View().Lines[0].find("ControlFileUrl"), std::string::npos);
}

TEST_F(UpdateWizardTest, WhatsNewLicenseComponentsDownloadAndRestart) {
    TUpdateWizard& w = Make();
    w.ContinueFromCheck(Full());
    EXPECT_EQ(service.checks, 0);
    EXPECT_EQ(w.Page(), TWizardPage::Found);
    EXPECT_EQ(w.View().Lines[1], "Neue Version: 1.2.0.0");
    w.Next();
    EXPECT_EQ(w.View().Title, "Was ist neu?");
    EXPECT_EQ(w.View().WhatsNewText, "Neu:\n- schneller");
    w.Next();
    TWizardView v = w.View();
    EXPECT_EQ(v.Title, "Lizenzvereinbarung");
    EXPECT_EQ(v.LicenseText, "Lizenz");
    EXPECT_EQ(v.Lines, (std::vector<std::string>{"Ich akzeptiere die Vereinbarung", "Ich lehne die Vereinbarung ab"}));
    EXPECT_FALSE(v.LicenseAccepted);
    EXPECT_FALSE(v.NextEnabled);
    w.Next();  // declined: stays
    EXPECT_EQ(w.Page(), TWizardPage::License);
    w.SetLicenseAccepted(true);
    EXPECT_TRUE(w.View().NextEnabled);
    w.SetLicenseAccepted(false);
    w.Press(wbNext);
    EXPECT_EQ(w.Page(), TWizardPage::License) << "declining again disables Weiter";
    w.SetLicenseAccepted(true);
    w.Next();
    v = w.View();
    EXPECT_EQ(v.Title, "Verfügbare Anwendungskomponenten");
    ASSERT_EQ(v.Components.size(), 3u);
    EXPECT_TRUE(v.Components[0].Required);
    w.SetComponent(0, false);  // required: stays ticked
    w.SetComponent(1, false);
    w.SetComponent(7, false);  // no such component
    v = w.View();
    EXPECT_TRUE(v.Components[0].Ticked);
    EXPECT_FALSE(v.Components[1].Ticked);
    EXPECT_TRUE(v.Components[2].Ticked);
    w.Next();

    // The installer first, then the ticked components.
    ASSERT_EQ(service.downloads, 1);
    ASSERT_EQ(service.files.size(), 3u);
    EXPECT_TRUE(service.files[0].Installer);
    EXPECT_EQ(service.files[0].Name, "QuillonSetup.exe");
    EXPECT_EQ(service.files[1].Name, "Hilfe");
    EXPECT_EQ(service.files[2].Name, "Sprachen");
    EXPECT_FALSE(service.files[2].Installer);
    v = w.View();
    EXPECT_EQ(v.Title, "Lade Dateien");
    EXPECT_EQ(v.Lines, (std::vector<std::string>{"Dateidownload:", "Gesamter Updateverlauf:"}));
    EXPECT_EQ(v.Buttons, unsigned(wbCancel));
    // Sizes 300 + 100 + 100: half of the second file is 350 of 500 bytes.
    service.progress(TDownloadProgress{1, 50, 300});
    v = w.View();
    EXPECT_EQ(v.FileName, "Hilfe");
    EXPECT_EQ(v.FilePercent, 50);
    EXPECT_EQ(v.TotalPercent, 70);
    service.Downloaded(true);
    v = w.View();
    EXPECT_EQ(v.Title, "Der Download des Updates ist komplett ...");
    EXPECT_EQ(v.Lines, std::vector<std::string>{"Bestätigen Sie den Neustart,\r\num das Update zu starten."});
    EXPECT_EQ(v.Buttons, unsigned(wbRestart | wbCancel));
    EXPECT_EQ(v.Default, wbRestart);
    EXPECT_EQ(v.TotalPercent, 100);
    EXPECT_TRUE(ends.empty());
    w.Press(v.Default);
    EXPECT_EQ(service.installs, 1);
    EXPECT_EQ(service.installed, "C:\\Temp\\QuillonSetup.exe");
    EXPECT_EQ(ends, std::vector<TWizardEnd>{TWizardEnd::Restart});
    EXPECT_EQ(service.cancels, 0) << "the installer's files are not discarded";
    EXPECT_GT(changes, 10);
}

TEST_F(UpdateWizardTest, PagesWithoutContentArePassedOverAndSizesUnknownCountByFiles) {
    TUpdateWizard& w = Make();
    TUpdateCheckResult r = FakeUpdateService::Result(TUpdateOutcome::NewVersion);
    r.Info.License = "L";
    w.ContinueFromCheck(r);
    w.Next();
    EXPECT_EQ(w.Page(), TWizardPage::License) << "no WhatsNew text: no WhatsNew page";
    w.SetLicenseAccepted(true);
    w.Next();
    EXPECT_EQ(w.Page(), TWizardPage::Downloading) << "no components: no components page";
    ASSERT_EQ(service.files.size(), 1u);
    service.progress(TDownloadProgress{0, 12345, 0});
    EXPECT_EQ(w.View().FilePercent, 0) << "no size announced";
    EXPECT_EQ(w.View().TotalPercent, 0);
}

TEST_F(UpdateWizardTest, CancelAndFailuresOfTheDownload) {
    // Cancel mid-download: the service stops it, the wizard ends at once, late results are dropped.
    TUpdateWizard& w = Make();
    w.ContinueFromCheck(FakeUpdateService::Result(TUpdateOutcome::NewVersion));
    w.Next();
    service.progress(TDownloadProgress{0, 1, 0});
    w.Press(w.View().Escape);
    EXPECT_EQ(service.cancels, 1);
    EXPECT_EQ(ends, std::vector<TWizardEnd>{TWizardEnd::Closed});
    const int before = changes;
    service.progress(TDownloadProgress{0, 2, 0});
    service.Downloaded(true);
    w.Restart();
    EXPECT_EQ(changes, before);
    EXPECT_EQ(service.installs, 0);

    // Cancel on the last page discards the verified files.
    ends.clear();
    Make().ContinueFromCheck(FakeUpdateService::Result(TUpdateOutcome::NewVersion));
    wizard->Next();
    service.Downloaded(true);
    wizard->Cancel();
    EXPECT_EQ(service.cancels, 2);
    EXPECT_EQ(service.installs, 0);

    // Cancel while checking: the late answer is dropped.
    Make().ShowWelcome();
    wizard->Start();
    wizard->Cancel();
    service.Answer(TUpdateOutcome::NewVersion);
    EXPECT_EQ(wizard->Page(), TWizardPage::Checking);

    struct Case {
        bool ok, notFound, installerStarts;
        const char* title;
    } cases[] = {
        {false, true, true, "Auf dem Server wurden keine Dateien gefunden."},
        {false, false, true, "Fehler beim Versuch Update zu laden"},
        {true, false, false, "Fehler beim Versuch Update zu laden"},  // the installer does not start
    };
    for (const auto& c : cases) {
        ends.clear();
        service.installerStarts = c.installerStarts;
        Make().ContinueFromCheck(FakeUpdateService::Result(TUpdateOutcome::NewVersion));
        wizard->Next();
        service.Downloaded(c.ok, c.notFound);
        wizard->Restart();
        EXPECT_EQ(wizard->Page(), TWizardPage::Failed);
        EXPECT_EQ(wizard->View().Title, c.title);
        EXPECT_TRUE(ends.empty());
        wizard->Close();
        EXPECT_EQ(ends, std::vector<TWizardEnd>{TWizardEnd::Closed});
    }

    // A wizard destroyed mid-download stops it.
    const int cancels = service.cancels;
    Make().ContinueFromCheck(FakeUpdateService::Result(TUpdateOutcome::NewVersion));
    wizard->Next();
    wizard.reset();
    EXPECT_EQ(service.cancels, cancels + 1);
    service.Downloaded(true);  // must not touch the destroyed wizard (ASan would report it)
}

}  // namespace
}  // namespace quillon::update
