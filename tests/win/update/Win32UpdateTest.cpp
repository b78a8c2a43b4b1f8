/*
 * Tests the update code from the HTTP request up to the verified installer, against a server on
 * the loopback address and real files in the temp folder. The service works in the background and
 * posts a window message when something is ready; the fixtures pump that message and call
 * DeliverResults, which runs the callbacks on the test thread. So a test starts an operation,
 * checks that nothing came back inside the call, pumps, and only then looks at the result. The
 * last tests call the hash, signature and log functions directly.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>

#include "update/UpdateCheck.h"
#include "LoopbackServer.h"
#include "win32/platform/Win32Http.h"
#include "win32/update/Win32UpdateService.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {
namespace {

using test::LoopbackServer;
using namespace update;

// SHA-256 of the three bytes "abc", which the hash test below checks. In the control files it
// merely serves as a well-formed value, as those tests download nothing.
constexpr const char* kAbcSha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// An empty size leaves out the whole Size line instead of writing one without a value.
std::string ControlFile(const std::string& version, const std::string& fileUrl, const std::string& sha,
                        const std::string& size = "") {
    return "[Update]\r\nSignature=Quillon\r\nVersion=" + version + "\r\nDate=15/12/2026\r\nTime=09:30\r\nFile=" + fileUrl +
           "\r\nSHA256=" + sha + "\r\n" + (size.empty() ? "" : "Size=" + size + "\r\n");
}

TEST(Win32Http, GetAndPostAgainstALoopbackServer) {
    // The responder runs on the server's thread. rfind with position 0 can match only at the
    // start, so it works as a "begins with" test on the request line.
    LoopbackServer server([](const std::string& req) -> std::optional<std::string> {
        if (req.rfind("GET /quillon1/quillon.inf", 0) == 0) return LoopbackServer::Answer(200, "hello");
        // The + 4 skips the blank line that ends the head, so exactly the request body comes back.
        // Status 201 shows that the code is passed through and not flattened to 200.
        if (req.rfind("POST /echo", 0) == 0) return LoopbackServer::Answer(201, req.substr(req.find("\r\n\r\n") + 4));
        return LoopbackServer::Answer(404, "nope");
    });
    THttpRequest get;
    get.Url = server.Url("/quillon1/quillon.inf");
    get.UserAgent = "Quillon";
    const THttpResponse a = HttpSend(get);
    ASSERT_TRUE(a.Answered) << a.Error;
    EXPECT_EQ(a.Status, 200u);
    EXPECT_EQ(a.Body, "hello");
    ASSERT_FALSE(server.Requests().empty());
    // The server stores a request before it answers it, so the entry is there once HttpSend has
    // returned.
    EXPECT_NE(server.Requests()[0].find("User-Agent: Quillon"), std::string::npos) << server.Requests()[0];

    THttpRequest post;
    post.Method = "POST";
    post.Url = server.Url("/echo");
    post.Headers = {{"Content-Type", "text/plain"}, {"X-Test", "1"}};
    post.Body = "payload äö";
    const THttpResponse b = HttpSend(post);
    ASSERT_TRUE(b.Answered) << b.Error;
    EXPECT_EQ(b.Status, 201u);
    EXPECT_EQ(b.Body, "payload äö");
    EXPECT_NE(server.Requests().back().find("X-Test: 1"), std::string::npos);

    get.Url = server.Url("/missing");
    const THttpResponse c = HttpSend(get);
    // Answered tells only whether an HTTP answer arrived; an error status such as 404 still counts
    // as one and is read from Status.
    EXPECT_TRUE(c.Answered);
    EXPECT_EQ(c.Status, 404u);

    get.Url = server.Url("/quillon1/quillon.inf");
    get.MaxResponseBytes = 4;  // one byte below the body
    const THttpResponse d = HttpSend(get);
    EXPECT_TRUE(d.TooLarge);
    // The four bytes that would fit are not handed out: an answer over the limit yields no body at
    // all.
    EXPECT_TRUE(d.Body.empty());
}

TEST(Win32Http, NoAnswerIsReportedWithItsError) {
    THttpRequest req;
    {
        LoopbackServer closed([](const std::string&) { return std::optional<std::string>(); });
        req.Url = closed.Url("/");
    }  // the port is free again: connection refused
    const THttpResponse refused = HttpSend(req);
    EXPECT_FALSE(refused.Answered);
    EXPECT_NE(refused.Error, 0u);

    // A server that takes the request, waits and hangs up without a word. (A server that never
    // hangs up is not tested: Wine 8's WinHTTP kept waiting past the receive timeout.)
    LoopbackServer silentServer([](const std::string&) -> std::optional<std::string> {
        Sleep(1500);
        // An empty string makes the server send nothing and close the connection. Returning
        // std::nullopt would keep it open, which is the case left out here.
        return std::string();
    });
    req.Url = silentServer.Url("/");
    const THttpResponse silent = HttpSend(req);
    EXPECT_FALSE(silent.Answered);
    EXPECT_NE(silent.Error, 0u);

    // A scheme other than HTTP and text that is no address at all both come back as an unanswered
    // response, so callers need no second error path.
    req.Url = "ftp://127.0.0.1/x";
    EXPECT_FALSE(HttpSend(req).Answered);
    req.Url = "not a url";
    EXPECT_FALSE(HttpSend(req).Answered);
}

// A message-only window receives the service's "results ready" message; the test pumps until
// the result arrived.
class Win32UpdateServiceTest : public ::testing::Test {
protected:
    // Lies in the WM_APP range, which the system leaves to applications, so it cannot clash with a
    // message of the STATIC class.
    static constexpr UINT kMsg = WM_APP + 77;
    HWND window = nullptr;

    void SetUp() override {
        // STATIC is a class the system already provides, so none has to be registered. With
        // HWND_MESSAGE as parent the window is never visible and gets no broadcasts, but posted
        // messages reach it.
        window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }

    // Pumps until done() holds or 20 s have passed. An ASSERT in a helper leaves only the helper,
    // so callers go on after a timeout and must cope with a missing result.
    template <typename Done>
    void PumpUntil(Win32UpdateService& service, const Done& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < until) {
            // Wakes on a new message or after 50 ms at the latest, so done() and the time limit
            // are looked at again even when nothing is posted.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG m;
            // Messages are taken out but not dispatched: the test plays the part of the window
            // procedure and calls DeliverResults itself.
            while (PeekMessageW(&m, window, 0, 0, PM_REMOVE))
                if (m.message == kMsg) service.DeliverResults();
        }
        ASSERT_TRUE(done()) << "no result within 20 s";
    }
    // Runs one check to its end and returns the result. After a timeout, already reported by
    // PumpUntil, value_or supplies a default instead of reading an empty optional.
    TUpdateCheckResult CheckOnce(Win32UpdateService& service) {
        std::optional<TUpdateCheckResult> got;
        service.Check([&](const TUpdateCheckResult& r) { got = r; });
        EXPECT_FALSE(got) << "never delivered inside the call";
        PumpUntil(service, [&] { return got.has_value(); });
        return got.value_or(TUpdateCheckResult{});
    }
};

TEST_F(Win32UpdateServiceTest, CheckReadsTheControlFileAndSurvivesBrokenAnswers) {
    std::string answer;
    // The server thread reads answer through the reference at each request, so it is replaced only
    // between two checks, after CheckOnce has returned.
    LoopbackServer server([&](const std::string&) -> std::optional<std::string> { return answer; });
    Win32UpdateService service(window, kMsg, server.Url("/quillon1/quillon.inf"), TVersion{1, 0, 0, 1});
    struct Case {
        std::string answer;
        TUpdateOutcome outcome;
    } cases[] = {
        {LoopbackServer::Answer(200, ControlFile("1.0.0.2", "https://u.example/s.exe", kAbcSha)), TUpdateOutcome::NewVersion},
        {LoopbackServer::Answer(200, ControlFile("1.0.0.1", "https://u.example/s.exe", kAbcSha)), TUpdateOutcome::NoNewVersion},
        {LoopbackServer::Answer(404, "not here"), TUpdateOutcome::Broken},
        {LoopbackServer::Answer(200, "<html>portal</html>"), TUpdateOutcome::Broken},
        {LoopbackServer::Answer(200, std::string(kMaxControlFileBytes + 10, 'x')), TUpdateOutcome::Broken},
        {"garbage that is no HTTP at all\r\n\r\n", TUpdateOutcome::CannotConnect},
        {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n[Update]\r\nVersion=9", TUpdateOutcome::CannotConnect},  // cut off
    };
    for (const auto& c : cases) {
        answer = c.answer;
        const TUpdateCheckResult r = CheckOnce(service);
        EXPECT_EQ(r.Outcome, c.outcome) << c.answer.substr(0, 120) << " -> " << r.Detail;
    }
    const std::vector<std::string> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].rfind("GET /quillon1/quillon.inf HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("User-Agent: Quillon\r\n"), std::string::npos);

    // No server configured, or a plain-http address off the loopback: no request at all.
    for (const auto& [url, outcome] : {std::pair{"", TUpdateOutcome::NotConfigured},
                                       std::pair{"http://update.example/quillon1/quillon.inf", TUpdateOutcome::CannotConnect}}) {
        Win32UpdateService other(window, kMsg, url, TVersion{1, 0, 0, 1});
        // Even when nothing can be asked, the outcome arrives through the callback and the window
        // message like any other, never inside the call.
        EXPECT_EQ(CheckOnce(other).Outcome, outcome) << url;
    }
    EXPECT_EQ(server.Requests().size(), requests.size());
}

TEST_F(Win32UpdateServiceTest, ResultsOfAServiceThatIsGoneAreDropped) {
    LoopbackServer server([](const std::string&) -> std::optional<std::string> {
        Sleep(300);
        return LoopbackServer::Answer(200, "x");
    });
    bool called = false;
    {
        Win32UpdateService service(window, kMsg, server.Url("/"), TVersion{1, 0, 0, 1});
        // The block ends right after this call, while the server still sleeps for 300 ms, so the
        // answer comes too late for the service. The later wait of 800 ms covers that delay with
        // room to spare.
        service.Check([&](const TUpdateCheckResult&) { called = true; });
    }
    Sleep(800);  // the worker finishes and finds the service closed
    MSG m;
    // Empties the queue without calling DeliverResults, as there is no service left to call it on.
    while (PeekMessageW(&m, window, 0, 0, PM_REMOVE)) {
    }
    EXPECT_FALSE(called);
}

// Hashes data by way of a temporary file, because FileSha256 takes a path. The expected values
// thus rest on FileSha256 itself, which HashAndSignatureOfFiles pins to a fixed hash.
std::string Sha256Of(const std::string& data) {
    const std::wstring path = ToWide(std::string(std::getenv("TEMP") ? std::getenv("TEMP") : ".")) + L"\\quillon-sha-of.bin";
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    // Must come before the hashing: the file was opened without sharing, so a second open would
    // fail.
    CloseHandle(f);
    const std::string sha = FileSha256(path);
    DeleteFileW(path.c_str());
    return sha;
}

// Also true for a folder, since only the success of the query counts.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Serves /setup.exe and /partN.dat from a table; anything else is 404.
class DownloadTest : public Win32UpdateServiceTest {
protected:
    std::wstring temp;
    // Request path, with its leading slash, to body. The server's thread looks it up, so File
    // fills it before the download starts.
    std::map<std::string, std::string> bodies;
    // Server and service are optionals so that SetUp can build them once the folder exists, and
    // TearDown can end them in a fixed order.
    std::optional<LoopbackServer> server;
    std::optional<Win32UpdateService> service;
    std::vector<TDownloadProgress> progress;
    int signatureChecks = 0;

    void SetUp() override {
        Win32UpdateServiceTest::SetUp();
        wchar_t tempBuf[MAX_PATH];
        GetTempPathW(MAX_PATH, tempBuf);
        temp = std::wstring(tempBuf) + L"quillon-update-test\\";
        CreateDirectoryW(temp.c_str(), nullptr);
        server.emplace([this](const std::string& req) -> std::optional<std::string> {
            // Cuts the path out of the request line: in "GET /setup.exe HTTP/1.1" the path starts
            // at 4 and the next space is at 14, which leaves 10 characters, "/setup.exe".
            const std::string path = req.substr(4, req.find(' ', 4) - 4);
            const auto it = bodies.find(path);
            return it == bodies.end() ? LoopbackServer::Answer(404, "no") : LoopbackServer::Answer(200, it->second);
        });
        service.emplace(window, kMsg, server->Url("/quillon1/quillon.inf"), TVersion{1, 0, 0, 1}, ToUtf8(temp));
        // Test files carry no signature: the test's own check stands in for the system's.
        service->VerifySignature = [this](const std::wstring&, HANDLE file) {
            ++signatureChecks;
            // Refusing an empty handle makes every successful download also prove that the service
            // passes the open file to the check, not just its path.
            return file != nullptr && file != INVALID_HANDLE_VALUE;
        };
    }
    void TearDown() override {
        // The service goes first, as it still uses the server and the window. The folder is
        // removed only if it is empty, so files left behind would keep it.
        service.reset();
        server.reset();
        RemoveDirectoryW(temp.c_str());
        Win32UpdateServiceTest::TearDown();
    }
    // Publishes body on the server and returns the matching entry with its true hash and size.
    // With announce false the size is 0, which stands for "not announced".
    TUpdateFile File(const std::string& name, const std::string& body, bool installer = false, bool announce = true) {
        bodies["/" + name] = body;
        return TUpdateFile{name, server->Url("/" + name), Sha256Of(body), announce ? body.size() : 0, installer};
    }
    std::optional<TDownloadResult> result;
    void Start(const std::vector<TUpdateFile>& files) {
        // Clears what an earlier download left, so PumpUntil cannot take an old result for the new
        // one.
        result.reset();
        progress.clear();
        service->Download(files, [this](const TDownloadProgress& p) { progress.push_back(p); },
                          [this](const TDownloadResult& r) { result = r; });
    }
    TDownloadResult Run(const std::vector<TUpdateFile>& files) {
        Start(files);
        EXPECT_FALSE(result) << "never delivered inside the call";
        PumpUntil(*service, [&] { return result.has_value(); });
        return result.value_or(TDownloadResult{});
    }
};

TEST_F(DownloadTest, SeveralFilesWithProgressAreVerifiedAndHeld) {
    // The pace makes progress visible: 400 KB in 16 KB pieces is 25 pieces with 24 pauses of 15
    // ms, about 360 ms; the 200 KB file takes 13 pieces and about 180 ms. Without the pauses the
    // transfer could end before several reports are due.
    server->PieceBytes = 16 * 1024;
    server->PieceDelayMs = 15;
    const std::string big(400 * 1024, 'q');
    const std::vector<TUpdateFile> files = {File("setup.exe", big, true), File("part1.dat", "component one"),
                                            File("part2.dat", std::string(200 * 1024, 'z'), false, false)};
    const TDownloadResult r = Run(files);
    ASSERT_TRUE(r.Ok) << r.Detail;
    EXPECT_EQ(signatureChecks, 1) << "the installer only";
    ASSERT_EQ(r.FilePaths.size(), 3u);
    EXPECT_EQ(r.FilePath, r.FilePaths[0]);
    // The installer gets a fixed local name; the "setup.exe" of the list does not decide where the
    // file lands.
    EXPECT_EQ(r.FilePath, ToUtf8(temp) + "QuillonUpdate.exe");
    for (const std::string& p : r.FilePaths) EXPECT_TRUE(Exists(ToWide(p))) << p;
    EXPECT_EQ(FileSha256(ToWide(r.FilePaths[2])), files[2].Sha256);

    // About 0.4 s for the first file and 0.2 s for the last: several throttled reports, in order.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_LE(progress.size(), 12u) << "throttled to about one report per 100 ms";
    for (std::size_t i = 1; i < progress.size(); ++i) {
        const auto& a = progress[i - 1];
        const auto& b = progress[i];
        EXPECT_TRUE(b.File > a.File || (b.File == a.File && b.FileBytes >= a.FileBytes));
    }
    EXPECT_EQ(progress.front().File, 0u);
    EXPECT_EQ(progress.back().File, 2u);
    // DoneBytes leaves out the file in progress: 409600 bytes of the installer plus the 13 of
    // "component one" make 409613.
    EXPECT_EQ(progress.back().DoneBytes, big.size() + 13) << "bytes of the files before it";

    // Held: nobody can write, replace or delete the verified installer until it runs.
    const std::wstring installer = ToWide(r.FilePath);
    // This open allows every kind of sharing, so only the handle the service holds can make it
    // fail. The error code then tells a sharing conflict from missing rights.
    EXPECT_EQ(CreateFileW(installer.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileW(installer.c_str()));
    const std::wstring other = temp + L"other.exe";
    HANDLE f = CreateFileW(other.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
    EXPECT_FALSE(MoveFileExW(other.c_str(), installer.c_str(), MOVEFILE_REPLACE_EXISTING));
    DeleteFileW(other.c_str());
    EXPECT_EQ(FileSha256(installer), files[0].Sha256) << "reading stays allowed";

    // Only the held installer may start; discarding deletes every file.
    EXPECT_FALSE(service->RunInstaller(r.FilePaths[1]));
    EXPECT_FALSE(service->RunInstaller("C:\\windows\\system32\\notepad.exe"));
    service->CancelDownload();
    for (const std::string& p : r.FilePaths) EXPECT_FALSE(Exists(ToWide(p))) << p;
    EXPECT_FALSE(service->RunInstaller(r.FilePath));
}

TEST_F(DownloadTest, CancelMidDownloadStopsAtOnceAndLeavesNoFile) {
    // 2 MB in 8 KB pieces is 256 pieces at 20 ms each, about 5 s. A result within 2 s of the
    // cancel can therefore only come from a transfer that was broken off.
    server->PieceBytes = 8 * 1024;
    server->PieceDelayMs = 20;
    const std::vector<TUpdateFile> files = {File("setup.exe", "small installer", true),
                                            File("part1.dat", std::string(2 << 20, 'x'))};  // ~5 s at this pace
    Start(files);
    // Waits for a report of the second file, so that the cancel finds one finished and one partial
    // file to delete.
    PumpUntil(*service, [&] { return !progress.empty() && progress.back().File == 1; });
    const auto cancelled = std::chrono::steady_clock::now();
    service->CancelDownload();
    // Counted after the cancel and before pumping, so a progress report still queued at that
    // moment would show up as an extra entry.
    const std::size_t reports = progress.size();
    PumpUntil(*service, [&] { return result.has_value(); });
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(2)) << "the transfer stops at once";
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Ok);
    EXPECT_TRUE(result->Cancelled);
    EXPECT_EQ(progress.size(), reports) << "no progress after the cancel";
    EXPECT_FALSE(Exists(temp + L"QuillonUpdate.exe")) << "the finished file goes too";
    EXPECT_FALSE(Exists(temp + L"QuillonUpdate-1.dat")) << "the partial file goes";
}

TEST_F(DownloadTest, RefusedFilesDeleteTheWholeDownload) {
    // signatureChecks tells how far a download came. Size and hash are checked before the
    // signature, so a spoiled installer gives 0; a spoiled component gives 1, as the installer
    // ahead of it had already passed. For the sizes, the 15 bytes of the installer announced as 14
    // are "larger", and the 9 bytes of the component announced as 10 fail on "size".
    struct Case {
        std::function<void(std::vector<TUpdateFile>&)> spoil;
        const char* why;
        bool notFound;
        int signatureChecks;
    } cases[] = {
        {[](auto& f) { f[1].Sha256 = std::string(64, '0'); }, "SHA-256", false, 1},  // a component with a wrong hash
        {[](auto& f) { f[0].Sha256 = std::string(64, '0'); }, "SHA-256", false, 0},
        {[](auto& f) { f[1].Size += 1; }, "size", false, 1},                          // shorter than announced
        {[](auto& f) { f[0].Size -= 1; }, "larger", false, 0},
        {[this](auto& f) { f[1].Url = server->Url("/missing.dat"); }, "404", true, 1},
        {[](auto& f) { f[1].Url = "http://update.example/x.dat"; }, "refused address", false, 1},
    };
    for (const auto& c : cases) {
        // Built afresh for each case, so that one case's damage does not carry over into the next.
        std::vector<TUpdateFile> files = {File("setup.exe", "installer bytes", true), File("part1.dat", "component")};
        c.spoil(files);
        signatureChecks = 0;
        const TDownloadResult r = Run(files);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.NotFound, c.notFound) << r.Detail;
        EXPECT_NE(r.Detail.find(c.why), std::string::npos) << r.Detail;
        EXPECT_EQ(signatureChecks, c.signatureChecks) << r.Detail;
        EXPECT_TRUE(r.FilePath.empty());
        EXPECT_FALSE(Exists(temp + L"QuillonUpdate.exe")) << r.Detail;
        EXPECT_FALSE(Exists(temp + L"QuillonUpdate-1.dat")) << r.Detail;
    }
    // Without the test's stand-in the system's check refuses the unsigned installer.
    service->VerifySignature = nullptr;
    // Hash and size of this file are right, so the signature is all that can refuse it.
    const TDownloadResult r = Run({File("setup.exe", "abc", true)});
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Detail.find("signature"), std::string::npos) << r.Detail;
    EXPECT_FALSE(Exists(temp + L"QuillonUpdate.exe"));
}

TEST(Win32UpdateVerify, HashAndSignatureOfFiles) {
    wchar_t tempBuf[MAX_PATH];
    GetTempPathW(MAX_PATH, tempBuf);
    const std::wstring path = std::wstring(tempBuf) + L"quillon-sha-test.bin";
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, "abc", 3, &written, nullptr);
    CloseHandle(f);
    EXPECT_EQ(FileSha256(path), kAbcSha);
    EXPECT_FALSE(HasTrustedSignature(path));
    DeleteFileW(path.c_str());
    // A file that cannot be read gives an empty string, which can never equal an expected hash of
    // 64 digits.
    EXPECT_EQ(FileSha256(path), "");

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_FALSE(HasTrustedSignature(self)) << "the test program is not signed";
}

// The build signs the tests' stand-in installer. The check accepts it, also through a handle
// held without write sharing, and refuses a copy with one byte changed. (Wine takes a signature
// whose root it does not know; on Windows the test root in the build's test-signing folder must
// be trusted first.)
TEST(Win32UpdateVerify, ASignedInstallerPassesAndAChangedCopyIsRefused) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self);
    // The + 1 keeps the trailing separator, so the file name can be appended directly.
    dir.resize(dir.find_last_of(L"\\/") + 1);
    const std::wstring signedFile = dir + L"update_test_installer.exe";
    ASSERT_NE(GetFileAttributesW(signedFile.c_str()), INVALID_FILE_ATTRIBUTES) << "the build makes it";
    EXPECT_TRUE(HasTrustedSignature(signedFile));
    // Shares reading only, so the check has to work while nobody may write to the file.
    HANDLE held = CreateFileW(signedFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(HasTrustedSignature(signedFile, held));
    CloseHandle(held);

    wchar_t tempBuf[MAX_PATH];
    GetTempPathW(MAX_PATH, tempBuf);
    const std::wstring changed = std::wstring(tempBuf) + L"quillon-changed-installer.exe";
    ASSERT_TRUE(CopyFileW(signedFile.c_str(), changed.c_str(), FALSE));
    HANDLE f = CreateFileW(changed.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    char byte = 0;
    DWORD done = 0;
    SetFilePointer(f, 0x400, nullptr, FILE_BEGIN);  // inside the code, covered by the signature
    ReadFile(f, &byte, 1, &done, nullptr);
    // Flipping the lowest bit changes the byte whatever its value was; writing a fixed value might
    // leave the file as it was.
    byte = static_cast<char>(byte ^ 1);
    // Reading moved the file pointer on by one, so without this the write would hit 0x401 and
    // leave 0x400 unchanged.
    SetFilePointer(f, 0x400, nullptr, FILE_BEGIN);
    WriteFile(f, &byte, 1, &done, nullptr);
    // The file is open without sharing; the signature check could not open it before this, and
    // would then fail for the wrong reason.
    CloseHandle(f);
    EXPECT_FALSE(HasTrustedSignature(changed));
    DeleteFileW(changed.c_str());
}

TEST(Win32UpdateLog, AppendsStampedLines) {
    wchar_t tempBuf[MAX_PATH];
    GetTempPathW(MAX_PATH, tempBuf);
    const std::string log = ToUtf8(tempBuf) + "QUPDATE-test.LOG";
    // Lines are appended, so a log left by an earlier run could satisfy the searches below.
    DeleteFileW(ToWide(log).c_str());
    AppendUpdateLog(log, "check: new version 1.0.0.2");
    AppendUpdateLog(log, "two\nlines");
    HANDLE f = CreateFileW(ToWide(log).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    char buf[512] = {};
    DWORD read = 0;
    ReadFile(f, buf, sizeof(buf) - 1, &read, nullptr);
    CloseHandle(f);
    const std::string text(buf, read);
    // The two leading spaces separate the stamp from the text. The stamp itself depends on the
    // clock and is not compared.
    EXPECT_NE(text.find("  check: new version 1.0.0.2\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  two lines\r\n"), std::string::npos) << "a line break of a detail stays one entry: " << text;
    DeleteFileW(ToWide(log).c_str());
}

}  // namespace
}  // namespace quillon::win32
