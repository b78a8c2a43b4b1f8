#pragma once
// The facts of the user data folder rule from Windows: the shell's roaming application-data
// folder, the program file and its version, folders, and the local time.

#include "settings/UserDataPath.h"

namespace quillon::win32 {

class Win32UserData final : public IUserDataPlatform {
public:
    std::string RoamingAppDataFolder() const override;
    std::string ProgramFilePath() const override;
    int ProgramMajorVersion() const override;
    char PathDelimiter() const override { return '\\'; }
    bool FolderExists(const std::string& path) const override;
    bool CreateFolders(const std::string& path) override;
    TDateTime LocalNow() const override;
};

}  // namespace quillon::win32
