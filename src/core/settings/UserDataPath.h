#pragma once
// Where the program keeps its data files: the user data folder "Velmora Quillon<major>" in the
// user's roaming application data (or, without that, beside the program file), the settings
// file in it and the window-placement file.

#include <functional>
#include <string>

#include "settings/DateTimeText.h"

namespace quillon {

// The shell and file-system facts the folder rule needs. The Win32 layer asks Windows; tests
// give fixed answers.
class IUserDataPlatform {
public:
    virtual ~IUserDataPlatform() = default;
    // The user's roaming application-data folder; empty when the shell cannot tell.
    virtual std::string RoamingAppDataFolder() const = 0;
    // The full path of the program file (UTF-8).
    virtual std::string ProgramFilePath() const = 0;
    // The major number of the program file's version (1 for this version).
    virtual int ProgramMajorVersion() const = 0;
    virtual char PathDelimiter() const = 0;
    virtual bool FolderExists(const std::string& path) const = 0;
    // Creates the folder with all missing parents; false when it does not exist afterwards.
    virtual bool CreateFolders(const std::string& path) = 0;
    // The local time now.
    virtual TDateTime LocalNow() const = 0;
};

inline constexpr const char* kUserDataFolderName = "Velmora Quillon";
inline constexpr const char* kFormPosFileName = "FormPos.vlmo";

struct TUserDataPaths {
    std::string FApplicationPath;  // folder of the program file, with a trailing delimiter
    std::string FUserDataPath;     // user data folder, with a trailing delimiter
    std::string FIniFileName;      // the settings file: program file name with ".ini"
    std::string FormPosFileName;   // the window-placement file
    bool FolderReady = false;      // the user data folder exists
};

// Determines the folders and file names and creates the user data folder when it is missing.
// When that fails, `showError` gets "Beenden Sie bitte die Anwendung. Sie benötigen
// Schreibrechte in <folder>" and the paths are returned all the same (later writes fail).
TUserDataPaths InitPaths(IUserDataPlatform& platform, const std::function<void(const std::string&)>& showError);

}  // namespace quillon
