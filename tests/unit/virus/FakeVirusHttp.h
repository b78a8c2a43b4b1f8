#pragma once
// A scripted HTTP client for the virus-scan client: records every POST and answers from a list
// (or raises a transport error), plus a reader of multipart bodies for the assertions.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "virus/VirusHttpClient.h"
#include "virus/VirusServiceError.h"

namespace quillon::virus::testing {

struct RecordedPost {
    std::string url, contentType, body;
    std::uint64_t announcedSize = 0;  // what the body said its size was before it was read
};

struct FormPart {
    std::string name, fileName, value;
    bool isFile = false;
};

// Splits a multipart body by the boundary of `contentType`; an empty list when it is malformed.
inline std::vector<FormPart> ParseForm(const std::string& contentType, const std::string& body) {
    const std::string key = "boundary=";
    const auto at = contentType.find(key);
    if (at == std::string::npos) return {};
    const std::string delim = "--" + contentType.substr(at + key.size());
    std::vector<FormPart> parts;
    std::size_t pos = 0;
    if (body.compare(0, delim.size(), delim) != 0) return {};
    pos = delim.size();
    while (body.compare(pos, 2, "--") != 0) {
        if (body.compare(pos, 2, "\r\n") != 0) return {};
        pos += 2;
        const auto headerEnd = body.find("\r\n\r\n", pos);
        const auto next = body.find("\r\n" + delim, pos);
        if (headerEnd == std::string::npos || next == std::string::npos || headerEnd > next) return {};
        const std::string headers = body.substr(pos, headerEnd - pos);
        FormPart part;
        auto quoted = [&headers](const std::string& param, std::string& out) {
            const auto p = headers.find("; " + param + "=\"");
            if (p == std::string::npos) return false;
            const auto start = p + param.size() + 4;
            out = headers.substr(start, headers.find('"', start) - start);
            return true;
        };
        quoted("name", part.name);
        part.isFile = quoted("filename", part.fileName);
        part.value = body.substr(headerEnd + 4, next - headerEnd - 4);
        parts.push_back(part);
        pos = next + 2 + delim.size();
    }
    if (body.substr(pos) != "--\r\n") return {};
    return parts;
}

// Shared script of answers; each client made by Factory() takes the next answer.
class FakeVirusService {
public:
    struct Answer {
        std::string body;
        bool fail = false;  // a transport error instead of a body
        int status = 200;
        TVirusFailure failure = TVirusFailure::NoConnection;
    };
    void Push(std::string body, int status = 200) { answers_.push_back({std::move(body), false, status}); }
    void PushFailure(TVirusFailure kind = TVirusFailure::NoConnection) {
        answers_.push_back({{}, true, 0, kind});
    }

    TVirusHttpFactory Factory() {
        return [this] { return std::make_unique<Client>(*this); };
    }
    std::vector<RecordedPost> posts;
    int clientsAlive = 0;

private:
    class Client final : public IVirusHttpClient {
    public:
        explicit Client(FakeVirusService& s) : s_(s) { ++s_.clientsAlive; }
        ~Client() override { --s_.clientsAlive; }
        TServiceAnswer Post(const std::string& url, const std::string& contentType, IRequestBody& body,
                            const std::atomic<bool>*) override {
            std::lock_guard lock(s_.mutex_);
            const std::uint64_t size = body.Size();
            s_.posts.push_back({url, contentType, ReadAll(body), size});
            if (s_.answers_.empty()) return {200, {}};
            Answer a = s_.answers_.front();
            s_.answers_.pop_front();
            if (a.fail) throw VirusServiceError("Verbindung fehlgeschlagen", a.failure);
            return {a.status, a.body};
        }

    private:
        FakeVirusService& s_;
    };
    std::mutex mutex_;
    std::deque<Answer> answers_;
};

}  // namespace quillon::virus::testing
