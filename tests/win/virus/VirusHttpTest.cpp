// The WinHTTP transport of the virus-scan client against a small HTTP server the test runs
// itself on 127.0.0.1 (no network needed).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "virus/VirusServiceError.h"
#include "virus/VirusTotalAPI.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"
#include "win32/virus/VirusHttp.h"

namespace quillon::win32 {
namespace {

struct ReceivedRequest {
    std::string head;  // request line and headers
    std::string body;
};

// Accepts connections on 127.0.0.1 (a free port) on its own thread. Each connection gets the
// next scripted reply after the whole request has arrived; an empty reply closes the
// connection without answering.
class LoopbackServer {
public:
    explicit LoopbackServer(std::vector<std::string> replies) : replies_(std::move(replies)) {
        WSADATA wsa;
        started_ = ::WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
        listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        ::listen(listener_, 8);
        int len = sizeof(addr);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        ::closesocket(listener_);  // ends a waiting accept
        thread_.join();
        if (started_) ::WSACleanup();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }
    std::vector<ReceivedRequest> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int Connections() const { return connections_; }

private:
    void Serve() {
        for (std::size_t i = 0; !stop_; ++i) {
            SOCKET s = ::accept(listener_, nullptr, nullptr);
            if (s == INVALID_SOCKET) return;
            ++connections_;
            ReceivedRequest req = ReadRequest(s);
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(req);
            }
            const std::string reply = i < replies_.size() ? replies_[i] : std::string();
            for (std::size_t sent = 0; sent < reply.size();) {
                const int n = ::send(s, reply.data() + sent, static_cast<int>(std::min<std::size_t>(reply.size() - sent, 65536)), 0);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(s, SD_BOTH);
            ::closesocket(s);
        }
    }
    static ReceivedRequest ReadRequest(SOCKET s) {
        std::string data;
        char buf[8192];
        std::size_t headEnd = std::string::npos, need = 0;
        for (;;) {
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + need) break;
            const int n = ::recv(s, buf, sizeof(buf), 0);
            if (n <= 0) break;
            data.append(buf, static_cast<std::size_t>(n));
            if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
                const std::string head = data.substr(0, headEnd);
                const auto cl = head.find("Content-Length: ");
                if (cl != std::string::npos) need = std::stoul(head.substr(cl + 16));
            }
        }
        if (headEnd == std::string::npos) return {data, {}};
        return {data.substr(0, headEnd), data.substr(headEnd + 4)};
    }

    bool started_ = false;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::vector<std::string> replies_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
};

std::string Reply(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

constexpr DWORD kTimeoutMs = 10000;

TEST(WinHttpVirusClient, PostsBodyAndReturnsAnswerWhateverTheStatus) {
    LoopbackServer server({Reply("200 OK", R"({"response_code":1})"), Reply("403 Forbidden", ""),
                           Reply("500 Internal Server Error", "{\"x\":2}")});
    TWinHttpVirusClient client(kTimeoutMs);
    const std::string body("a\0b\r\n--c", 8);
    EXPECT_EQ(client.Post(server.Base() + "/vtapi/v2/file/report", "multipart/form-data; boundary=c", body),
              R"({"response_code":1})");
    EXPECT_EQ(client.Post(server.Base() + "/vtapi/v2/file/report", "text/plain", "x"), "");
    EXPECT_EQ(client.Post(server.Base() + "/p?q=1", "text/plain", "y"), "{\"x\":2}");

    const auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].head.substr(0, reqs[0].head.find("\r\n")), "POST /vtapi/v2/file/report HTTP/1.1");
    EXPECT_NE(reqs[0].head.find("Content-Type: multipart/form-data; boundary=c"), std::string::npos);
    EXPECT_EQ(reqs[0].body, body);
    EXPECT_EQ(reqs[2].head.substr(0, reqs[2].head.find("\r\n")), "POST /p?q=1 HTTP/1.1");
}

