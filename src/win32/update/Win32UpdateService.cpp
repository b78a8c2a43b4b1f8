/*
 * Fetches the update control file and the update's files on detached threads and brings each
 * outcome back to the UI thread as a closure in a locked queue. A download thread passes each file
 * through DownloadOne, which writes it, reopens it as a HeldFile and checks it there; one failure
 * drops the whole set. The queue in Shared outlives the service, and a Job carries the cancel
 * flag. job_ and held_ belong to the UI thread, so Download, CancelDownload, RunInstaller and
 * DeliverResults must be called there. RunInstaller succeeds only after DeliverResults has run the
 * closure that stores a successful download.
 */
#include "win32/update/Win32UpdateService.h"

#include <shellapi.h>
#include <wincrypt.h>
#include <softpub.h>
#include <wintrust.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "update/UpdateCheck.h"
#include "win32/platform/Win32Http.h"
#include "win32/util/UniqueHandle.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

using namespace quillon::update;

// Returns the folder with a trailing backslash, so a file name can be appended directly, or an
// empty string when the system names none. GetTempPathW already ends its result with a backslash.
std::wstring TempFolder(const std::string& configured) {
    if (!configured.empty()) {
        std::wstring dir = ToWide(configured);
        if (dir.back() != L'\\') dir += L'\\';
        return dir;
    }
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    // On success n is the length without the terminator; a larger n is the space that would have
    // been needed, and the buffer is then unusable.
    return n == 0 || n > MAX_PATH ? std::wstring() : std::wstring(buffer, n);
}

// Incremental SHA-256 over CryptoAPI. A failed constructor leaves hash_ at 0 and raises nothing;
// the failure shows later as false from Add and an empty string from Hex.
class Sha256 {
public:
    Sha256() {
        // PROV_RSA_AES is the provider type that offers SHA-256; CRYPT_VERIFYCONTEXT avoids a
        // stored key container, which plain hashing does not need.
        if (::CryptAcquireContextW(&prov_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
            ::CryptCreateHash(prov_, CALG_SHA_256, 0, 0, &hash_);
    }
    ~Sha256() {
        // The hash belongs to the provider context, so it goes first.
        if (hash_) ::CryptDestroyHash(hash_);
        if (prov_) ::CryptReleaseContext(prov_, 0);
    }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    bool Add(std::string_view data) {
        return hash_ && ::CryptHashData(hash_, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()), 0);
    }
    // Reading the hash value finishes the hash: no Add works on this object afterwards.
    std::string Hex() {
        BYTE digest[32];
        DWORD len = sizeof(digest);
        if (!hash_ || !::CryptGetHashParam(hash_, HP_HASHVAL, digest, &len, 0) || len != 32) return {};
        static const char* kDigits = "0123456789abcdef";
        std::string out;
        for (const BYTE b : digest) {
            // High half first, so the byte 0x3A becomes "3a".
            out += kDigits[b >> 4];
            out += kDigits[b & 15];
        }
        return out;
    }

private:
    HCRYPTPROV prov_ = 0;
    HCRYPTHASH hash_ = 0;
};

// File names of our own: nothing of the address reaches the file system.
std::wstring DownloadFileName(const TUpdateFile& file, std::size_t index) {
    // The index keeps the data files of one download apart: the entry at index 1 becomes
    // QuillonUpdate-1.dat. The installer needs the .exe ending to be started.
    return file.Installer ? L"QuillonUpdate.exe" : L"QuillonUpdate-" + std::to_wstring(index) + L".dat";
}

// A null `held` means failure and `detail` says why; `notFound` is set only for HTTP 404.
struct FileOutcome {
    std::unique_ptr<Win32UpdateService::HeldFile> held;
    bool notFound = false;
    std::string detail;
};

}  // namespace

// Shared by the UI thread and one download thread. Its address also identifies the download:
// closures compare it with job_ to see whether they are still current.
struct Win32UpdateService::Job {
    std::atomic<bool> cancel{false};
};

