#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "FakeVirusHttp.h"
#include "virus/VirusCheck.h"

namespace quillon::virus {
namespace {

using testing::FakeVirusService;
using testing::ParseForm;

const char* kUploadAnswer = R"({"permalink":"https://vt.example/file/abc/","sha256":"abc","response_code":1})";

std::string Report(int total, int positives, const std::string& scans) {
    return R"({"response_code":1,"scan_date":"2026-12-15 09:00:00","verbose_msg":"Scan finished, information embedded",)"
           R"("total":)" + std::to_string(total) + R"(,"positives":)" + std::to_string(positives) +
           R"(,"scans":{)" + scans + "}}";
}

// The page with a scripted service, a task runner that keeps the task for the test to run and
// a UI queue the test drains.
class VirusCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / "quillon_virus_check";
        std::filesystem::create_directories(dir);
        file = (dir / "Some Tool.exe").string();
        std::ofstream(file, std::ios::binary) << std::string(3 * 1048576 / 2, 'x');  // 1,5 MB
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    TVirusCheckServices Services() {
        TVirusCheckServices s;
        s.ApiKey = std::string(64, 'f');
        s.BaseUrl = "https://vt.example";
        s.HttpFactory = service.Factory();
        s.RunTask = [this](std::function<void()> body) { tasks.push_back(std::move(body)); };
        s.QueueToUi = [this](std::function<void()> step) { queued.push_back(std::move(step)); };
        s.MsgError = [this](const std::string& text) { errors.push_back(text); };
        s.ShowVirusCard = [this] { ++cardShown; };
        s.Changed = [this] { ++changed; };
        return s;
    }
    void RunTaskAndQueue() {
        ASSERT_EQ(tasks.size(), 1u);
        tasks.front()();
        tasks.clear();
        DrainQueue();
    }
    void DrainQueue() {
        while (!queued.empty()) {
            auto step = std::move(queued.front());
            queued.pop_front();
            step();
        }
    }
    void SendWithConsent() {
        page.ShowVirusPage(file);
        page.cbPrivacyPolicyAccepted.Checked = true;
        page.btnSendForAnalyseClick();
    }
    bool LinesContain(const std::string& prefix) const {
        for (const auto& l : page.mmoVirusResult.Lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }

    std::filesystem::path dir;
    std::string file;
    FakeVirusService service;
    std::vector<std::function<void()>> tasks;
    std::deque<std::function<void()>> queued;
    std::vector<std::string> errors;
    int cardShown = 0, changed = 0;
    TVirusCheck page{Services()};
};

TEST_F(VirusCheckTest, ShowVirusPageResetsEverythingButTheBusyState) {
    page.cbPrivacyPolicyAccepted.Checked = true;
    page.gaugeVirus.Visible = true;
    page.gaugeVirus.Value = 40;
    page.hlblGaugeCaption.Visible = true;
    page.hlblPermalink.Text = "old";
    page.mmoVirusResult.FontColor = ui::clRed;
    page.btnSendForAnalyse.Enabled = false;

    page.ShowVirusPage(file);
    EXPECT_FALSE(page.cbPrivacyPolicyAccepted.Checked);
    EXPECT_FALSE(page.gaugeVirus.Visible);
    EXPECT_FALSE(page.hlblGaugeCaption.Visible);
    EXPECT_EQ(page.gaugeVirus.Value, 0);
    EXPECT_EQ(page.gaugeVirus.Text, "");
    EXPECT_EQ(page.hlblPermalink.Text, "");
    EXPECT_EQ(page.mmoVirusResult.FontColor, ui::clGreen);
    EXPECT_EQ(page.mmoVirusResult.Lines,
              (std::vector<std::string>{"", "", "", "", "Übertragen Sie die Datei " + file +
                                                               ", um hier die Analyse-Ergebnisse zu sehen!"}));
    EXPECT_EQ(page.lblFileSize.Text, "[1,50 MB]");
    EXPECT_EQ(page.FileToScan(), file);
    EXPECT_EQ(cardShown, 1);
    EXPECT_FALSE(page.btnSendForAnalyse.Enabled);  // a running check keeps the button
}

TEST_F(VirusCheckTest, PathIsShownEscapedAndSentUnchanged) {
    const std::string odd = (dir / "a&b;c.exe").string();
    std::ofstream(odd) << "x";
    page.ShowVirusPage(odd);
    EXPECT_NE(page.hlblFileToScan.Text.find("a&amp;b;c.exe"), std::string::npos);
    page.cbPrivacyPolicyAccepted.Checked = true;
    service.Push(kUploadAnswer);
    page.btnSendForAnalyseClick();
    RunTaskAndQueue();
    ASSERT_GE(service.posts.size(), 1u);
    EXPECT_EQ(ParseForm(service.posts[0].contentType, service.posts[0].body).at(0).fileName, "a&b;c.exe");
}

TEST_F(VirusCheckTest, WithoutConsentNothingLeavesTheMachine) {
    page.ShowVirusPage(file);
    page.btnSendForAnalyseClick();
    EXPECT_EQ(errors, std::vector<std::string>{"Sie müssen die Datenschutzerklärung von VirusTotal akzeptieren"});
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(page.btnSendForAnalyse.Enabled);
    // Consent belongs to one check: a new page needs it again.
    page.cbPrivacyPolicyAccepted.Checked = true;
    page.ShowVirusPage(file);
    page.btnSendForAnalyseClick();
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(service.posts.empty());
}

TEST_F(VirusCheckTest, MissingFileStartsNothingSilently) {
    page.ShowVirusPage((dir / "gone.exe").string());
    EXPECT_EQ(page.lblFileSize.Text, "[-0,00 MB]");
    page.cbPrivacyPolicyAccepted.Checked = true;
    page.btnSendForAnalyseClick();
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(page.btnSendForAnalyse.Enabled);
}

TEST_F(VirusCheckTest, BusyWhileRunningThenIdle) {
    service.Push(kUploadAnswer);
    service.Push(R"({"response_code":-2,"verbose_msg":"queued"})");
    SendWithConsent();
    EXPECT_FALSE(page.btnSendForAnalyse.Enabled);
    EXPECT_TRUE(page.marqueeVirus.Visible);
    EXPECT_TRUE(page.marqueeVirus.Active);
    EXPECT_TRUE(page.mmoVirusResult.Lines.empty());
    // A second click while busy starts no second task.
    page.btnSendForAnalyseClick();
    EXPECT_EQ(tasks.size(), 1u);
    RunTaskAndQueue();
    EXPECT_TRUE(page.btnSendForAnalyse.Enabled);
    EXPECT_FALSE(page.marqueeVirus.Visible);
    EXPECT_FALSE(page.marqueeVirus.Active);
    EXPECT_GT(changed, 0);
}

TEST_F(VirusCheckTest, UnfinishedReportShowsUploadLineAndLinkOnly) {
    service.Push(kUploadAnswer);
    service.Push(R"({"response_code":-2,"verbose_msg":"Your resource is queued for analysis"})");
    SendWithConsent();
    RunTaskAndQueue();
    ASSERT_EQ(service.posts.size(), 2u);
    EXPECT_EQ(service.posts[1].url, "https://vt.example/vtapi/v2/file/report");
    EXPECT_EQ(ParseForm(service.posts[1].contentType, service.posts[1].body).at(0).value, "abc");
    EXPECT_EQ(page.mmoVirusResult.Lines,
              std::vector<std::string>{"Übertrage die Datei \"Some Tool.exe\" an VirusTotal zur Analyse"});
    EXPECT_EQ(page.hlblPermalink.Text,
              "<a href=\"https://vt.example/file/abc/\">Analyse-Ergebnis im Internet ansehen ...</a>");
    EXPECT_FALSE(page.gaugeVirus.Visible);
}

TEST_F(VirusCheckTest, EmptyUploadAnswerAsksForNoReport) {
    service.Push("");
    SendWithConsent();
    RunTaskAndQueue();
    EXPECT_EQ(service.posts.size(), 1u);
    EXPECT_EQ(page.hlblPermalink.Text, "");
    EXPECT_EQ(page.mmoVirusResult.Lines.size(), 1u);
    EXPECT_TRUE(page.btnSendForAnalyse.Enabled);
}

TEST_F(VirusCheckTest, CleanReportIsGreenWithGaugeAtZero) {
    service.Push(kUploadAnswer);
    service.Push(Report(68, 0, R"("A":{"detected":false,"result":null},"B":{"detected":false})"));
    SendWithConsent();
    RunTaskAndQueue();
    EXPECT_EQ(page.mmoVirusResult.FontColor, ui::clGreen);
    EXPECT_EQ(page.mmoVirusResult.Lines,
              (std::vector<std::string>{"Untersuchte Datei: " + file, "Datum der Untersuchung: 2026-12-15 09:00:00",
                                        "=============================", "Scan finished, information embedded",
                                        "Untersucht von 68 Virenscannern - 0 melden einen potenziellen Virus"}));
    EXPECT_TRUE(page.gaugeVirus.Visible);
    EXPECT_TRUE(page.hlblGaugeCaption.Visible);
    EXPECT_EQ(page.hlblGaugeCaption.Text, "<P align=\"center\">Virenscannern<br>warnen</P>");
    EXPECT_EQ(page.gaugeVirus.Text, "von 68");
    EXPECT_EQ(page.gaugeVirus.Value, 0);
    EXPECT_FALSE(LinesContain("Virus-Meldung"));
}

TEST_F(VirusCheckTest, ThreeDetectionsAreRedInAnswerOrderEachFollowedByEmptyLine) {
    service.Push(kUploadAnswer);
    service.Push(Report(4, 3, R"("Zed":{"detected":true,"result":"Trojan.Gen"},)"
                              R"("Clean":{"detected":false,"result":null},)"
                              R"("AVeryLongScannerNameOver20":{"detected":true,"result":"W32/Bad"},)"
                              R"("Ä-Scan":{"detected":true,"result":"Eicar"})"));
    SendWithConsent();
    RunTaskAndQueue();
    EXPECT_EQ(page.mmoVirusResult.FontColor, ui::clRed);
    EXPECT_EQ(page.gaugeVirus.Value, 75);
    const auto& lines = page.mmoVirusResult.Lines;
    ASSERT_EQ(lines.size(), 5u + 6u);
    EXPECT_EQ(lines[4], "Untersucht von 4 Virenscannern - 3 melden einen potenziellen Virus");
    EXPECT_EQ(lines[5], "Virus-Meldung Zed                 :Trojan.Gen");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "Virus-Meldung AVeryLongScannerNameOver20:W32/Bad");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "Virus-Meldung Ä-Scan              :Eicar");  // padded by characters
    EXPECT_EQ(lines[10], "");
}

