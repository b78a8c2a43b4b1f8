// The WinHTTP transport of the virus-scan client against a small HTTP server the test runs
// itself on 127.0.0.1 (no network needed).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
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

// One request as the server saw it. For a body longer than the kept part, body shows its start and
// tail its end, so a test can check both without the server holding the middle.
struct ReceivedRequest {
    std::string head;  // request line and headers
    std::string body;  // the first kKeptBodyBytes of it
    std::size_t bodyBytes = 0;  // all of it
    // At most 256 bytes; for a shorter body it equals the whole body.
    std::string tail;  // its last bytes
};

constexpr std::size_t kKeptBodyBytes = 1u << 20;

// The reply that keeps the connection open without a word until the server stops.
const std::string kHang = "\x01hang";

// Accepts connections on 127.0.0.1 (a free port) on its own thread. Each connection gets the
// next scripted reply after the whole request has arrived; an empty reply closes the
// connection without answering. Bodies are counted, not kept beyond their first megabyte, so a
// big upload does not grow this process. `readPauseMs`: a pause after every 64 KiB read (a slow
// line).
class LoopbackServer {
public:
    explicit LoopbackServer(std::vector<std::string> replies, int readPauseMs = 0)
        : replies_(std::move(replies)), readPauseMs_(readPauseMs) {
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
        // The thread starts last because Serve uses the listener at once, and the port must
        // already be read back for Base() to be right when the constructor returns.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        // Set before the sockets are touched, so that Serve finds it true when a call it was
        // blocked in returns.
        stop_ = true;
        ::closesocket(listener_);  // ends a waiting accept
        {
            // A held connection is either in the list already, and the shutdown ends its recv, or
            // is added after this block, and then Serve sees stop_ before it waits. Either way the
            // join below returns.
            std::lock_guard lock(mutex_);
            for (SOCKET s : held_) ::shutdown(s, SD_BOTH);
        }
        // The thread uses the members and Winsock, so it must be finished before either goes away.
        thread_.join();
        if (started_) ::WSACleanup();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }
    // Returns a copy taken under the lock, as the server thread may still be adding requests.
    std::vector<ReceivedRequest> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int Connections() const { return connections_; }

private:
    void Serve() {
        // Connections are served one after another and i counts them, so reply i belongs to
        // connection i, not to a URL. A client that reused a connection for a second request would
        // get no reply to it.
        for (std::size_t i = 0; !stop_; ++i) {
            SOCKET s = ::accept(listener_, nullptr, nullptr);
            if (s == INVALID_SOCKET) return;
            // Counted on accept, before anything is read, so a client that connects and sends
            // nothing still shows up in Connections().
            ++connections_;
            ReceivedRequest req = ReadRequest(s, readPauseMs_);
            {
                // Recorded before the reply goes out: once a client has its answer, Requests() is
                // sure to contain the request.
                std::lock_guard lock(mutex_);
                requests_.push_back(req);
            }
            // A connection beyond the script gets an empty reply and is closed without an answer,
            // just like a scripted empty one.
            const std::string reply = i < replies_.size() ? replies_[i] : std::string();
            if (reply == kHang) {
                {
                    std::lock_guard lock(mutex_);
                    held_.push_back(s);
                }
                char c;
                // Bytes that still arrive are thrown away. The loop ends when the client closes
                // the connection or the destructor shuts it down.
                while (!stop_ && ::recv(s, &c, 1, 0) > 0) {
                }
                ::closesocket(s);
                continue;
            }
            // send may take fewer bytes than offered, so the loop goes on from what was accepted.
            // An empty reply skips it and goes straight to the close.
            for (std::size_t sent = 0; sent < reply.size();) {
                const int n = ::send(s, reply.data() + sent, static_cast<int>(std::min<std::size_t>(reply.size() - sent, 65536)), 0);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(s, SD_BOTH);
            ::closesocket(s);
        }
    }
    static ReceivedRequest ReadRequest(SOCKET s, int pauseMs) {
        ReceivedRequest req;
        std::string data;  // the head, then the kept part of the body
        std::vector<char> buf(65536);
        std::size_t headEnd = std::string::npos, need = 0;
        for (;;) {
            // Checked before each recv: once the announced length is in, another recv would wait
            // for bytes the client does not send, while the client waits for its answer.
            if (headEnd != std::string::npos && req.bodyBytes >= need) break;
            const int n = ::recv(s, buf.data(), static_cast<int>(buf.size()), 0);
            if (n <= 0) break;
            // While the server sleeps the socket buffers fill up, which holds back a client that
            // is sending a large body.
            if (pauseMs > 0) ::Sleep(static_cast<DWORD>(pauseMs));
            std::string_view piece(buf.data(), static_cast<std::size_t>(n));
            if (headEnd == std::string::npos) {
                data.append(piece);
                // The blank line may be split across two reads, so the search runs over everything
                // gathered so far, not just the new piece.
                if ((headEnd = data.find("\r\n\r\n")) == std::string::npos) continue;
                req.head = data.substr(0, headEnd);
                const auto cl = req.head.find("Content-Length: ");
                // 16 is the length of "Content-Length: ", and stoul stops at the line end. Without
                // the header need stays 0 and the request ends with its head.
                if (cl != std::string::npos) need = std::stoul(req.head.substr(cl + 16));
                // The read that completes the head often brings the start of the body too. That
                // rest is copied into data before piece is pointed at it again, because assigning
                // data invalidates the old view.
                piece = std::string_view(data).substr(headEnd + 4);
                data = std::string(piece);
                piece = data;
                req.body.clear();
            }
            req.bodyBytes += piece.size();
            if (req.body.size() < kKeptBodyBytes) req.body.append(piece.substr(0, kKeptBodyBytes - req.body.size()));
            // Keeps the last 256 bytes across reads. With 256 kept and 1000 new, the joined 1256
            // are cut from offset 1000; with 100 in total, max gives 256, the offset is 0 and all
            // stay.
            req.tail = (req.tail + std::string(piece)).substr(std::max<std::size_t>(req.tail.size() + piece.size(), 256) - 256);
        }
        // The connection ended before the blank line, so whatever arrived is reported as the head.
        if (headEnd == std::string::npos) req.head = data;
        return req;
    }

    bool started_ = false;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::vector<std::string> replies_;
    int readPauseMs_ = 0;
    std::vector<SOCKET> held_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
};

// The length is taken from the body, so an empty one announces 0. "Connection: close" makes the
// client open a new connection for its next request, which is what moves the server on to its next
// reply.
std::string Reply(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

constexpr TVirusTimeouts kTimeouts{10000, 10000};

// A body of text for the transport.
struct TextBody final : virus::IRequestBody {
    explicit TextBody(std::string t) : text(std::move(t)) {}
    std::uint64_t Size() const override { return text.size(); }
    // Hands out the next piece and returns 0 once the text is used up. There is no way back to the
    // start, so an object serves one upload; PostText builds a new one per call.
    std::size_t Read(char* buffer, std::size_t capacity) override {
        const std::size_t n = std::min(capacity, text.size() - at);
        std::memcpy(buffer, text.data() + at, n);
        at += n;
        return n;
    }
    std::string text;
    std::size_t at = 0;
};

virus::TServiceAnswer PostText(TWinHttpVirusClient& client, const std::string& url, const std::string& type,
                               const std::string& text, const std::atomic<bool>* cancel = nullptr) {
    TextBody body(text);
    return client.Post(url, type, body, cancel);
}

// The kind of the error `f` raises; Other with a failure when it raises none.
template <typename F>
virus::TVirusFailure FailureOf(F f) {
    try {
        f();
    } catch (const virus::VirusServiceError& e) {
        // A test that expected Other would fail here as well: the helper is meant for errors with
        // a specific kind.
        if (e.Kind() == virus::TVirusFailure::Other) ADD_FAILURE() << "unclassified: " << e.what();
        return e.Kind();
    }
    ADD_FAILURE() << "no error";
    return virus::TVirusFailure::Other;
}

TEST(WinHttpVirusClient, PostsBodyAndReturnsStatusAndAnswer) {
    LoopbackServer server({Reply("200 OK", R"({"response_code":1})"), Reply("403 Forbidden", ""),
                           Reply("500 Internal Server Error", "{\"x\":2}")});
    TWinHttpVirusClient client(kTimeouts);
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // It also holds a line break and dashes, so a transport that treated the body as text would
    // alter it.
    const std::string body("a\0b\r\n--c", 8);
    const virus::TServiceAnswer a =
        PostText(client, server.Base() + "/vtapi/v2/file/report", "multipart/form-data; boundary=c", body);
    EXPECT_EQ(a.Status, 200);
    EXPECT_EQ(a.Body, R"({"response_code":1})");
    // An HTTP error status is an ordinary answer for the transport: it is returned with its body,
    // not raised.
    EXPECT_EQ(PostText(client, server.Base() + "/vtapi/v2/file/report", "text/plain", "x").Status, 403);
    EXPECT_EQ(PostText(client, server.Base() + "/p?q=1", "text/plain", "y").Body, "{\"x\":2}");

    const auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].head.substr(0, reqs[0].head.find("\r\n")), "POST /vtapi/v2/file/report HTTP/1.1");
    EXPECT_NE(reqs[0].head.find("Content-Type: multipart/form-data; boundary=c"), std::string::npos);
    EXPECT_NE(reqs[0].head.find("Content-Length: 8"), std::string::npos);
    EXPECT_EQ(reqs[0].body, body);
    EXPECT_EQ(reqs[2].head.substr(0, reqs[2].head.find("\r\n")), "POST /p?q=1 HTTP/1.1");
}

