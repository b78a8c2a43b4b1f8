#pragma once
// The seam between the update check and the network: reading the update control file,
// downloading and verifying the update's files, starting the installer. Results and progress are
// delivered on the UI thread, and never from inside the call that asked for them. UI thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "update/UpdateControlFile.h"

namespace quillon::update {

// One file of an update: the installer (always first) or a component.
struct TUpdateFile {
    std::string Name;        // shown on the download page
    std::string Url;
    std::string Sha256;      // 64 lower-case hex digits
    std::uint64_t Size = 0;  // 0: not announced
    bool Installer = false;  // the installer: must also carry a trusted signature; RunInstaller starts it
};

// The installer (first) and the ticked components (`ticked[i]` for `info.Components[i]`;
// required ones always; missing entries count as not ticked).
std::vector<TUpdateFile> UpdateFiles(const TUpdateInfo& info, const std::vector<bool>& ticked);

struct TDownloadProgress {
    std::size_t File = 0;          // index of the file being received
    std::uint64_t FileBytes = 0;   // bytes of that file received so far
    std::uint64_t DoneBytes = 0;   // bytes of all files before it (received completely)
};

struct TDownloadResult {
    bool Ok = false;         // every file arrived complete and passed every check
    bool Cancelled = false;  // CancelDownload ended it
    bool NotFound = false;   // the server answered 404 for a file
    std::string FilePath;    // the verified installer (Ok only), held until it runs or is discarded
    std::vector<std::string> FilePaths;  // every verified file, in the order asked (Ok only)
    std::string Detail;      // for the update log
};

class IUpdateService {
public:
    virtual ~IUpdateService() = default;
    // Whether the machine reports a connection to the internet (no network access).
    virtual bool Connected() = 0;
    // Reads the control file on a worker thread and evaluates it for the running version.
    virtual void Check(std::function<void(const TUpdateCheckResult&)> done) = 0;
    // Downloads `files` one after the other into the download folder and verifies each (size,
    // SHA-256, for the installer its signature). `progress` runs on the UI thread, at most about
    // every 100 ms; `done` once at the end. A refused or cancelled download deletes every file
    // of it. Verified files stay held (nobody can replace them) until RunInstaller or
    // CancelDownload. One download at a time: a new one discards the files of the last.
    virtual void Download(const std::vector<TUpdateFile>& files, std::function<void(const TDownloadProgress&)> progress,
                          std::function<void(const TDownloadResult&)> done) = 0;
    // Stops a running download at once (its `done` later reports Cancelled, after its files are
    // deleted) or discards the files of a finished one. Nothing when there is neither.
    virtual void CancelDownload() = 0;
    // Starts the verified installer `path` of the last download (exactly the held file);
    // false when it cannot be started.
    virtual bool RunInstaller(const std::string& path) = 0;
};

}  // namespace quillon::update