TEST_F(VirusCheckTest, GaugeStaysWithinItsRange) {
    const struct {
        int total, positives;
        double value;
    } cases[] = {{0, 0, 0}, {0, 5, 0}, {3, 1, 100.0 / 3}, {2, 9, 100}, {10, -4, 0}};
    for (const auto& c : cases) {
        TvtFileReport r;
        r.total = c.total;
        r.positives = c.positives;
        page.ShowVirusReport(file, r);
        EXPECT_DOUBLE_EQ(page.gaugeVirus.Value, c.value) << c.total << "/" << c.positives;
    }
}

TEST_F(VirusCheckTest, PermalinkOnlyForHttpsAddresses) {
    const struct {
        const char* permalink;
        bool linked;
    } cases[] = {
        {"https://www.virustotal.com/file/x/analysis/1/", true},
        {"http://www.virustotal.com/file/x", false},
        {"C:\\Windows\\System32\\calc.exe", false},
        {"file:///C:/x.exe", false},
        {"https://vt/\"><a href=\"calc.exe", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(!PermalinkHtml(c.permalink).empty(), c.linked) << c.permalink;
    EXPECT_EQ(PermalinkHtml("https://vt/a&b"), "<a href=\"https://vt/a&amp;b\">Analyse-Ergebnis im Internet ansehen ...</a>");
}

TEST_F(VirusCheckTest, FailuresEndTheCheckWithAGermanLineAndKeepWhatWasShown) {
    const struct {
        const char* what;
        std::function<void(FakeVirusService&)> script;
        std::string line;
        std::size_t linesBefore;  // upload line (and link) already shown
    } cases[] = {
        {"no network", [](FakeVirusService& f) { f.PushFailure(TVirusFailure::NoConnection); },
         "Die Prüfung ist fehlgeschlagen: keine Verbindung zum Analysedienst. Bitte prüfen Sie die Internetverbindung.", 1},
        {"no answer in time", [](FakeVirusService& f) { f.PushFailure(TVirusFailure::Timeout); },
         "Die Prüfung ist fehlgeschlagen: Der Analysedienst hat nicht rechtzeitig geantwortet (Zeitüberschreitung).", 1},
        {"key refused", [](FakeVirusService& f) { f.Push("", 403); },
         "Die Prüfung ist fehlgeschlagen: Der Analysedienst hat die Anfrage abgelehnt (HTTP 403). Der "
         "Zugangsschlüssel wurde nicht angenommen.", 1},
        {"report no JSON", [](FakeVirusService& f) { f.Push(kUploadAnswer); f.Push("<html>oops</html>"); },
         "Die Prüfung ist fehlgeschlagen: Die Antwort des Analysedienstes ist nicht lesbar.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.script(service);
        SendWithConsent();
        RunTaskAndQueue();
        const auto& lines = page.mmoVirusResult.Lines;
        ASSERT_EQ(lines.size(), c.linesBefore + 1);
        EXPECT_EQ(lines.front(), "Übertrage die Datei \"Some Tool.exe\" an VirusTotal zur Analyse");
        EXPECT_EQ(lines.back(), c.line);
        EXPECT_EQ(page.mmoVirusResult.FontColor, ui::clRed);
        EXPECT_TRUE(page.btnSendForAnalyse.Enabled);
        EXPECT_FALSE(page.btnCancelVirus.Visible);
        EXPECT_FALSE(page.marqueeVirus.Visible);
        EXPECT_FALSE(page.gaugeVirus.Visible);
        EXPECT_TRUE(errors.empty());  // a line on the page, no dialog
        EXPECT_EQ(service.clientsAlive, 0);
    }
    // The link of the upload stays when only the report failed.
    EXPECT_FALSE(page.hlblPermalink.Text.empty());
}

TEST_F(VirusCheckTest, WithoutAWellFormedKeyNothingIsSentAndThePageSaysWhereTheKeyGoes) {
    const struct {
        std::string key;
        const char* first;
    } cases[] = {
        {"", kVirusNoKey},
        {"   ", kVirusNoKey},
        {std::string(63, 'a'), kVirusBadKey},
        {std::string(64, 'g'), kVirusBadKey},
        {std::string(65, 'a'), kVirusBadKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("key of " + std::to_string(c.key.size()) + " characters");
        TVirusCheckServices s = Services();
        s.ApiKey = c.key;
        TVirusCheck keyless(s);
        keyless.ShowVirusPage(file);
        keyless.cbPrivacyPolicyAccepted.Checked = true;
        keyless.btnSendForAnalyseClick();
        EXPECT_TRUE(tasks.empty());
        EXPECT_TRUE(service.posts.empty());
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(keyless.btnSendForAnalyse.Enabled);
        EXPECT_FALSE(keyless.marqueeVirus.Visible);
        EXPECT_EQ(keyless.mmoVirusResult.FontColor, ui::clRed);
        ASSERT_EQ(keyless.mmoVirusResult.Lines.size(), 2u);
        EXPECT_EQ(keyless.mmoVirusResult.Lines[0], c.first);
        EXPECT_EQ(keyless.mmoVirusResult.Lines[1],
                  "Tragen Sie den Schlüssel in die Installationsdatei Quillon.install.ini neben Quillon.exe ein: "
                  "Abschnitt [VirusTotal], Schlüssel ApiKey.");
        // The page's label shows the same lines (the key itself never).
        EXPECT_NE(keyless.mmoVirusResult.View.Text.find("Quillon.install.ini"), std::string::npos);
    }
    // Consent is still asked first.
    TVirusCheckServices s = Services();
    s.ApiKey.clear();
    TVirusCheck keyless(s);
    keyless.ShowVirusPage(file);
    keyless.btnSendForAnalyseClick();
    EXPECT_EQ(errors.size(), 1u);
    // A key with blanks around it is used without them.
    service.Push(kUploadAnswer);
    s.ApiKey = "  " + std::string(64, 'b') + "\r\n";
    TVirusCheck padded(s);
    padded.ShowVirusPage(file);
    padded.cbPrivacyPolicyAccepted.Checked = true;
    padded.btnSendForAnalyseClick();
    RunTaskAndQueue();
    ASSERT_FALSE(service.posts.empty());
    EXPECT_EQ(ParseForm(service.posts[0].contentType, service.posts[0].body).back().value, std::string(64, 'b'));
}

TEST_F(VirusCheckTest, CancelEndsTheBusyStateAtOnceAndNothingOfTheCheckReachesThePageAfterwards) {
    service.Push(kUploadAnswer);
    service.Push(Report(2, 1, R"("A":{"detected":true,"result":"x"})"));
    SendWithConsent();
    EXPECT_TRUE(page.btnCancelVirus.Visible);
    EXPECT_EQ(page.btnCancelVirus.Caption, "Abbrechen");
    // The worker has handed over its upload line and is waiting for the service.
    ASSERT_EQ(tasks.size(), 1u);
    const std::shared_ptr<TVirusScanTask> task = page.FVirusScanTask();
    page.btnCancelVirusClick();
    EXPECT_TRUE(task->cancelled);
    EXPECT_TRUE(page.btnSendForAnalyse.Enabled);
    EXPECT_FALSE(page.btnCancelVirus.Visible);
    EXPECT_FALSE(page.marqueeVirus.Visible);
    EXPECT_EQ(page.mmoVirusResult.Lines, std::vector<std::string>{"Die Prüfung wurde abgebrochen."});
    // The cancelled worker sends nothing more; whatever it had queued is dropped.
    RunTaskAndQueue();
    EXPECT_TRUE(service.posts.empty());
    EXPECT_EQ(page.mmoVirusResult.Lines, std::vector<std::string>{"Die Prüfung wurde abgebrochen."});
    EXPECT_FALSE(page.gaugeVirus.Visible);
    // A new check runs normally.
    SendWithConsent();
    RunTaskAndQueue();
    EXPECT_EQ(service.posts.size(), 2u);
    EXPECT_TRUE(page.gaugeVirus.Visible);
    EXPECT_TRUE(page.btnSendForAnalyse.Enabled);
}

TEST_F(VirusCheckTest, CancelWhileTheWorkerRunsDropsItsLaterStepsEvenAfterANewCheckStarted) {
    service.Push(kUploadAnswer);
    SendWithConsent();
    const std::shared_ptr<TVirusScanTask> first = page.FVirusScanTask();
    auto firstBody = std::move(tasks.front());
    tasks.clear();
    // The worker uploads and queues its steps, but the UI thread only gets to them after the
    // user cancelled and started the next check.
    firstBody();
    page.btnCancelVirusClick();
    service.Push(kUploadAnswer);
    service.Push(R"({"response_code":0})");
    SendWithConsent();
    DrainQueue();  // the first check's steps: all dropped
    EXPECT_TRUE(page.mmoVirusResult.Lines.empty());
    EXPECT_FALSE(page.btnSendForAnalyse.Enabled);  // the second check is still busy
    RunTaskAndQueue();
    EXPECT_TRUE(page.btnSendForAnalyse.Enabled);
    EXPECT_EQ(page.mmoVirusResult.Lines.size(), 1u);
}

TEST(VirusMemo, ViewIsEscapedMarkUpKeepingEveryBlank) {
    TMemo memo;
    memo.Add("a<b> & c");
    memo.Add("Virus-Meldung X   :y\r\n");
    EXPECT_EQ(memo.View.Text,
              "<font face=\"Consolas\">a&lt;b&gt; &amp; c<br>Virus-Meldung X &nbsp;&nbsp;:y<br></font>");
    memo.Clear();
    EXPECT_EQ(memo.View.Text, "<font face=\"Consolas\"></font>");
}

TEST_F(VirusCheckTest, CancelledTaskQueuesNothingMore) {
    service.Push(kUploadAnswer);
    service.Push(Report(1, 1, R"("A":{"detected":true,"result":"x"})"));
    SendWithConsent();
    // Cancelled while the upload runs: the upload line was queued before, nothing after.
    auto factory = service.Factory();
    TVirusCheckServices s = Services();
    s.HttpFactory = [&] {
        page.CancelTask();
        return factory();
    };
    ASSERT_EQ(tasks.size(), 1u);
    tasks.clear();
    TVirusCheck::RunScan(page.FVirusScanTask(), s, &page);
    EXPECT_EQ(service.posts.size(), 1u);  // no report request after the cancel
    DrainQueue();
    EXPECT_EQ(page.mmoVirusResult.Lines.size(), 1u);
    EXPECT_EQ(page.hlblPermalink.Text, "");
    EXPECT_FALSE(page.btnSendForAnalyse.Enabled);  // the window is closing; no end of busy state
}

TEST_F(VirusCheckTest, PageOpenedForAnotherFileWhileRunningGetsTheResults) {
    service.Push(kUploadAnswer);
    service.Push(Report(2, 1, R"("A":{"detected":true,"result":"x"})"));
    SendWithConsent();
    const std::string other = (dir / "other.exe").string();
    std::ofstream(other) << "y";
    page.ShowVirusPage(other);
    page.cbPrivacyPolicyAccepted.Checked = true;
    page.btnSendForAnalyseClick();  // still busy: no second task
    EXPECT_EQ(tasks.size(), 1u);
    RunTaskAndQueue();
    EXPECT_EQ(page.mmoVirusResult.Lines.at(0), "Untersuchte Datei: " + file);
    EXPECT_TRUE(page.btnSendForAnalyse.Enabled);
}

TEST_F(VirusCheckTest, TaskOnItsOwnThreadHandsEveryStepToTheQueue) {
    service.Push(kUploadAnswer);
    service.Push(Report(2, 0, ""));
    SendWithConsent();
    ASSERT_EQ(tasks.size(), 1u);
    std::mutex m;
    std::deque<std::function<void()>> fromWorker;
    TVirusCheckServices s = Services();
    s.QueueToUi = [&](std::function<void()> step) {
        std::lock_guard lock(m);
        fromWorker.push_back(std::move(step));
    };
    std::thread worker([&] { TVirusCheck::RunScan(page.FVirusScanTask(), s, &page); });
    worker.join();
    // Nothing on the page changed off the UI thread.
    EXPECT_TRUE(page.mmoVirusResult.Lines.empty());
    EXPECT_FALSE(page.btnSendForAnalyse.Enabled);
    EXPECT_EQ(fromWorker.size(), 4u);  // upload line, link, report, end of busy state
    for (auto& step : fromWorker) step();
    EXPECT_TRUE(page.btnSendForAnalyse.Enabled);
    EXPECT_TRUE(page.gaugeVirus.Visible);
}

}  // namespace
}  // namespace quillon::virus