TEST(WinHttpVirusClient, FollowsNoRedirect) {
    // A redirect could carry the upload and the key to another address.
    LoopbackServer target({Reply("200 OK", "{\"moved\":1}")});
    // The target is a live server with a 200 ready, so a followed redirect would show up both in
    // the status and in the connection count.
    LoopbackServer server({"HTTP/1.1 307 Temporary Redirect\r\nLocation: " + target.Base() +
                           "/x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"});
    TWinHttpVirusClient client(kTimeouts);
    const virus::TServiceAnswer a = PostText(client, server.Base() + "/vtapi/v2/file/scan", "text/plain", "secret");
    EXPECT_EQ(a.Status, 307);
    EXPECT_EQ(a.Body, "");
    EXPECT_EQ(target.Connections(), 0);
}

TEST(WinHttpVirusClient, ReadsLongAnswerWithoutLengthAndRefusesOversizedOne) {
    // Without a Content-Length the answer ends where the connection closes, so the client must
    // read on to the end. The 3 MiB must stay within kMaxAnswerBytes; the second reply is one byte
    // over it.
    const std::string big(3u << 20, 'j');
    LoopbackServer server({"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big,
                           Reply("200 OK", std::string(virus::kMaxAnswerBytes + 1, 'k'))});
    TWinHttpVirusClient client(kTimeouts);
    EXPECT_EQ(PostText(client, server.Base() + "/a", "text/plain", "x").Body, big);
    EXPECT_EQ(FailureOf([&] { PostText(client, server.Base() + "/b", "text/plain", "x"); }),
              virus::TVirusFailure::AnswerTooLarge);
}

