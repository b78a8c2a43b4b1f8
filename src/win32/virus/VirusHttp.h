#pragma once
// The virus-scan client's HTTP transport over WinHTTP: one session, connection and request per
// POST, all closed when the call returns. Refuses any address IsAllowedServiceUrl refuses and
// follows no redirects (a redirect could carry the upload elsewhere). Blocking; any thread.

#include <windows.h>

#include "virus/VirusHttpClient.h"

namespace quillon::win32 {

class TWinHttpVirusClient final : public virus::IVirusHttpClient {
public:
    // Milliseconds for name resolution, connecting, sending and each wait for data.
    explicit TWinHttpVirusClient(DWORD timeoutMs = 120000) : timeoutMs_(timeoutMs) {}
    std::string Post(const std::string& url, const std::string& contentType, std::string_view body) override;

private:
    DWORD timeoutMs_;
};

virus::TVirusHttpFactory WinHttpVirusFactory(DWORD timeoutMs = 120000);

// Runs `work` on a thread of the process's default thread pool (a thread of its own when the
// pool refuses). The function object is owned by the callback until it has run.
void RunOnThreadPool(std::function<void()> work);

}  // namespace quillon::win32
