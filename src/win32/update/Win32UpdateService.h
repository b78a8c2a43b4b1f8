#pragma once
// The update service over WinHTTP: reads the update control file and downloads the update's
// files on short-lived worker threads and hands the results to the UI thread through a window
// message. Every file is checked for its size and its SHA-256 (named by the control file, which
// comes over https), the installer also for its Authenticode signature. A verified file stays
// open without write or delete sharing from its verification until it runs or is discarded, so
// nothing can replace it in between; RunInstaller starts exactly that file.
//
// Delivery: a worker queues its result and posts `message` to `notify`; the window procedure
// calls DeliverResults() on the UI thread. Results still queued when this object goes are
// dropped; a worker that is still running finishes on its own and drops its result.

#include <windows.h>

#include <deque>
#include <functional>
#include <vector>
#include <memory>
#include <mutex>
#include <string>

#include "update/UpdateService.h"

namespace quillon::win32 {

class Win32UpdateService final : public update::IUpdateService {
public:
    // `controlFileUrl`: the update control file's address (empty: no update server configured,
    // every check reports NotConfigured without a request). `tempDirectory`: where installers are downloaded;
    // empty: the user's temporary folder.
    Win32UpdateService(HWND notify, UINT message, std::string controlFileUrl, update::TVersion current,
                       std::string tempDirectory = {});
    ~Win32UpdateService() override;
    Win32UpdateService(const Win32UpdateService&) = delete;
    Win32UpdateService& operator=(const Win32UpdateService&) = delete;

    bool Connected() override;
    void Check(std::function<void(const update::TUpdateCheckResult&)> done) override;
    void Download(const std::vector<update::TUpdateFile>& files,
                  std::function<void(const update::TDownloadProgress&)> progress,
                  std::function<void(const update::TDownloadResult&)> done) override;
    void CancelDownload() override;
    bool RunInstaller(const std::string& path) override;

    // UI thread: runs the results that arrived.
    void DeliverResults();

    unsigned TimeoutMs = 15000;
    // The installer's signature check of the held file (`file`: its open handle); empty: the
    // system's Authenticode check (HasTrustedSignature). Tests put in their own for unsigned
    // test files.
    std::function<bool(const std::wstring& path, HANDLE file)> VerifySignature;
    unsigned ProgressIntervalMs = 100;  // progress reaches the UI thread at most this often

    // A verified file of a download, open for reading without write or delete sharing; the
    // file is deleted when it is let go, unless Keep was set (the installer runs).
    struct HeldFile {
        std::wstring Path;
        HANDLE File = INVALID_HANDLE_VALUE;
        bool Keep = false;
        HeldFile() = default;
        HeldFile(const HeldFile&) = delete;
        HeldFile& operator=(const HeldFile&) = delete;
        ~HeldFile();
    };
    struct Job;

private:
    struct Shared {
        std::mutex lock;
        std::deque<std::function<void()>> ready;
        bool closed = false;
        HWND notify = nullptr;
        UINT message = 0;
        void Post(std::function<void()> result);
    };
    std::shared_ptr<Shared> shared_;
    std::string url_;
    update::TVersion current_;
    std::string tempDirectory_;
    std::shared_ptr<Job> job_;                        // the running download (UI thread)
    std::vector<std::unique_ptr<HeldFile>> held_;     // files of the last verified download
    std::string heldInstaller_;                       // its installer (UI thread)
    std::string heldInstallerSha_;
};

// Reads the control file at `url` and evaluates it for `current`, blocking (worker threads and
// quillon-diag): empty address NotConfigured, a refused one CannotConnect without a request.
update::TUpdateCheckResult CheckControlFile(const std::string& url, const update::TVersion& current, unsigned timeoutMs);
// Lower-case hex SHA-256 of a file; empty when it cannot be read.
std::string FileSha256(const std::wstring& path);
// True when the file carries a valid Authenticode signature that the system trusts. `file`: an
// open handle of it to check instead of opening the path again.
bool HasTrustedSignature(const std::wstring& path, HANDLE file = nullptr);
// Lower-case hex SHA-256 of an open file from its start; empty when it cannot be read.
std::string HandleSha256(HANDLE file);
// The update control file's address from "Quillon.install.ini" beside the program
// ([Update] ControlFileUrl); empty when not given.
std::string InstalledUpdateUrl();
// Appends "dd.mm.yyyy hh:nn:ss  line" to the update log; silent on failure.
void AppendUpdateLog(const std::string& logPath, const std::string& line);

}  // namespace quillon::win32