TEST(WinHttpVirusClient, TransportFailuresRaiseWithTheirKind) {
    LoopbackServer server({""});  // accepts, reads the request, closes without a word
    TWinHttpVirusClient client(kTimeouts);
    EXPECT_EQ(FailureOf([&] { PostText(client, server.Base() + "/a", "text/plain", "x"); }),
              virus::TVirusFailure::NoConnection);

    // A port nobody listens on: take a free one and let it go again.
    int freePort = 0;
    {
        // Leaving the block closes the listener, so the port number stays known while nothing
        // accepts on it.
        LoopbackServer probe({});
        freePort = probe.Port();
    }
    EXPECT_EQ(FailureOf([&] { PostText(client, "http://127.0.0.1:" + std::to_string(freePort) + "/a", "text/plain", "x"); }),
              virus::TVirusFailure::NoConnection);
}

TEST(WinHttpVirusClient, ServiceThatNeverAnswersEndsWithATimeout) {
    LoopbackServer server({kHang});
    TWinHttpVirusClient client(TVirusTimeouts{2000, 2000});
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(FailureOf([&] { PostText(client, server.Base() + "/a", "text/plain", "x"); }),
              virus::TVirusFailure::Timeout);
    // Far above the 2000 passed to the client, so a slow machine passes while an endless wait does
    // not.
    EXPECT_LT(::GetTickCount64() - start, 15000u);
}

TEST(WinHttpVirusClient, RefusedAddressesAreNeverContacted) {
    LoopbackServer server({Reply("200 OK", "{}")});
    TWinHttpVirusClient client(kTimeouts);
    const std::string port = std::to_string(server.Port());
    // A host name, an IPv6 literal and a user part before the host. The server listens on IPv4
    // only, so for the second form the error kind is what proves the refusal.
    for (const std::string& url : {"http://localhost:" + port + "/a", "http://[::1]:" + port + "/a",
                                  "http://127.0.0.1@127.0.0.1:" + port + "/a"})
        EXPECT_EQ(FailureOf([&] { PostText(client, url, "text/plain", "secret"); }), virus::TVirusFailure::AddressRefused)
            << url;
    EXPECT_EQ(server.Connections(), 0);
}

TEST(WinHttpVirusClient, ServiceClientUploadsFileEndToEnd) {
    // The name has a non-ASCII letter to follow it from the wide path through UTF-8 into the form
    // data, where ü must appear as the bytes C3 BC.
    const auto path = std::filesystem::temp_directory_path() / L"quillon_vt_ü.exe";
    { std::ofstream(path, std::ios::binary) << std::string("MZ\0\0upload", 10); }
    LoopbackServer server({Reply("200 OK", R"({"permalink":"https://vt/x","sha256":"5e","response_code":1})"),
                           Reply("200 OK", R"({"response_code":1,"total":3,"positives":0,"scans":{"A":{"detected":false}}})")});
    virus::TVirusTotalAPI api(std::string(64, 'c'), server.Base(), WinHttpVirusFactory(kTimeouts));
    const virus::TvtFileSend sent = api.ScanFile(ToUtf8(path.wstring()));
    // Asks with the hash from the first answer, so "5e" must come back in the resource field of
    // the second request.
    const virus::TvtFileReport report = api.reportFile(sent.sha256);
    // Removed before the checks, since a failing ASSERT leaves the test at once.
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

// The peak never falls during the life of the process, so the difference of two readings also
// catches memory that was freed in between, and it cannot go below zero.
std::uint64_t PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof(pmc);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof(pmc));
    return pmc.PeakWorkingSetSize;
}

