#pragma once
// Client of the virus-scan service's public HTTP API, version 2. Every operation is one
// blocking POST with a multipart/form-data body to base address + path; the JSON answer becomes
// records (the HTTP status is not looked at: only the body counts). Holds nothing but the key,
// the base address and how to make an HTTP client; each call makes and frees its own client.
// One thread at a time.
//
//   ScanFile     /vtapi/v2/file/scan     file (file part), apikey
//   RescanFile   /vtapi/v2/file/rescan   resource (hashes joined by ", "), apikey
//   reportFile   /vtapi/v2/file/report   resource (hashes joined by ", "), apikey
//   scanURL      /vtapi/v2/url/scan      url (URLs joined by CR LF), apikey
//   reportURL    /vtapi/v2/url/report    resource (URLs joined by CR LF), [scan=1], apikey
//
// Errors (refused base address, transport, answers that are no JSON, unreadable files) are
// raised as VirusServiceError; an empty answer gives empty results, unless its status says the
// service refused the request (204 too many requests, 4xx, 5xx), which raises kind Rejected.

#include <atomic>
#include <string>
#include <vector>

#include "virus/VirusHttpClient.h"
#include "virus/VirusTotalRecords.h"

namespace quillon::virus {

inline constexpr const char* kDefaultVirusServiceUrl = "https://www.virustotal.com";

class TVirusTotalAPI {
public:
    // `baseUrl`: scheme and host (and port) of the service, without a trailing path.
    // `cancel` (may be null, else outlives the client): set from another thread, it breaks the
    // running call off with a VirusServiceError of kind Cancelled.
    TVirusTotalAPI(std::string apiKey, std::string baseUrl, TVirusHttpFactory httpFactory,
                   const std::atomic<bool>* cancel = nullptr);

    // The key is a secret: it goes into the "apikey" field of requests and nowhere else.
    const std::string& ApiKey() const { return FApiKey; }
    void SetApiKey(std::string key) { FApiKey = std::move(key); }

    TvtFileSend ScanFile(const std::string& fileName);
    TvtFileSend RescanFile(const std::string& hash);
    std::vector<TvtFileSend> RescanFile(const std::vector<std::string>& hashes);
    TvtFileReport reportFile(const std::string& hash);
    std::vector<TvtFileReport> reportFile(const std::vector<std::string>& hashes);
    TvtURLSend scanURL(const std::string& url);
    std::vector<TvtURLSend> scanURL(const std::vector<std::string>& urls);
    TvtURLReport reportURL(const std::string& url, bool scan);
    std::vector<TvtURLReport> reportURL(const std::vector<std::string>& urls, bool scan);

private:
    // POSTs the form (the "apikey" field is added last) and returns the body.
    std::string Post(const char* path, class TMultipartForm& form) const;
    std::string FApiKey;
    std::string baseUrl_;
    TVirusHttpFactory httpFactory_;
    const std::atomic<bool>* cancel_;
};

// Joins `values` with `separator`.
std::string JoinValues(const std::vector<std::string>& values, const char* separator);

}  // namespace quillon::virus
