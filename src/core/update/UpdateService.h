#pragma once
// The seam between the update check and the network: reading the update control file,
// downloading and verifying the installer, starting it. Results are delivered on the UI thread,
// and never from inside the call that asked for them. UI thread only.

#include <functional>
#include <string>

#include "update/UpdateControlFile.h"

namespace quillon::update {

struct TDownloadResult {
    bool Ok = false;       // the file arrived complete and passed every check
    std::string FilePath;  // the verified installer (Ok only)
    std::string Detail;    // for the update log
};

class IUpdateService {
public:
    virtual ~IUpdateService() = default;
    // Whether the machine reports a connection to the internet (no network access).
    virtual bool Connected() = 0;
    // Reads the control file on a worker thread and evaluates it for the running version.
    virtual void Check(std::function<void(const TUpdateCheckResult&)> done) = 0;
    // Downloads `info.FileUrl` into the user's temporary folder and verifies its size, its
    // SHA-256 against `info.Sha256` and its Authenticode signature.
    virtual void Download(const TUpdateInfo& info, std::function<void(const TDownloadResult&)> done) = 0;
    // Starts a verified installer; false when it cannot be started.
    virtual bool RunInstaller(const std::string& path) = 0;
};

}  // namespace quillon::update
