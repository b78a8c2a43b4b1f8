/*
 * Works out from the platform object's answers where the program lives, which data folder belongs
 * to its major version, and the paths of two files in that folder. The program path is split
 * first, since its folder part is the fallback base and its name part later names the settings
 * file. The data folder is created when missing; a failure shows in FolderReady and, if a callback
 * is bound, as a message.
 */
#include "settings/UserDataPath.h"

#include "util/Format.h"
#include "util/Text.h"

namespace quillon {

namespace {

bool EndsWithDelimiter(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

std::string WithDelimiter(std::string path, char delimiter) {
    if (!EndsWithDelimiter(path)) path += delimiter;
    return path;
}

}  // namespace

TUserDataPaths InitPaths(IUserDataPlatform& platform, const std::function<void(const std::string&)>& showError) {
    TUserDataPaths paths;
    const char delimiter = platform.PathDelimiter();
    const std::string program = platform.ProgramFilePath();
    const std::size_t slash = program.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
    std::string fileName = slash == std::string::npos ? program : program.substr(slash + 1);
    paths.FApplicationPath = folder;

    std::string base = platform.RoamingAppDataFolder();
    // The fallback already ends in a delimiter, so WithDelimiter adds none: C:\Apps\Quillon.exe
    // gives the base C:\Apps\.
    if (base.empty() || !platform.FolderExists(base)) base = folder;
    paths.FUserDataPath = WithDelimiter(base, delimiter) + kUserDataFolderName +
                          std::to_string(platform.ProgramMajorVersion()) + delimiter;

    if (platform.FolderExists(paths.FUserDataPath)) paths.FolderReady = true;
    else paths.FolderReady = platform.CreateFolders(paths.FUserDataPath);
    if (!paths.FolderReady && showError)
        showError(FormatText("Beenden Sie bitte die Anwendung. Sie benötigen Schreibrechte in %s",
                             {std::string_view(HtmlEscape(paths.FUserDataPath))}));

    // The program file's name with its extension replaced by ".ini" (Quillon.exe: Quillon.ini).
    const std::size_t dot = fileName.find_last_of('.');
    // A name without a dot stays whole and just gets .ini appended.
    if (dot != std::string::npos) fileName.erase(dot);
    paths.FIniFileName = paths.FUserDataPath + fileName + ".ini";
    paths.FormPosFileName = paths.FUserDataPath + kFormPosFileName;
    return paths;
}

}  // namespace quillon
