#pragma once
// The seam between the virus-scan client and an HTTP stack: one blocking POST that returns the
// whole response body. Every service call creates its own client and frees it afterwards, so an
// implementation keeps no state between calls.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quillon::virus {

// A service answer is a few kilobytes of JSON; anything larger is no answer of the service.
inline constexpr std::size_t kMaxAnswerBytes = 8u << 20;  // 8 MiB

class IVirusHttpClient {
public:
    virtual ~IVirusHttpClient() = default;
    // POSTs `body` to `url` and returns the response body whatever the status code. Throws
    // VirusServiceError on a refused address, connection, TLS or transport failure and on an
    // answer larger than kMaxAnswerBytes. Blocking; any thread.
    virtual std::string Post(const std::string& url, const std::string& contentType, std::string_view body) = 0;
};

using TVirusHttpFactory = std::function<std::unique_ptr<IVirusHttpClient>()>;

// Files and the API key leave the machine only encrypted: "https://" with a host, or plain
// "http://" to a test server on this machine's loopback address 127.0.0.1 (optionally with a
// port). No user-info part ("user@host"), no whitespace or control characters.
bool IsAllowedServiceUrl(std::string_view url);

}  // namespace quillon::virus
