#pragma once
// The seam between the virus-scan client and an HTTP stack: one blocking POST whose body the
// transport pulls in pieces (so a file upload is sent from the file), returning the status and
// the whole answer. Every service call creates its own client and frees it afterwards, so an
// implementation keeps no state between calls.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "virus/RequestBody.h"

namespace quillon::virus {

// A service answer is a few kilobytes of JSON; anything larger is no answer of the service.
inline constexpr std::size_t kMaxAnswerBytes = 8u << 20;  // 8 MiB

struct TServiceAnswer {
    int Status = 0;    // HTTP status code
    std::string Body;  // the whole body, whatever the status
};

class IVirusHttpClient {
public:
    virtual ~IVirusHttpClient() = default;
    // POSTs `body` to `url` without following redirects. Throws VirusServiceError on a refused
    // address, connection, TLS or transport failure, on an answer larger than kMaxAnswerBytes,
    // and (kind Cancelled) once `*cancel` is set: the transport looks at it between the pieces
    // it sends and receives. `cancel` may be null. Blocking; any thread.
    virtual TServiceAnswer Post(const std::string& url, const std::string& contentType, IRequestBody& body,
                                const std::atomic<bool>* cancel) = 0;
};

using TVirusHttpFactory = std::function<std::unique_ptr<IVirusHttpClient>()>;

// Files and the API key leave the machine only encrypted: "https://" with a host, or plain
// "http://" to a test server on this machine's loopback address 127.0.0.1 (optionally with a
// port). No user-info part ("user@host"), no whitespace or control characters.
bool IsAllowedServiceUrl(std::string_view url);

}  // namespace quillon::virus