TEST(WinHttpVirusClient, ReadsLongAnswerWithoutLengthAndRefusesOversizedOne) {
    const std::string big(3u << 20, 'j');
    LoopbackServer server({"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big,
                           Reply("200 OK", std::string(virus::kMaxAnswerBytes + 1, 'k'))});
    TWinHttpVirusClient client(kTimeoutMs);
    EXPECT_EQ(client.Post(server.Base() + "/a", "text/plain", "x"), big);
    EXPECT_THROW(client.Post(server.Base() + "/b", "text/plain", "x"), virus::VirusServiceError);
}

TEST(WinHttpVirusClient, TransportFailuresRaise) {
    LoopbackServer server({""});  // accepts, reads the request, closes without a word
    TWinHttpVirusClient client(kTimeoutMs);
    EXPECT_THROW(client.Post(server.Base() + "/a", "text/plain", "x"), virus::VirusServiceError);

    // A port nobody listens on: take a free one and let it go again.
    int freePort = 0;
    {
        LoopbackServer probe({});
        freePort = probe.Port();
    }
    EXPECT_THROW(client.Post("http://127.0.0.1:" + std::to_string(freePort) + "/a", "text/plain", "x"),
                 virus::VirusServiceError);
}

TEST(WinHttpVirusClient, RefusedAddressesAreNeverContacted) {
    LoopbackServer server({Reply("200 OK", "{}")});
    TWinHttpVirusClient client(kTimeoutMs);
    const std::string port = std::to_string(server.Port());
    for (const std::string& url : {"http://localhost:" + port + "/a", "http://[::1]:" + port + "/a",
                                  "http://127.0.0.1@127.0.0.1:" + port + "/a"})
        EXPECT_THROW(client.Post(url, "text/plain", "secret"), virus::VirusServiceError) << url;
    EXPECT_EQ(server.Connections(), 0);
}

TEST(WinHttpVirusClient, ServiceClientUploadsFileEndToEnd) {
    const auto path = std::filesystem::temp_directory_path() / L"quillon_vt_ü.exe";
    { std::ofstream(path, std::ios::binary) << std::string("MZ\0\0upload", 10); }
    LoopbackServer server({Reply("200 OK", R"({"permalink":"https://vt/x","sha256":"5e","response_code":1})"),
                           Reply("200 OK", R"({"response_code":1,"total":3,"positives":0,"scans":{"A":{"detected":false}}})")});
    virus::TVirusTotalAPI api(std::string(64, 'c'), server.Base(), WinHttpVirusFactory(kTimeoutMs));
    const virus::TvtFileSend sent = api.ScanFile(ToUtf8(path.wstring()));
    const virus::TvtFileReport report = api.reportFile(sent.sha256);
    std::filesystem::remove(path);

    EXPECT_EQ(sent.sha256, "5e");
    EXPECT_EQ(report.total, 3);
    ASSERT_EQ(report.scans.size(), 1u);
    const auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].head.substr(0, reqs[0].head.find("\r\n")), "POST /vtapi/v2/file/scan HTTP/1.1");
    EXPECT_NE(reqs[0].body.find("filename=\"quillon_vt_\xC3\xBC.exe\""), std::string::npos);
    EXPECT_NE(reqs[0].body.find(std::string("MZ\0\0upload", 10)), std::string::npos);
    EXPECT_NE(reqs[1].body.find("name=\"resource\"\r\n\r\n5e\r\n"), std::string::npos);
}

TEST(RunOnThreadPool, RunsOnAnotherThread) {
    std::atomic<DWORD> ranOn{0};
    unique_handle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    RunOnThreadPool([&ranOn, event = done.get()] {
        ranOn = ::GetCurrentThreadId();
        ::SetEvent(event);
    });
    EXPECT_EQ(::WaitForSingleObject(done.get(), 10000), WAIT_OBJECT_0);
    EXPECT_NE(ranOn.load(), 0u);
    EXPECT_NE(ranOn.load(), ::GetCurrentThreadId());
}

}  // namespace
}  // namespace quillon::win32
