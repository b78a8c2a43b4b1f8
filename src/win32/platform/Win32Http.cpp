/*
 * Performs one HTTP exchange from start to end on the calling thread. HttpSend checks the request,
 * opens session, connection and request handles, sends headers and body, then reads the status and
 * the answer in 64 KB pieces. The result builds up in one THttpResponse that every exit returns,
 * so its flags show how far the call came. The handles are locals and close in reverse order on
 * each return, after the return value has been built, so closing cannot disturb the error code
 * stored there.
 */
#include "win32/platform/Win32Http.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <optional>

#include "util/HttpAddress.h"

#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

struct HinternetTraits {
    static HINTERNET invalid() noexcept { return nullptr; }
    static void close(HINTERNET h) noexcept { ::WinHttpCloseHandle(h); }
};
using unique_hinternet = unique_any<HINTERNET, HinternetTraits>;

// Has to be called right after the failing WinHTTP call, before anything else can change the
// thread's last error. A zero code is replaced, so a failure reported through here has a nonzero
// Error.
THttpResponse Failed(THttpResponse r) {
    r.Error = ::GetLastError();
    if (r.Error == 0) r.Error = ERROR_WINHTTP_INTERNAL_ERROR;
    return r;
}

}  // namespace

THttpResponse HttpSend(const THttpRequest& req) {
    THttpResponse res;
    // Cancelled is never reset, so once a stop has been seen each later check says stop too.
    auto stop = [&req, &res] {
        if (req.StopRequested && req.StopRequested()) res.Cancelled = true;
        return res.Cancelled;
    };
    // A ReadBody callback takes precedence: Body and its size are then ignored.
    const bool streamed = static_cast<bool>(req.ReadBody);
    const std::uint64_t bodyLength = streamed ? req.BodyLength : req.Body.size();
    // WinHttpSendRequest takes the total length as a DWORD, so a body over 4294967295 bytes is
    // refused before any connection is made.
    if (bodyLength > MAXDWORD) {
        res.Error = ERROR_INVALID_PARAMETER;
        return res;
    }
    // The address is taken apart by the same reader that the address checks use: the request
    // goes to exactly the host and port that were checked.
    const std::optional<THttpAddress> address = ParseHttpAddress(req.Url);
    if (!address) {
        res.Error = ERROR_WINHTTP_INVALID_URL;
        return res;
    }
    const std::wstring host = ToWide(address->Host);
    const std::wstring path = ToWide(address->PathAndQuery);

    const unique_hinternet session(::WinHttpOpen(ToWide(req.UserAgent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                                 WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return Failed(res);
    const int timeout = static_cast<int>(req.TimeoutMs);
    // With TimeoutMs 30000 and ConnectTimeoutMs 5000, resolve and connect get 5000 each, send and
    // receive 30000 each; with ConnectTimeoutMs 0 all four get 30000.
    const int connectTimeout = static_cast<int>(req.ConnectTimeoutMs ? req.ConnectTimeoutMs : req.TimeoutMs);
    ::WinHttpSetTimeouts(session.get(), connectTimeout, connectTimeout, timeout, timeout);
    const unique_hinternet connect(::WinHttpConnect(session.get(), host.c_str(), address->Port, 0));
    if (!connect) return Failed(res);
    const DWORD flags = address->Https ? WINHTTP_FLAG_SECURE : 0;
    const unique_hinternet request(::WinHttpOpenRequest(connect.get(), ToWide(req.Method).c_str(), path.c_str(), nullptr,
                                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!request) return Failed(res);
    ::WinHttpSetTimeouts(request.get(), connectTimeout, connectTimeout, timeout, timeout);
    // The wait for the answer's head has a timeout of its own, unbounded in some WinHTTPs.
    DWORD headTimeout = req.TimeoutMs;
    ::WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headTimeout, sizeof(headTimeout));
    // A failure here ends the call, because going on would let WinHTTP follow redirects the caller
    // ruled out.
    if (!req.FollowRedirects) {
        DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        if (!::WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof(never)))
            return Failed(res);
    }

    std::wstring headers;
    for (const auto& [name, value] : req.Headers) headers += ToWide(name) + L": " + ToWide(value) + L"\r\n";
    const DWORD total = static_cast<DWORD>(bodyLength);
    // WinHTTP's parameter is not const, hence the cast. An inline body is sent by
    // WinHttpSendRequest itself; a streamed one passes no data here but still announces its total
    // length. The header length of -1 tells WinHTTP to measure the terminated string.
    void* inline_ = streamed || req.Body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(req.Body.data());
    if (stop()) return res;
    if (!::WinHttpSendRequest(request.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                              headers.empty() ? 0 : static_cast<DWORD>(-1), inline_, streamed ? 0 : total, total, 0))
        return Failed(res);
    if (streamed) {
        // The body goes out in pieces straight from its source: one buffer, whatever its size.
        std::string piece(64 * 1024, '\0');
        // The last piece is cut to what remains: 150000 bytes are requested as 65536, 65536 and
        // 18928, if the source fills each request.
        for (std::uint64_t sent = 0; sent < bodyLength;) {
            if (stop()) return res;
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), bodyLength - sent));
            const std::size_t got = req.ReadBody(piece.data(), want);
            // Zero means the source ended before the announced length; more than want would exceed
            // what was asked for and reach past the valid data.
            if (got == 0 || got > want) {
                res.Error = ERROR_HANDLE_EOF;
                return res;
            }
            // WinHTTP may take less than offered, so the rest is offered again from where it
            // stopped. Zero bytes written counts as failure, which keeps the loop from spinning.
            for (std::size_t at = 0; at < got;) {
                DWORD written = 0;
                if (!::WinHttpWriteData(request.get(), piece.data() + at, static_cast<DWORD>(got - at), &written) ||
                    written == 0)
                    return Failed(res);
                at += written;
            }
            sent += got;
        }
    }
    if (stop()) return res;
    if (!::WinHttpReceiveResponse(request.get(), nullptr)) return Failed(res);

    DWORD status = 0, size = sizeof(status);
    if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return Failed(res);
    res.Answered = true;
    res.Status = status;
    // The announced length, when there is one: an answer that breaks off before it is no answer.
    DWORD announced = 0;
    // The query overwrites size with the bytes it stored, so it is set again. Without a
    // Content-Length header, as in a chunked answer, hasLength is false and the completeness check
    // is skipped.
    size = sizeof(announced);
    const bool hasLength = ::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                                                 WINHTTP_HEADER_NAME_BY_INDEX, &announced, &size, WINHTTP_NO_HEADER_INDEX);

    std::string buffer(64 * 1024, '\0');
    for (;;) {
        // Answered and Status stay set on this exit, so a caller has to look at Cancelled before
        // using the result.
        if (stop()) {
            res.Body.clear();
            return res;
        }
        DWORD read = 0;
        if (!::WinHttpReadData(request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read)) {
            res.Error = ::GetLastError();
            res.Answered = false;  // the answer broke off: treat as no answer
            res.Body.clear();
            return res;
        }
        if (read == 0) {
            // With 1000 bytes announced and 600 received, the end of data turns the result into a
            // connection error. Pieces already given to OnData cannot be taken back.
            if (hasLength && res.BodyBytes < announced && !res.Cancelled) {
                res.Answered = false;
                res.Error = ERROR_WINHTTP_CONNECTION_ERROR;
                res.Body.clear();
            }
            break;
        }
        res.BodyBytes += read;
        // Checked before the piece is delivered, so neither OnData nor Body gets the piece that
        // crosses the limit. A body of exactly MaxResponseBytes passes.
        if (res.BodyBytes > req.MaxResponseBytes) {
            res.TooLarge = true;
            res.Body.clear();
            return res;
        }
        const std::string_view piece(buffer.data(), read);
        if (req.OnData) {
            if (!req.OnData(piece)) {
                res.Cancelled = true;
                return res;
            }
        } else {
            res.Body.append(piece);
        }
    }
    return res;
}

}  // namespace quillon::win32