namespace {

// Downloads one file, then holds it (read only, no write or delete sharing) and verifies what
// is held: size, SHA-256, for the installer the signature.
FileOutcome DownloadOne(const TUpdateFile& f, const std::wstring& path, unsigned timeoutMs, const std::atomic<bool>& cancel,
                        const std::function<void(std::uint64_t)>& received,
                        const std::function<bool(const std::wstring&, HANDLE)>& verifySignature) {
    FileOutcome out;
    // Checked before the disk or the network is touched.
    if (!IsAllowedUpdateUrl(f.Url)) {
        out.detail = "refused address " + f.Url;
        return out;
    }
    ::DeleteFileW(path.c_str());
    {
        // CREATE_NEW fails if an old file of that name could not be deleted, so the download never
        // writes into an existing file.
        unique_hfile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            out.detail = "cannot create " + ToUtf8(path);
            return out;
        }
        bool writeFailed = false;
        std::uint64_t bytes = 0;
        THttpRequest req;
        req.Url = f.Url;
        req.UserAgent = kUpdateAgent;
        req.TimeoutMs = timeoutMs;
        // With an announced size, that size is the limit; a size of 0 means none was announced,
        // and the general maximum applies.
        req.MaxResponseBytes = f.Size ? f.Size : kMaxInstallerBytes;
        req.StopRequested = [&cancel] { return cancel.load(); };
        req.OnData = [&](std::string_view piece) {
            if (cancel) return false;
            DWORD written = 0;
            // A short write counts as a failure too, for instance on a full disk.
            if (!::WriteFile(file.get(), piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr) ||
                written != piece.size()) {
                writeFailed = true;
                return false;
            }
            bytes += piece.size();
            received(bytes);
            return true;
        };
        const THttpResponse res = HttpSend(req);
        // The handle was opened without any sharing, so it must be closed before the file can be
        // deleted below or reopened for holding.
        file.reset();
        // Deletes the partial file and hands back `out`. The explicit move is needed because `out`
        // is captured by reference and its unique_ptr cannot be copied.
        auto fail = [&](std::string why) {
            ::DeleteFileW(path.c_str());
            out.detail = f.Name + ": " + std::move(why);
            return std::move(out);
        };
        // Cancel is tested first, so that a transfer stopped on request is not reported as a
        // network or write error.
        if (cancel) return fail("cancelled");
        if (!res.Answered) return fail("download failed, error " + std::to_string(res.Error));
        if (res.Status == 404) {
            out.notFound = true;
            return fail("not on the server (HTTP 404)");
        }
        if (res.Status != 200) return fail("download: HTTP status " + std::to_string(res.Status));
        if (res.TooLarge) return fail("download larger than announced");
        if (writeFailed || res.Cancelled) return fail("cannot write the download");
        if (f.Size && res.BodyBytes != f.Size) return fail("download size differs from the control file");
        // Catches an empty body when no size was announced, where the comparison above is skipped.
        if (res.BodyBytes == 0) return fail("empty download");
    }
    // From here on nobody can change, replace or delete the file; what is checked is what runs.
    auto held = std::make_unique<Win32UpdateService::HeldFile>();
    // Set before the open, so that the destructor deletes the file even if it cannot be opened.
    held->Path = path;
    held->File = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held->File == INVALID_HANDLE_VALUE) {
        out.detail = f.Name + ": cannot hold the download";
        return out;  // the HeldFile deletes it
    }
    // Measured again on the held handle, since the file was closed between writing and holding.
    // Without an announced size only the query itself has to succeed.
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(held->File, &size) || (f.Size && static_cast<std::uint64_t>(size.QuadPart) != f.Size)) {
        out.detail = f.Name + ": download size differs from the control file";
        return out;
    }
    // A plain string comparison: the control file's hash must arrive here in lower case, as
    // HandleSha256 writes it.
    if (HandleSha256(held->File) != f.Sha256) {
        out.detail = f.Name + ": SHA-256 of the download does not match";
        return out;
    }
    if (f.Installer && !(verifySignature ? verifySignature(path, held->File) : HasTrustedSignature(path, held->File))) {
        out.detail = f.Name + ": download carries no trusted signature";
        return out;
    }
    // Ownership passes on only after all checks; each earlier return destroys `held` and with it
    // the file on disk.
    out.held = std::move(held);
    return out;
}

}  // namespace

// Called from worker threads. Testing `closed`, queueing and posting happen under one lock, so
// once the destructor has set `closed`, nothing more is queued or sent to the window.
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

Win32UpdateService::HeldFile::~HeldFile() {
    // The handle shares no delete access, so DeleteFileW would fail while it is open.
    if (File != INVALID_HANDLE_VALUE) ::CloseHandle(File);
    if (!Keep && !Path.empty()) ::DeleteFileW(Path.c_str());
}

Win32UpdateService::~Win32UpdateService() {
    if (job_) job_->cancel = true;
    // Declared outside the locked block so that the closures die after the lock is released; they
    // may own held files, whose destructors delete from disk.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->closed = true;
        dropped.swap(shared_->ready);
    }
}

// Answers false only when the system function reports no connection; a missing library or function
// counts as connected.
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

