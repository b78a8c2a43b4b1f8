#pragma once
// A tiny HTTP server on 127.0.0.1 for the tests: one thread accepts connections one after the
// other, reads a request (head and Content-Length body) and answers with what `respond`
// returns for it. `respond` may return std::nullopt to keep the connection open without an
// answer until the server stops (a server that hangs). With PieceBytes set, answers go out in
// pieces of that size with PieceDelayMs between them (a slow server).

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillon::test {

class LoopbackServer {
public:
    using Responder = std::function<std::optional<std::string>(const std::string& request)>;

    explicit LoopbackServer(Responder respond) : respond_(std::move(respond)) {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        listen_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        int len = sizeof(addr);
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(listen_, 8);
        thread_ = std::thread([this] { Run(); });
    }
    ~LoopbackServer() {
        stopping_ = true;
        // A connection of our own wakes the accepting thread (closing the socket under it does
        // not everywhere).
        SOCKET wake = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port_);
        connect(wake, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        closesocket(wake);
        {
            std::lock_guard<std::mutex> g(lock_);
            for (SOCKET s : held_) closesocket(s);
        }
        thread_.join();
        closesocket(listen_);
        WSACleanup();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::atomic<std::size_t> PieceBytes{0};
    std::atomic<unsigned> PieceDelayMs{0};

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> g(lock_);
        return requests_;
    }

    static std::string Answer(int status, const std::string& body, const std::string& reason = "X") {
        return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void Run() {
        while (!stopping_) {
            SOCKET c = accept(listen_, nullptr, nullptr);
            if (c == INVALID_SOCKET) break;
            if (stopping_) {
                closesocket(c);
                break;
            }
            std::string request = ReadRequest(c);
            {
                std::lock_guard<std::mutex> g(lock_);
                requests_.push_back(request);
            }
            const std::optional<std::string> answer = respond_(request);
            if (!answer) {
                std::lock_guard<std::mutex> g(lock_);
                held_.push_back(c);  // closed when the server stops
                continue;
            }
            const std::size_t piece = PieceBytes ? PieceBytes.load() : answer->size();
            for (std::size_t sent = 0; sent < answer->size() && !stopping_;) {
                if (sent > 0 && PieceDelayMs) Sleep(PieceDelayMs);
                const int n = send(c, answer->data() + sent, static_cast<int>(std::min(piece, answer->size() - sent)), 0);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            shutdown(c, SD_SEND);
            closesocket(c);
        }
    }
    static std::string ReadRequest(SOCKET c) {
        std::string data;
        char buf[4096];
        std::size_t need = std::string::npos;
        while (need == std::string::npos || data.size() < need) {
            const int n = recv(c, buf, sizeof(buf), 0);
            if (n <= 0) break;
            data.append(buf, static_cast<std::size_t>(n));
            const std::size_t head = data.find("\r\n\r\n");
            if (need == std::string::npos && head != std::string::npos) {
                std::size_t length = 0;
                const std::size_t cl = data.find("Content-Length: ");
                if (cl != std::string::npos && cl < head) length = std::stoul(data.substr(cl + 16));
                need = head + 4 + length;
            }
        }
        return data;
    }

    Responder respond_;
    SOCKET listen_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::string> requests_;
    std::vector<SOCKET> held_;
};

}  // namespace quillon::test
