#pragma once
// A small blocking HTTP client over WinHTTP: one request per call, its own session, no global
// state, callable from any thread (the caller picks a worker thread; never the UI thread).
//
//   THttpRequest req;
//   req.Url = "https://host/path"; req.UserAgent = "Quillon"; req.TimeoutMs = 15000;
//   THttpResponse res = HttpSend(req);
//   if (!res.Answered) ... res.Error (Win32 error code) ...    // no HTTP answer at all
//   else if (res.Status == 200) ... res.Body ...
//
// POST: set Method = "POST", Body and a "Content-Type" header; or stream the body from a source
// with BodyLength and ReadBody (sent in pieces with WinHttpWriteData, never held whole).
// Redirects are followed by WinHTTP except from https to http, or not at all with
// FollowRedirects = false (the 3xx answer is returned). A body larger than MaxResponseBytes ends
// the call with Answered = true and TooLarge = true (the part read is dropped). StopRequested is
// asked between the pieces sent and received; once it says true the call ends with Cancelled.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon::win32 {

struct THttpRequest {
    std::string Method = "GET";
    std::string Url;  // http:// or https://, UTF-8
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    std::string UserAgent;
    unsigned TimeoutMs = 30000;  // each of resolve, connect, send and receive (also the wait for
                                 // the answer's head)
    unsigned ConnectTimeoutMs = 0;  // resolve and connect when not 0
    std::uint64_t MaxResponseBytes = 8u << 20;
    bool FollowRedirects = true;
    // A streamed body instead of Body: BodyLength bytes pulled through ReadBody, which fills up
    // to `capacity` bytes and returns how many (0 before the end: the source failed, the call
    // ends with Error ERROR_HANDLE_EOF). Exceptions of ReadBody pass through HttpSend.
    std::uint64_t BodyLength = 0;
    std::function<std::size_t(char* buffer, std::size_t capacity)> ReadBody;
    // Any thread may make it return true; the call then ends at the next piece (Cancelled).
    std::function<bool()> StopRequested;
    // When set, the body is handed over in pieces instead of collected in Body; returning
    // false cancels the transfer (Answered stays true, Cancelled is set).
    std::function<bool(std::string_view piece)> OnData;
};

struct THttpResponse {
    bool Answered = false;   // a whole HTTP answer arrived (any status); false also when the
                             // body broke off before its announced Content-Length
    unsigned Status = 0;
    std::string Body;        // empty when OnData took the body
    std::uint64_t BodyBytes = 0;
    bool TooLarge = false;
    bool Cancelled = false;  // OnData or StopRequested ended the call
    unsigned long Error = 0;  // Win32/WinHTTP error code of the failing step, 0 when none
};

THttpResponse HttpSend(const THttpRequest& request);

}  // namespace quillon::win32
