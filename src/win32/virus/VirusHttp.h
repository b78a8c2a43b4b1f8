#pragma once
// The virus-scan client's transport: one POST through the program's WinHTTP client (HttpSend)
// with the body streamed from its source, no redirects (a redirect could carry the upload and
// the key elsewhere) and the service's answer limit. Refuses any address IsAllowedServiceUrl
// refuses. Blocking; any thread.

#include <windows.h>

#include <functional>

#include "virus/VirusHttpClient.h"

namespace quillon::win32 {

// How long each step of a request may take, in milliseconds. Without network a request ends
// after at most about `connect` (name resolution and connection each), a stalled one after
// `transfer` without progress.
struct TVirusTimeouts {
    unsigned connectMs = 15000;
    unsigned transferMs = 60000;  // each piece sent, the wait for the answer, each piece received
};

class TWinHttpVirusClient final : public virus::IVirusHttpClient {
public:
    explicit TWinHttpVirusClient(TVirusTimeouts timeouts = {}) : timeouts_(timeouts) {}
    virus::TServiceAnswer Post(const std::string& url, const std::string& contentType, virus::IRequestBody& body,
                               const std::atomic<bool>* cancel) override;

private:
    TVirusTimeouts timeouts_;
};

virus::TVirusHttpFactory WinHttpVirusFactory(TVirusTimeouts timeouts = {});

// Runs `work` on a thread of the process's default thread pool (a thread of its own when the
// pool refuses). The function object is owned by the callback until it has run.
void RunOnThreadPool(std::function<void()> work);

}  // namespace quillon::win32