// A big file goes out in pieces read from the file: the process does not grow by its size (a
// body built in memory first would hold it twice).
class BigUploadTest : public ::testing::Test {
protected:
    static constexpr std::size_t kFileBytes = 24u << 20;
    void SetUp() override {
        path = std::filesystem::temp_directory_path() / L"quillon_vt_big.bin";
        std::ofstream out(path, std::ios::binary);
        std::string block(1u << 20, '\0');
        for (std::size_t mb = 0; mb < kFileBytes >> 20; ++mb) {
            // Each block starts one letter later than the one before, "abc" then "bcd", so
            // neighbouring blocks differ. The file begins with "abcdefghij", which the streaming
            // test looks for.
            for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + (mb + i) % 26);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    void TearDown() override { std::filesystem::remove(path); }
    std::filesystem::path path;
};

TEST_F(BigUploadTest, FileIsStreamedNotHeldInMemory) {
    LoopbackServer server({Reply("200 OK", R"({"sha256":"ab"})")});
    virus::TVirusTotalAPI api(std::string(64, 'c'), server.Base(), WinHttpVirusFactory(kTimeouts));
    // Read after the server and client are set up, so that only the upload is measured.
    const std::uint64_t before = PeakWorkingSet();
    EXPECT_EQ(api.ScanFile(ToUtf8(path.wstring())).sha256, "ab");
    const std::uint64_t grown = PeakWorkingSet() - before;
    // The server runs in this process and its kept megabyte, held twice for a moment, counts too.
    // The limit leaves room for that but stays well below the 24 MiB of the file.
    EXPECT_LT(grown, 8u << 20) << "peak working set grew by " << (grown >> 20) << " MiB for a "
                               << (kFileBytes >> 20) << " MiB upload";
    const auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    // The form fields around the file make the body slightly larger than the file; 1000 bytes is
    // the room allowed for them.
    EXPECT_GT(reqs[0].bodyBytes, kFileBytes);
    EXPECT_LT(reqs[0].bodyBytes, kFileBytes + 1000);
    EXPECT_NE(reqs[0].head.find("Content-Length: " + std::to_string(reqs[0].bodyBytes)), std::string::npos);
    EXPECT_NE(reqs[0].body.find("\r\n\r\nabcdefghij"), std::string::npos);  // the file's first bytes
    EXPECT_NE(reqs[0].tail.find(std::string(64, 'c') + "\r\n--"), std::string::npos);  // the key part last
}

TEST_F(BigUploadTest, CancelDuringTheUploadEndsItBetweenTwoPieces) {
    // 24 MiB in reads of at most 64 KiB is at least 384 reads, and 384 times 20 ms is about 7.7 s.
    LoopbackServer server({Reply("200 OK", "{}")}, 20);  // takes 64 KiB every 20 ms: about 8 s in all
    std::atomic<bool> cancel{false};
    virus::TVirusTotalAPI api(std::string(64, 'c'), server.Base(), WinHttpVirusFactory(kTimeouts), &cancel);
    std::thread canceller([&cancel] {
        ::Sleep(700);
        cancel = true;
    });
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(FailureOf([&] { (void)api.ScanFile(ToUtf8(path.wstring())); }), virus::TVirusFailure::Cancelled);
    // Taken before the join, so the time of the other thread does not count.
    const ULONGLONG took = ::GetTickCount64() - start;
    canceller.join();
    // About half of what the full upload needs: a client that noticed the cancel only after
    // sending everything would miss it.
    EXPECT_LT(took, 4000u);
}

TEST(RunOnThreadPool, RunsOnAnotherThread) {
    std::atomic<DWORD> ranOn{0};
    unique_handle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    RunOnThreadPool([&ranOn, event = done.get()] {
        // Stored before the event is set, so the value is there when the wait returns. A value
        // still 0 means the task did not run.
        ranOn = ::GetCurrentThreadId();
        ::SetEvent(event);
    });
    EXPECT_EQ(::WaitForSingleObject(done.get(), 10000), WAIT_OBJECT_0);
    EXPECT_NE(ranOn.load(), 0u);
    EXPECT_NE(ranOn.load(), ::GetCurrentThreadId());
}

}  // namespace
}  // namespace quillon::win32
