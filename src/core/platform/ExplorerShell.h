#pragma once
// Shows an executable in Windows Explorer with the file selected.

#include <string>

namespace quillon {

class IExplorerShell {
public:
    virtual ~IExplorerShell() = default;
    // Opens Explorer on the folder of `path` with the file selected, when a file exists there
    // (links followed). False when there is no such file or Explorer could not be started;
    // nothing is reported to the user.
    virtual bool ShowFileInExplorer(const std::string& path) = 0;
};

}  // namespace quillon