TUpdateCheckResult CheckControlFile(const std::string& url, const TVersion& current, unsigned timeoutMs) {
    TUpdateCheckResult r;
    if (url.empty()) {
        r.Outcome = TUpdateOutcome::NotConfigured;
        r.Detail = "no update address configured";
        return r;
    }
    if (!IsAllowedUpdateUrl(url)) {
        r.Outcome = TUpdateOutcome::CannotConnect;
        r.Detail = "refused update address";
        return r;
    }
    THttpRequest req;
    req.Url = url;
    req.UserAgent = kUpdateAgent;
    req.TimeoutMs = timeoutMs;
    req.MaxResponseBytes = kMaxControlFileBytes;
    const THttpResponse res = HttpSend(req);
    // Tested before the evaluation, so that an answer over the limit is never parsed as a control
    // file.
    if (res.TooLarge) {
        r.Outcome = TUpdateOutcome::Broken;
        r.Detail = "control file too large";
        return r;
    }
    r = EvaluateUpdateAnswer(res.Answered, res.Status, res.Body, current, kUpdateSignature);
    // EvaluateUpdateAnswer is not given the transport error number, so it is added here.
    if (!res.Answered) r.Detail += ", error " + std::to_string(res.Error);
    return r;
}

// The thread captures copies and not `this`, so the service may be destroyed during a check; Post
// then drops the result. CancelDownload does not affect checks.
void Win32UpdateService::Check(std::function<void(const TUpdateCheckResult&)> done) {
    std::thread([shared = shared_, url = url_, current = current_, timeout = TimeoutMs, done = std::move(done)] {
        const TUpdateCheckResult r = CheckControlFile(url, current, timeout);
        shared->Post([done, r] { done(r); });
    }).detach();
}

void Win32UpdateService::Download(const std::vector<TUpdateFile>& files,
                                  std::function<void(const TDownloadProgress&)> progress,
                                  std::function<void(const TDownloadResult&)> done) {
    CancelDownload();  // one download at a time; the files of the last one go
    const std::wstring folder = TempFolder(tempDirectory_);
    auto job = std::make_shared<Job>();
    job_ = job;
    // The posted closures run only inside DeliverResults, so `this` is alive when they run.
    std::thread([this, shared = shared_, job, files, folder, timeout = TimeoutMs, interval = ProgressIntervalMs,
                 verify = VerifySignature, progress = std::move(progress), done = std::move(done)] {
        using Clock = std::chrono::steady_clock;
        // Shared because the final closure is stored in a std::function, which must be copyable,
        // while a vector of unique_ptr is not.
        auto held = std::make_shared<std::vector<std::unique_ptr<HeldFile>>>();
        TDownloadResult r;
        std::uint64_t doneBytes = 0;
        Clock::time_point last{};
        bool failed = false;
        for (std::size_t i = 0; i < files.size() && !failed; ++i) {
            const auto received = [&](std::uint64_t bytes) {
                const Clock::time_point now = Clock::now();
                // One throttle for all files of the download. With an interval of 100 ms and
                // pieces at 0, 40 and 110 ms after the first report, only those at 0 and 110 are
                // reported.
                if (now - last < std::chrono::milliseconds(interval)) return;
                last = now;
                // File index, bytes of this file, bytes of the files before it: 250 bytes into the
                // second file after a first one of 1000 gives {1, 250, 1000}.
                const TDownloadProgress p{i, bytes, doneBytes};
                shared->Post([this, job, progress, p] {
                    // Runs on the UI thread and skips progress that was queued before a cancel or
                    // before a newer download began.
                    if (job_ == job && !job->cancel && progress) progress(p);
                });
            };
            const std::wstring path = folder.empty() ? std::wstring() : folder + DownloadFileName(files[i], i);
            FileOutcome one;
            if (path.empty()) one.detail = "no temporary folder";
            else one = DownloadOne(files[i], path, timeout, job->cancel, received, verify);
            if (!one.held) {
                failed = true;
                r.NotFound = one.notFound;
                r.Detail = one.detail;
                break;
            }
            doneBytes += files[i].Size;
            r.FilePaths.push_back(ToUtf8(one.held->Path));
            if (files[i].Installer) r.FilePath = ToUtf8(one.held->Path);
            held->push_back(std::move(one.held));
        }
        // A cancel overrides whatever came before, success as well as a failure caused by the stop
        // itself.
        if (job->cancel) {
            failed = true;
            r.Cancelled = true;
            r.NotFound = false;
            r.Detail = "download cancelled";
        }
        if (failed) {
            held->clear();  // every file of this download is deleted
            r.FilePath.clear();
            r.FilePaths.clear();
        } else {
            r.Ok = true;
            r.Detail = "downloaded and verified " + std::to_string(files.size()) + " file(s)";
        }
        // RunInstaller later compares the installer with the hash taken here from the first entry,
        // so the list must begin with the installer.
        shared->Post([this, job, done, r, held, sha = files.empty() ? std::string() : files[0].Sha256] {
            // After a cancel or a new Download, job_ is already empty or belongs to another job
            // and must stay as it is.
            if (job_ == job) job_.reset();
            TDownloadResult result = r;
            if (result.Ok && job->cancel) {
                // Cancelled after the worker finished: the files go.
                held->clear();
                result = TDownloadResult{};
                result.Cancelled = true;
                result.Detail = "download cancelled";
            }
            if (result.Ok) {
                // The service takes over the open handles, which keeps the files locked until they
                // are run or discarded.
                held_ = std::move(*held);
                heldInstaller_ = result.FilePath;
                heldInstallerSha_ = sha;
            }
            // Called last, when the held files are in place, so the callback may call RunInstaller
            // at once.
            if (done) done(result);
        });
    }).detach();
}

