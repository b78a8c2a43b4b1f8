/*
 * Sends one upload and turns its outcome into either a status with a body or a VirusServiceError
 * carrying a failure kind. Post checks the address, fills the request, blocks in HttpSend and then
 * sorts the result, using FailureOf for transport codes. Separately, RunOnThreadPool hands a
 * heap-held function to RunWork, or to a detached thread if the pool does not take it.
 */
#include "win32/virus/VirusHttp.h"

#include <winhttp.h>

#include <memory>
#include <string>
#include <thread>

#include "virus/VirusServiceError.h"
#include "win32/platform/Win32Http.h"

namespace quillon::win32 {
namespace {

using virus::TVirusFailure;

// Socket errors some WinHTTPs pass through as they are (winsock2.h is not needed for them).
constexpr unsigned long kWsaNetUnreachable = 10051, kWsaConnReset = 10054, kWsaTimedOut = 10060,
                        kWsaConnRefused = 10061, kWsaHostUnreachable = 10065;

// What a failed request means for the user; the code is WinHTTP's, Win32's or a socket's.
TVirusFailure FailureOf(unsigned long code) {
    // Codes from different layers meet in one kind: 10060 and ERROR_WINHTTP_TIMEOUT both give
    // Timeout. An unlisted code becomes Other, and its number then survives only in the exception
    // text.
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
        case ERROR_TIMEOUT:
        case kWsaTimedOut:
            return TVirusFailure::Timeout;
        case kWsaNetUnreachable:
        case kWsaConnReset:
        case kWsaConnRefused:
        case kWsaHostUnreachable:
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        case ERROR_WINHTTP_CANNOT_CONNECT:
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            return TVirusFailure::NoConnection;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
            return TVirusFailure::SecureChannel;
        case ERROR_WINHTTP_OPERATION_CANCELLED:
            return TVirusFailure::Cancelled;
        default:
            return TVirusFailure::Other;
    }
}

}  // namespace

virus::TServiceAnswer TWinHttpVirusClient::Post(const std::string& url, const std::string& contentType,
                                               virus::IRequestBody& body, const std::atomic<bool>* cancel) {
    if (!virus::IsAllowedServiceUrl(url))
        throw virus::VirusServiceError("Die Adresse ist nicht erlaubt: " + url, TVirusFailure::AddressRefused);
    THttpRequest req;
    req.Method = "POST";
    req.Url = url;
    req.UserAgent = "Quillon/1.0";
    req.Headers = {{"Content-Type", contentType}};
    req.BodyLength = body.Size();
    // Captures the caller's body by reference, which holds because HttpSend blocks until the
    // request is over.
    req.ReadBody = [&body](char* buffer, std::size_t capacity) { return body.Read(buffer, capacity); };
    req.FollowRedirects = false;
    req.MaxResponseBytes = virus::kMaxAnswerBytes;
    req.ConnectTimeoutMs = timeouts_.connectMs;
    req.TimeoutMs = timeouts_.transferMs;
    // A null flag leaves StopRequested unset; a given one must outlive the call, since it is read
    // through the pointer.
    if (cancel) req.StopRequested = [cancel] { return cancel->load(); };

    THttpResponse res = HttpSend(req);
    // Cancelled and TooLarge are tested before Answered so that they keep their own failure kinds
    // instead of passing through FailureOf.
    if (res.Cancelled) throw virus::VirusServiceError("Abgebrochen", TVirusFailure::Cancelled);
    if (res.TooLarge) throw virus::VirusServiceError("Die Antwort des Dienstes ist zu groß", TVirusFailure::AnswerTooLarge);
    if (!res.Answered)
        throw virus::VirusServiceError("HTTP-Fehler (" + std::to_string(res.Error) + ")", FailureOf(res.Error));
    // The status goes to the caller: the service's answer is its body.
    return {static_cast<int>(res.Status), std::move(res.Body)};
}

virus::TVirusHttpFactory WinHttpVirusFactory(TVirusTimeouts timeouts) {
    return [timeouts] { return std::make_unique<TWinHttpVirusClient>(timeouts); };
}

namespace {

void CALLBACK RunWork(PTP_CALLBACK_INSTANCE, void* context) noexcept {
    // Takes ownership before running, so the function object is freed even when the work throws.
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(context));
    try {
        (*work)();
    } catch (...) {
        // Nothing may leave a thread-pool callback.
    }
}

}  // namespace

void RunOnThreadPool(std::function<void()> work) {
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    // On success the callback may already have run and deleted the object, so release() only drops
    // the pointer. On failure `owned` still holds the work for the thread below.
    if (::TrySubmitThreadpoolCallback(&RunWork, owned.get(), nullptr)) {
        (void)owned.release();  // the callback owns it now
        return;
    }
    // Nobody joins this thread, so the work must own whatever it uses or be sure it lives long
    // enough. An exception leaving it would end the process.
    std::thread([w = std::move(*owned)] {
        try {
            w();
        } catch (...) {
        }
    }).detach();
}

}  // namespace quillon::win32
