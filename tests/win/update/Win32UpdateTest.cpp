#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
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

constexpr const char* kAbcSha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

std::string ControlFile(const std::string& version, const std::string& fileUrl, const std::string& sha,
                        const std::string& size = "") {
    return "[Update]\r\nSignature=Quillon\r\nVersion=" + version + "\r\nDate=15/12/2026\r\nTime=09:30\r\nFile=" + fileUrl +
           "\r\nSHA256=" + sha + "\r\n" + (size.empty() ? "" : "Size=" + size + "\r\n");
}

TEST(Win32Http, GetAndPostAgainstALoopbackServer) {
    LoopbackServer server([](const std::string& req) -> std::optional<std::string> {
        if (req.rfind("GET /quillon1/quillon.inf", 0) == 0) return LoopbackServer::Answer(200, "hello");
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
    EXPECT_TRUE(c.Answered);
    EXPECT_EQ(c.Status, 404u);

    get.Url = server.Url("/quillon1/quillon.inf");
    get.MaxResponseBytes = 4;  // one byte below the body
    const THttpResponse d = HttpSend(get);
    EXPECT_TRUE(d.TooLarge);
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
        return std::string();
    });
    req.Url = silentServer.Url("/");
    const THttpResponse silent = HttpSend(req);
    EXPECT_FALSE(silent.Answered);
    EXPECT_NE(silent.Error, 0u);

    req.Url = "ftp://127.0.0.1/x";
    EXPECT_FALSE(HttpSend(req).Answered);
    req.Url = "not a url";
    EXPECT_FALSE(HttpSend(req).Answered);
}

// A message-only window receives the service's "results ready" message; the test pumps until
// the result arrived.
class Win32UpdateServiceTest : public ::testing::Test {
protected:
    static constexpr UINT kMsg = WM_APP + 77;
    HWND window = nullptr;

    void SetUp() override {
        window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }

    template <typename Done>
    void PumpUntil(Win32UpdateService& service, const Done& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < until) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG m;
            while (PeekMessageW(&m, window, 0, 0, PM_REMOVE))
                if (m.message == kMsg) service.DeliverResults();
        }
        ASSERT_TRUE(done()) << "no result within 20 s";
    }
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
    for (const char* url : {"", "http://update.example/quillon1/quillon.inf"}) {
        Win32UpdateService other(window, kMsg, url, TVersion{1, 0, 0, 1});
        EXPECT_EQ(CheckOnce(other).Outcome, TUpdateOutcome::CannotConnect);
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
        service.Check([&](const TUpdateCheckResult&) { called = true; });
    }
    Sleep(800);  // the worker finishes and finds the service closed
    MSG m;
    while (PeekMessageW(&m, window, 0, 0, PM_REMOVE)) {
    }
    EXPECT_FALSE(called);
}

TEST_F(Win32UpdateServiceTest, DownloadIsVerifiedAndAnUncheckedFileNeverRuns) {
    wchar_t tempBuf[MAX_PATH];
    GetTempPathW(MAX_PATH, tempBuf);
    const std::string temp = ToUtf8(tempBuf);
    std::string body = "abc";
    LoopbackServer server([&](const std::string&) -> std::optional<std::string> { return LoopbackServer::Answer(200, body); });
    Win32UpdateService service(window, kMsg, server.Url("/quillon1/quillon.inf"), TVersion{1, 0, 0, 1}, temp);

    auto download = [&](const std::string& sha, std::uint64_t size) {
        TUpdateInfo info;
        info.Version = {1, 0, 0, 2};
        info.FileUrl = server.Url("/QuillonSetup.exe");
        info.Sha256 = sha;
        info.Size = size;
        std::optional<TDownloadResult> got;
        service.Download(info, [&](const TDownloadResult& r) { got = r; });
        PumpUntil(service, [&] { return got.has_value(); });
        return got.value_or(TDownloadResult{});
    };
    const std::wstring target = ToWide(temp) + L"QuillonUpdate-1.0.0.2.exe";
    struct Case {
        std::string sha;
        std::uint64_t size;
        const char* why;
    } cases[] = {
        {std::string(64, '0'), 0, "SHA-256"},      // the hash named by the control file differs
        {kAbcSha, 4, "size"},                      // shorter than announced
        {kAbcSha, 2, "larger"},                    // longer than announced
        {kAbcSha, 3, "signature"},                 // right bytes, but not signed
    };
    for (const auto& c : cases) {
        const TDownloadResult r = download(c.sha, c.size);
        EXPECT_FALSE(r.Ok);
        EXPECT_NE(r.Detail.find(c.why), std::string::npos) << r.Detail;
        EXPECT_EQ(GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES) << "a refused download is deleted";
    }
    // Only files this service verified may start.
    EXPECT_FALSE(service.RunInstaller(ToUtf8(target)));
    EXPECT_FALSE(service.RunInstaller("C:\\windows\\system32\\notepad.exe"));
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
    EXPECT_EQ(FileSha256(path), "");

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_FALSE(HasTrustedSignature(self)) << "the test program is not signed";
}

TEST(Win32UpdateLog, AppendsStampedLines) {
    wchar_t tempBuf[MAX_PATH];
    GetTempPathW(MAX_PATH, tempBuf);
    const std::string log = ToUtf8(tempBuf) + "QUPDATE-test.LOG";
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
    EXPECT_NE(text.find("  check: new version 1.0.0.2\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  two lines\r\n"), std::string::npos) << "a line break of a detail stays one entry: " << text;
    DeleteFileW(ToWide(log).c_str());
}

}  // namespace
}  // namespace quillon::win32
