#include "win32/update/Win32UpdateService.h"

#include <shellapi.h>
#include <wincrypt.h>
#include <softpub.h>
#include <wintrust.h>

#include <cstdio>
#include <thread>

#include "update/UpdateCheck.h"
#include "win32/platform/Win32Http.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

using namespace quillon::update;

std::wstring TempFolder(const std::string& configured) {
    if (!configured.empty()) {
        std::wstring dir = ToWide(configured);
        if (dir.back() != L'\\') dir += L'\\';
        return dir;
    }
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    return n == 0 || n > MAX_PATH ? std::wstring() : std::wstring(buffer, n);
}

class Sha256 {
public:
    Sha256() {
        if (::CryptAcquireContextW(&prov_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
            ::CryptCreateHash(prov_, CALG_SHA_256, 0, 0, &hash_);
    }
    ~Sha256() {
        if (hash_) ::CryptDestroyHash(hash_);
        if (prov_) ::CryptReleaseContext(prov_, 0);
    }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    bool Add(std::string_view data) {
        return hash_ && ::CryptHashData(hash_, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()), 0);
    }
    std::string Hex() {
        BYTE digest[32];
        DWORD len = sizeof(digest);
        if (!hash_ || !::CryptGetHashParam(hash_, HP_HASHVAL, digest, &len, 0) || len != 32) return {};
        static const char* kDigits = "0123456789abcdef";
        std::string out;
        for (const BYTE b : digest) {
            out += kDigits[b >> 4];
            out += kDigits[b & 15];
        }
        return out;
    }

private:
    HCRYPTPROV prov_ = 0;
    HCRYPTHASH hash_ = 0;
};

// A file name of our own for the installer: nothing of the address reaches the file system.
std::wstring InstallerFileName(const TVersion& v) { return L"QuillonUpdate-" + ToWide(VersionText(v)) + L".exe"; }

TDownloadResult DownloadAndVerify(const TUpdateInfo& info, const std::wstring& folder, unsigned timeoutMs) {
    TDownloadResult r;
    if (folder.empty() || !IsAllowedUpdateUrl(info.FileUrl)) {
        r.Detail = "no temporary folder or a refused address";
        return r;
    }
    const std::wstring path = folder + InstallerFileName(info.Version);
    ::DeleteFileW(path.c_str());
    unique_hfile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        r.Detail = "cannot create " + ToUtf8(path);
        return r;
    }
    Sha256 hash;
    bool writeFailed = false;
    THttpRequest req;
    req.Url = info.FileUrl;
    req.UserAgent = kUpdateAgent;
    req.TimeoutMs = timeoutMs;
    req.MaxResponseBytes = info.Size ? info.Size : kMaxInstallerBytes;
    req.OnData = [&](std::string_view piece) {
        DWORD written = 0;
        if (!::WriteFile(file.get(), piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr) ||
            written != piece.size() || !hash.Add(piece)) {
            writeFailed = true;
            return false;
        }
        return true;
    };
    const THttpResponse res = HttpSend(req);
    file.reset();
    auto fail = [&](std::string why) {
        ::DeleteFileW(path.c_str());
        r.Detail = std::move(why);
        return r;
    };
    if (!res.Answered) return fail("download failed, error " + std::to_string(res.Error));
    if (res.Status != 200) return fail("download: HTTP status " + std::to_string(res.Status));
    if (res.TooLarge) return fail("download larger than announced");
    if (writeFailed || res.Cancelled) return fail("cannot write the download");
    if (info.Size && res.BodyBytes != info.Size) return fail("download size differs from the control file");
    if (res.BodyBytes == 0) return fail("empty download");
    if (hash.Hex() != info.Sha256) return fail("SHA-256 of the download does not match");
    if (!HasTrustedSignature(path)) return fail("download carries no trusted signature");
    r.Ok = true;
    r.FilePath = ToUtf8(path);
    r.Detail = "downloaded and verified " + r.FilePath;
    return r;
}

}  // namespace

void Win32UpdateService::Shared::Post(std::function<void()> result) {
    std::lock_guard<std::mutex> guard(lock);
    if (closed) return;
    ready.push_back(std::move(result));
    ::PostMessageW(notify, message, 0, 0);
}

Win32UpdateService::Win32UpdateService(HWND notify, UINT message, std::string controlFileUrl, TVersion current,
                                       std::string tempDirectory)
    : shared_(std::make_shared<Shared>()),
      url_(std::move(controlFileUrl)),
      current_(current),
      tempDirectory_(std::move(tempDirectory)) {
    shared_->notify = notify;
    shared_->message = message;
}