// Also discards a finished download that was not run: clearing held_ closes and deletes its files,
// except those marked Keep.
void Win32UpdateService::CancelDownload() {
    if (job_) {
        job_->cancel = true;  // the worker stops at the next piece and deletes its files
        job_.reset();
    }
    held_.clear();
    heldInstaller_.clear();
    heldInstallerSha_.clear();
}

bool Win32UpdateService::RunInstaller(const std::string& path) {
    // Only the held installer of the last verified download, and only while it still is what
    // was verified.
    if (heldInstaller_.empty() || path != heldInstaller_) return false;
    HeldFile* installer = nullptr;
    for (const auto& h : held_)
        if (ToUtf8(h->Path) == path) installer = h.get();
    if (!installer || HandleSha256(installer->File) != heldInstallerSha_) return false;
    const std::wstring wide = ToWide(path);
    // ShellExecuteW reports success by a value above 32. On failure the files stay held, so the
    // call can be repeated.
    if (reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        return false;
    // The installer needs its files after the program closed.
    for (const auto& h : held_) h->Keep = true;
    return true;
}

void Win32UpdateService::DeliverResults() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        // Taken out under the lock but run without it, so a result may start another download, and
        // workers can post meanwhile. One call empties the queue; messages left over from the same
        // batch then find nothing to do.
        ready.swap(shared_->ready);
    }
    for (auto& result : ready) result();
}

std::string FileSha256(const std::wstring& path) {
    // Sharing only read access makes this fail, with an empty result, while another handle has the
    // file open for writing.
    const unique_hfile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    return HandleSha256(file.get());
}

std::string HandleSha256(HANDLE file) {
    LARGE_INTEGER start{};
    // Rewinding lets the same handle be hashed repeatedly, as for a held installer after download
    // and again before its start.
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return {};
    Sha256 hash;
    // Reads in 64 KB pieces, so memory use does not grow with the file.
    std::string buffer(64 * 1024, '\0');
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return {};
        // A successful read of 0 bytes is the end of the file. An empty file therefore yields the
        // hash of no data, not an empty string.
        if (read == 0) break;
        if (!hash.Add(std::string_view(buffer.data(), read))) return {};
    }
    return hash.Hex();
}

// Every failure to load or find the check counts as not trusted.
bool HasTrustedSignature(const std::wstring& path, HANDLE file) {
    const unique_hmodule wintrust(::LoadLibraryExW(L"wintrust.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!wintrust) return false;
    using Fn = LONG(WINAPI*)(HWND, GUID*, LPVOID);
    const auto verify =
        reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(wintrust.get(), "WinVerifyTrust")));
    if (!verify) return false;
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();
    fileInfo.hFile = file;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    // Revocation is checked for the whole certificate chain, which may need the network and take
    // time.
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // INVALID_HANDLE_VALUE as the window tells WinVerifyTrust that no user is present, in line
    // with WTD_UI_NONE.
    const LONG status = verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The verify call keeps state in `data`; a second call with the same structure releases it.
    // The verdict is already saved in `status`.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return status == ERROR_SUCCESS;
}

std::string InstalledUpdateUrl() {
    std::wstring exe(MAX_PATH, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    // A full buffer means the path was cut off, so it is not used.
    if (n == 0 || n >= exe.size()) return {};
    exe.resize(n);
    const std::wstring ini = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"Quillon.install.ini";
    wchar_t value[2048] = {};
    ::GetPrivateProfileStringW(L"Update", L"ControlFileUrl", L"", value, 2048, ini.c_str());
    return ToUtf8(value);
}

void AppendUpdateLog(const std::string& logPath, const std::string& line) {
    if (logPath.empty()) return;
    // FILE_APPEND_DATA puts each write at the end of the file. Others may read meanwhile, but a
    // second writer cannot open it, and its line is dropped.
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
    // The cast matters: with a signed char, UTF-8 bytes from 0x80 up would be negative and be
    // blanked as well.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    // The line end is added after the replacement, which would otherwise blank it.
    text = stamp + text + "\r\n";
    DWORD written = 0;
    ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace quillon::win32
