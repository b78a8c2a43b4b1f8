/*
 * Checks how InitPaths works out the application folder, user data folder and file names, using an
 * in-memory platform instead of the real disk. FakeUserData answers the folder queries from a set
 * of strings and records each creation request, so a test can tell a folder that was found from
 * one that was made. The fake must be set up before InitPaths is called, because the choice
 * between roaming folder and program folder depends on what the set holds at that moment.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settings/UserDataPath.h"

namespace quillon {
namespace {

class FakeUserData final : public IUserDataPlatform {
public:
    std::string appData = "C:\\Users\\Ann\\AppData\\Roaming";
    std::string program = "C:\\Program Files\\Quillon\\Quillon.exe";
    // Lookup is by exact string, so the trailing backslash counts: the roaming folder is listed
    // without one, the program folder with one.
    std::set<std::string> folders{"C:\\Users\\Ann\\AppData\\Roaming", "C:\\Program Files\\Quillon\\"};
    bool canCreate = true;
    std::vector<std::string> created;

    std::string RoamingAppDataFolder() const override { return appData; }
    std::string ProgramFilePath() const override { return program; }
    int ProgramMajorVersion() const override { return 1; }
    char PathDelimiter() const override { return '\\'; }
    bool FolderExists(const std::string& path) const override { return folders.count(path) > 0; }
    bool CreateFolders(const std::string& path) override {
        created.push_back(path);
        // A created folder becomes visible to FolderExists, which the second InitPaths call in the
        // first test relies on. A refused one is still recorded in created.
        if (canCreate) folders.insert(path);
        return canCreate;
    }
    TDateTime LocalNow() const override { return {}; }
};

TEST(UserDataPath, RoamingFolderWithProgramVersion) {
    FakeUserData p;
    std::vector<std::string> errors;
    const TUserDataPaths paths = InitPaths(p, [&](const std::string& e) { errors.push_back(e); });
    EXPECT_EQ(paths.FApplicationPath, "C:\\Program Files\\Quillon\\");
    EXPECT_EQ(paths.FUserDataPath, "C:\\Users\\Ann\\AppData\\Roaming\\Velmora Quillon1\\");
    EXPECT_EQ(paths.FIniFileName, "C:\\Users\\Ann\\AppData\\Roaming\\Velmora Quillon1\\Quillon.ini");
    EXPECT_EQ(paths.FormPosFileName, "C:\\Users\\Ann\\AppData\\Roaming\\Velmora Quillon1\\FormPos.vlmo");
    EXPECT_EQ(p.created, std::vector<std::string>{paths.FUserDataPath});
    EXPECT_TRUE(paths.FolderReady);
    EXPECT_TRUE(errors.empty());

    // A second run finds the folder and creates nothing.
    p.created.clear();
    InitPaths(p, {});
    EXPECT_TRUE(p.created.empty());
}

TEST(UserDataPath, WithoutRoamingFolderBesideTheProgram) {
    // An empty roaming path and one that is not in folders both lead to the program's own folder.
    for (const char* appData : {"", "C:\\gone"}) {
        FakeUserData p;
        p.appData = appData;
        const TUserDataPaths paths = InitPaths(p, {});
        EXPECT_EQ(paths.FUserDataPath, "C:\\Program Files\\Quillon\\Velmora Quillon1\\") << appData;
    }
}

TEST(UserDataPath, FolderThatCannotBeCreatedIsReportedAndStartGoesOn) {
    FakeUserData p;
    p.canCreate = false;
    p.appData = "C:\\Users\\A&B <x>\\AppData\\Roaming";
    // Without this entry the changed roaming path would count as missing and the data folder would
    // move beside the program.
    p.folders.insert(p.appData);
    // The ini file takes its base name from the program file, case included: quillon.EXE gives
    // quillon.ini.
    p.program = "D:\\Tools\\quillon.EXE";
    std::vector<std::string> errors;
    const TUserDataPaths paths = InitPaths(p, [&](const std::string& e) { errors.push_back(e); });
    EXPECT_FALSE(paths.FolderReady);
    EXPECT_EQ(paths.FIniFileName, "C:\\Users\\A&B <x>\\AppData\\Roaming\\Velmora Quillon1\\quillon.ini");
    ASSERT_EQ(errors.size(), 1u);
    // The dialog shows mark-up: the folder's own characters are shown as they are.
    EXPECT_EQ(errors[0],
              "Beenden Sie bitte die Anwendung. Sie benötigen Schreibrechte in "
              "C:\\Users\\A&amp;B &lt;x&gt;\\AppData\\Roaming\\Velmora Quillon1\\");
}

}  // namespace
}  // namespace quillon