Win32UpdateService::~Win32UpdateService() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->closed = true;
        dropped.swap(shared_->ready);
    }
}

bool Win32UpdateService::Connected() {
    // The internet library's own test, loaded only for this call.
    const unique_hmodule wininet(::LoadLibraryExW(L"wininet.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!wininet) return true;  // cannot tell: let the request find out
    using Fn = BOOL(WINAPI*)(LPDWORD, DWORD);
    const auto connected = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(::GetProcAddress(wininet.get(), "InternetGetConnectedState")));
    DWORD flags = 0;
    return !connected || connected(&flags, 0) != FALSE;
}

void Win32UpdateService::Check(std::function<void(const TUpdateCheckResult&)> done) {
    std::thread([shared = shared_, url = url_, current = current_, timeout = TimeoutMs, done = std::move(done)] {
        TUpdateCheckResult r;
        if (url.empty() || !IsAllowedUpdateUrl(url)) {
            r.Outcome = TUpdateOutcome::CannotConnect;
            r.Detail = url.empty() ? "no update address configured" : "refused update address";
        } else {
            THttpRequest req;
            req.Url = url;
            req.UserAgent = kUpdateAgent;
            req.TimeoutMs = timeout;
            req.MaxResponseBytes = kMaxControlFileBytes;
            const THttpResponse res = HttpSend(req);
            if (res.TooLarge) {
                r.Outcome = TUpdateOutcome::Broken;
                r.Detail = "control file too large";
            } else {
                r = EvaluateUpdateAnswer(res.Answered, res.Status, res.Body, current, kUpdateSignature);
                if (!res.Answered) r.Detail += ", error " + std::to_string(res.Error);
            }
        }
        shared->Post([done, r] { done(r); });
    }).detach();
}

void Win32UpdateService::Download(const TUpdateInfo& info, std::function<void(const TDownloadResult&)> done) {
    const std::wstring folder = TempFolder(tempDirectory_);
    // The posted result runs only inside DeliverResults, so `this` is alive when it runs.
    std::thread([this, shared = shared_, info, folder, timeout = TimeoutMs, done = std::move(done)] {
        TDownloadResult r = DownloadAndVerify(info, folder, timeout);
        shared->Post([this, done, r, sha = info.Sha256] {
            if (r.Ok) verified_[r.FilePath] = sha;
            done(r);
        });
    }).detach();
}

bool Win32UpdateService::RunInstaller(const std::string& path) {
    // Only a file this service verified, and only while it still is what was verified.
    const auto it = verified_.find(path);
    if (it == verified_.end()) return false;
    const std::wstring wide = ToWide(path);
    if (FileSha256(wide) != it->second || !HasTrustedSignature(wide)) return false;
    return reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

void Win32UpdateService::DeliverResults() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        ready.swap(shared_->ready);
    }
    for (auto& result : ready) result();
}

std::string FileSha256(const std::wstring& path) {
    const unique_hfile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    Sha256 hash;
    std::string buffer(64 * 1024, '\0');
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return {};
        if (read == 0) break;
        if (!hash.Add(std::string_view(buffer.data(), read))) return {};
    }
    return hash.Hex();
}

bool HasTrustedSignature(const std::wstring& path) {
    const unique_hmodule wintrust(::LoadLibraryExW(L"wintrust.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!wintrust) return false;
    using Fn = LONG(WINAPI*)(HWND, GUID*, LPVOID);
    const auto verify =
        reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(wintrust.get(), "WinVerifyTrust")));
    if (!verify) return false;
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return status == ERROR_SUCCESS;
}

std::string InstalledUpdateUrl() {
    std::wstring exe(MAX_PATH, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (n == 0 || n >= exe.size()) return {};
    exe.resize(n);
    const std::wstring ini = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"Quillon.install.ini";
    wchar_t value[2048] = {};
    ::GetPrivateProfileStringW(L"Update", L"ControlFileUrl", L"", value, 2048, ini.c_str());
    return ToUtf8(value);
}

void AppendUpdateLog(const std::string& logPath, const std::string& line) {
    if (logPath.empty()) return;
    const unique_hfile file(::CreateFileW(ToWide(logPath).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "%02u.%02u.%04u %02u:%02u:%02u  ", t.wDay, t.wMonth, t.wYear, t.wHour,
                  t.wMinute, t.wSecond);
    // One entry per line: control characters of the text (line breaks too) become blanks.
    std::string text = line;
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    text = stamp + text + "\r\n";
    DWORD written = 0;
    ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace quillon::win32
