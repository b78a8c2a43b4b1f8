#include "win32/virus/VirusHttp.h"

#include <winhttp.h>

#include <memory>
#include <string>
#include <thread>

#include "virus/VirusServiceError.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {
namespace {

struct HinternetTraits {
    static HINTERNET invalid() noexcept { return nullptr; }
    static void close(HINTERNET h) noexcept { ::WinHttpCloseHandle(h); }
};
using unique_hinternet = unique_any<HINTERNET, HinternetTraits>;

[[noreturn]] void Fail(const char* what) {
    const DWORD code = ::GetLastError();  // captured before anything else can change it
    throw virus::VirusServiceError(std::string("HTTP-Fehler bei ") + what + " (" + std::to_string(code) + ")");
}

}  // namespace

std::string TWinHttpVirusClient::Post(const std::string& url, const std::string& contentType, std::string_view body) {
    if (!virus::IsAllowedServiceUrl(url)) throw virus::VirusServiceError("Die Adresse ist nicht erlaubt: " + url);
    if (body.size() > MAXDWORD) throw virus::VirusServiceError("Die Anfrage ist zu groß");

    std::wstring wideUrl = ToWide(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(wideUrl.c_str(), 0, 0, &parts)) Fail("WinHttpCrackUrl");
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo) path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";

    unique_hinternet session(::WinHttpOpen(L"Quillon/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                           WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) Fail("WinHttpOpen");
    const int t = static_cast<int>(timeoutMs_);
    if (!::WinHttpSetTimeouts(session.get(), t, t, t, t)) Fail("WinHttpSetTimeouts");
    unique_hinternet connection(::WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) Fail("WinHttpConnect");
    unique_hinternet request(::WinHttpOpenRequest(connection.get(), L"POST", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                                  WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) Fail("WinHttpOpenRequest");
    DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    if (!::WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof(redirects)))
        Fail("WinHttpSetOption");

    const std::wstring headers = L"Content-Type: " + ToWide(contentType) + L"\r\n";
    // WinHTTP only reads the body: the const_cast does not let it change anything.
    void* data = body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data());
    const DWORD size = static_cast<DWORD>(body.size());
    if (!::WinHttpSendRequest(request.get(), headers.c_str(), static_cast<DWORD>(-1), data, size, size, 0))
        Fail("WinHttpSendRequest");
    if (!::WinHttpReceiveResponse(request.get(), nullptr)) Fail("WinHttpReceiveResponse");

    // The status code is not looked at: the service's answer is its body.
    std::string answer;
    for (;;) {
        DWORD available = 0;
        if (!::WinHttpQueryDataAvailable(request.get(), &available)) Fail("WinHttpQueryDataAvailable");
        if (available == 0) break;
        if (answer.size() + available > virus::kMaxAnswerBytes)
            throw virus::VirusServiceError("Die Antwort des Dienstes ist zu groß");
        const std::size_t at = answer.size();
        answer.resize(at + available);
        DWORD read = 0;
        if (!::WinHttpReadData(request.get(), answer.data() + at, available, &read)) Fail("WinHttpReadData");
        answer.resize(at + read);
        if (read == 0) break;
    }
    return answer;
}

virus::TVirusHttpFactory WinHttpVirusFactory(DWORD timeoutMs) {
    return [timeoutMs] { return std::make_unique<TWinHttpVirusClient>(timeoutMs); };
}

namespace {

void CALLBACK RunWork(PTP_CALLBACK_INSTANCE, void* context) noexcept {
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
    if (::TrySubmitThreadpoolCallback(&RunWork, owned.get(), nullptr)) {
        (void)owned.release();  // the callback owns it now
        return;
    }
    std::thread([w = std::move(*owned)] {
        try {
            w();
        } catch (...) {
        }
    }).detach();
}

}  // namespace quillon::win32
