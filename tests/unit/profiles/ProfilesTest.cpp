/*
 * Drives a profiles object against a fake window and real files in a temporary folder, covering
 * save, load, change, delete, reset and the choice box. A save turns the window's options into a
 * .prof file and its filled lists into .vlmo files beside it; a load brings them back and rebuilds
 * list membership. The fixture's controls and activeName are shared with the object, so tests
 * steer it through them and read its results there. Message boxes take their answers from a queue,
 * so an answer has to be queued before the call that shows the message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ListFile.h"
#include "fakes/WindowHarness.h"
#include "profiles/Profiles.h"
#include "settings/IniFile.h"
#include "util/FileIO.h"

namespace quillon {
namespace {

using namespace test;
namespace fs = std::filesystem;

constexpr const char* kGame = "C:\\Games\\game.exe";
constexpr const char* kEditor = "C:\\Office\\editor.exe";

// A window with a profiles object over a fresh user data folder.
class ProfilesTest : public ::testing::Test, protected WindowHarness {
protected:
    // Builds the folder before the object, which gets the folder's path at construction. The
    // test's own name is part of the path, so differently named tests do not share files.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quillon_profiles_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted earlier run may have left; stale files would show up as extra
        // profiles in the choice.
        fs::remove_all(dir_);
        // The data folder sits one level down, so a test can put files beside it that still belong
        // to dir_ and go with it in TearDown.
        fs::create_directories(dir_ / "data");
        // The closing slash is needed: File() joins folder and name by plain concatenation.
        folder_ = (dir_ / "data").string() + "/";
        profiles_ = std::make_unique<TProfiles>(
            w, TProfileControls{combo, btnChange, btnSave, statusPanel, lblQuillonStatus, activeName}, hooks(), folder_);
    }
    void TearDown() override {
        // The object goes first, while the window, the controls and the folder it works with still
        // exist.
        profiles_.reset();
        fs::remove_all(dir_);
    }
    // Both handlers capture the fixture and only record: one counts mode changes, the other
    // collects button names in the order they blink.
    TProfileHooks hooks() {
        TProfileHooks h;
        h.WorkingModeChanged = [this] { ++modeChanges; };
        h.AnimateW7Button = [this](ui::TGlowButton& b) { blinked.push_back(b.Name); };
        return h;
    }
    std::string File(const std::string& name) const { return folder_ + name; }
    bool Exists(const std::string& name) const { return fs::exists(dir_ / "data" / name); }
    // Binary mode keeps line ends and odd bytes exactly as given. The temporary stream closes at
    // the end of the statement, so the next call already reads the complete file.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / "data" / name, std::ios::binary) << bytes;
    }
    // Valid between SetUp and TearDown only; outside that span the pointer is null.
    TProfiles& p() { return *profiles_; }
    // The user confirms the next `n` messages.
    void Confirm(int n = 1) {
        // Reactions are queued, not applied at once, so this has to run before the call that
        // raises the message.
        for (int i = 0; i < n; ++i) dialogs.reactions.push_back(Click(ui::tdbOK));
    }
    // Row 0 holds no entry, so the first listed program is in row 1, with its path in column 1.
    std::string Entry(TListKind kind, int row = 1) { return w.lists.GridOf(kind).Cell(1, row); }
    // Writes straight into the window's controls, the source of a later save. The period goes
    // through its setter instead of a field.
    void SetOptions(bool autoOn, double mem, double cpu, bool boostOnly, int seconds, int mode) {
        w.cbAutoOptimizeRegistered.Checked = autoOn;
        w.tbMemoryLimitRegistered.Position = mem;
        w.tbCPULimitRegistered.Position = cpu;
        w.cbOnlyBoostAndProtect.Checked = boostOnly;
        w.SetOptimizationAfterSeconds(seconds);
        w.tbRookieExpoeriencedExpert.Position = mode;
    }
    // Sets the text and then calls the change handler, as an edit by the user would; tests that
    // need only the text assign combo.Text directly.
    void Type(const std::string& text) {
        combo.Text = text;
        p().cbProfilesChange();
    }

    fs::path dir_;
    std::string folder_;
    ui::TComboBox combo{"cbProfiles", "Standard", {"Standard"}, "Profil wählen"};
    ui::TGlowButton btnChange{"w7btnChangeToProfile"};
    ui::TGlowButton btnSave{"w7btnSaveProfile"};
    std::string statusPanel = "<b>Info:</b>";
    ui::TLabel lblQuillonStatus{"lblQuillonStatus"};
    std::string activeName = "Standard";
    int modeChanges = 0;
    std::vector<std::string> blinked;
    // Declared after the controls it writes to, so it is also destroyed before them.
    std::unique_ptr<TProfiles> profiles_;
};

// Full round trip: save, change everything, load, compare. The limits come back rounded to whole
// numbers, 55.4 as 55 and 29.6 as 30, because the file holds them that way.
TEST_F(ProfilesTest, SavedProfileComesBackWithOptionsAndLists) {
    SetOptions(true, 55.4, 29.6, true, 120, 2);
    List(TListKind::ProtectAndBoost, kGame);
    List(TListKind::Ignore, kEditor);
    ASSERT_TRUE(p().SaveProfile("Games"));

    // the file form: one section, the limits rounded, the lists beside it
    const TIniFile ini(File("Games.prof"));
    EXPECT_EQ(ini.ReadString("Settings", "AutoOptimize", ""), "1");
    EXPECT_EQ(ini.ReadString("Settings", "AutoOptimizeMemLimit", ""), "55");
    EXPECT_EQ(ini.ReadString("Settings", "AutoOptimizeCPULimit", ""), "30");
    EXPECT_EQ(ini.ReadString("Settings", "BoostOnly", ""), "1");
    EXPECT_EQ(ini.ReadString("Settings", "OptimizationAfterSeconds", ""), "120");
    EXPECT_EQ(ini.ReadString("Settings", "Expert", ""), "2");
    EXPECT_TRUE(Exists("Games_pab.vlmo"));
    EXPECT_TRUE(Exists("Games_ign.vlmo"));
    EXPECT_EQ(p().ActiveProfileName(), "Games");
    EXPECT_EQ(statusPanel, "<b>Profil:</b> <i>Games</i>");
    EXPECT_EQ(lblQuillonStatus.Text, "<b>Aktiv:</b> <i>Games</i>");

    // everything else, then back
    SetOptions(false, 80, 60, false, 30, 0);
    // With the lists emptied and the options changed above, the old values can only return from
    // the files. The suppress entry added next has no file in "Games", so the load has to remove
    // it.
    w.lists.ClearListGrids();
    List(TListKind::Suppress, kGame);
    ASSERT_TRUE(p().LoadProfile("Games"));
    EXPECT_TRUE(w.cbAutoOptimizeRegistered.Checked);
    // Both limit sliders have to be usable once the loaded profile turns automatic optimisation
    // on.
    EXPECT_TRUE(w.tbMemoryLimitRegistered.Enabled);
    EXPECT_TRUE(w.tbCPULimitRegistered.Enabled);
    EXPECT_DOUBLE_EQ(w.tbMemoryLimitRegistered.Position, 55);
    EXPECT_DOUBLE_EQ(w.tbCPULimitRegistered.Position, 30);
    EXPECT_TRUE(w.cbOnlyBoostAndProtect.Checked);
    // The loaded boost-only option also has to reach the grids: the ignore and super-boost lists
    // are locked while it is on.
    EXPECT_FALSE(w.lists.gridIgnore.Enabled);
    EXPECT_FALSE(w.lists.gridSuperBoost.Enabled);
    EXPECT_EQ(w.OptimizationAfterSeconds(), 120);
    EXPECT_EQ(w.sedtOptimizeTimer.Text, "120");
    EXPECT_EQ(w.tbRookieExpoeriencedExpert.Position, 2);
    EXPECT_GT(modeChanges, 0) << "the slider's change handler applied the mode";
    EXPECT_TRUE(w.tmrDoOptimize.Enabled()) << "automatic optimisation runs";
    EXPECT_EQ(Entry(TListKind::ProtectAndBoost), kGame);
    EXPECT_EQ(Entry(TListKind::Ignore), kEditor);
    EXPECT_TRUE(w.lists.IsInBoostList(kGame)) << "membership rebuilt from the loaded grid";
    EXPECT_FALSE(w.lists.IsInSuppressList(kGame)) << "a list without file is emptied";
    // The grid's file name follows the loaded profile, so it has to point at the "Games" list
    // here.
    EXPECT_EQ(p().FIgnoreGridFile, File("Games_ign.vlmo"));
}

// A missing profile is no failure: LoadProfile returns true and takes "Standard" instead, from its
// file if there is one, otherwise from the built-in defaults. The options start away from the
// defaults (80, 60, 300, 2), so 70, 40, 60 and 0 prove that they were set.
TEST_F(ProfilesTest, MissingProfileFallsBackToStandardOrDefaults) {
    // no file at all: every default, the name corrected to "Standard"
    SetOptions(true, 80, 60, true, 300, 2);
    List(TListKind::Ignore, kEditor);
    ASSERT_TRUE(p().LoadProfile("Gone"));
    EXPECT_EQ(p().ActiveProfileName(), "Standard");
    EXPECT_FALSE(w.cbAutoOptimizeRegistered.Checked);
    EXPECT_DOUBLE_EQ(w.tbMemoryLimitRegistered.Position, 70);
    EXPECT_DOUBLE_EQ(w.tbCPULimitRegistered.Position, 40);
    EXPECT_FALSE(w.cbOnlyBoostAndProtect.Checked);
    EXPECT_EQ(w.OptimizationAfterSeconds(), 60);
    EXPECT_EQ(w.tbRookieExpoeriencedExpert.Position, 0);
    EXPECT_FALSE(w.lists.IsInIgnoreList(kEditor));
    EXPECT_FALSE(w.tmrDoOptimize.Enabled());

    // "Standard" has a file: that one is used
    Write("Standard.prof", "[Settings]\r\nExpert=1\r\nAutoOptimizeMemLimit=50\r\n");
    // An empty name takes the same way to "Standard". Now the file counts: mode 1 and memory limit
    // 50 replace the defaults 0 and 70.
    ASSERT_TRUE(p().LoadProfile(""));
    EXPECT_EQ(w.tbRookieExpoeriencedExpert.Position, 1);
    EXPECT_DOUBLE_EQ(w.tbMemoryLimitRegistered.Position, 50);
}

TEST_F(ProfilesTest, DamagedProfileFileReadsAsDefaultsInRange) {
    // Numbers outside the range are treated in two ways. The limits and the mode move to the
    // nearest end, so 9999 becomes 90, -5 becomes 5 and mode 7 becomes 2. The period falls back to
    // its default, so 0 and 99999999999 both give 60. Text such as "abc" gives the default as
    // well. The first case has an explicit length because its leading zero byte would otherwise
    // end the string.
    struct Case {
        std::string file;
        double mem, cpu;
        int seconds, mode;
    } cases[] = {
        {std::string("\x00\xff garbage \r\n[[[\r\n", 17), 70, 40, 60, 0},
        {"[Settings]\r\nAutoOptimizeMemLimit=9999\r\nAutoOptimizeCPULimit=-5\r\nOptimizationAfterSeconds=0\r\nExpert=7\r\n",
         90, 5, 60, 2},
        {"[Settings]\r\nAutoOptimizeMemLimit=abc\r\nOptimizationAfterSeconds=99999999999\r\nExpert=-1\r\n", 70, 40, 60, 0},
        {"[Settings]\r\nOptimizationAfterSeconds=600\r\n", 70, 40, 600, 0},  // the longest period still counts
    };
    for (const Case& c : cases) {
        Write("Broken.prof", c.file);
        ASSERT_TRUE(p().LoadProfile("Broken"));
        // The file exists, however damaged, so the name stays "Broken" and there is no fallback to
        // "Standard".
        EXPECT_EQ(p().ActiveProfileName(), "Broken");
        EXPECT_DOUBLE_EQ(w.tbMemoryLimitRegistered.Position, c.mem) << c.file;
        EXPECT_DOUBLE_EQ(w.tbCPULimitRegistered.Position, c.cpu) << c.file;
        EXPECT_EQ(w.OptimizationAfterSeconds(), c.seconds) << c.file;
        EXPECT_EQ(w.tbRookieExpoeriencedExpert.Position, c.mode) << c.file;
    }
}

// One unreadable list must not stop a change of profile: the user gets a message, the bad file is
// kept as a .bak copy, that list ends up empty, and the other lists and the active name are still
// taken over.
TEST_F(ProfilesTest, CorruptListFileIsReportedKeptAndTheRestStillLoads) {
    List(TListKind::ProtectAndBoost, kGame);
    List(TListKind::Ignore, kEditor);
    ASSERT_TRUE(p().SaveProfile("Work"));
    // Damaged after the save of "Work", which would have written a good list over it. "Other" is
    // then saved and loaded so that the change starts from a different profile.
    Write("Work_ign.vlmo", "not a list");
    ASSERT_TRUE(p().SaveProfile("Other"));
    ASSERT_TRUE(p().LoadProfile("Other"));

    Confirm();
    ASSERT_TRUE(p().ChangeProfile("Work", false));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].header, "Quillon - Fehler");
    EXPECT_NE(dialogs.shown[0].text.find("File contains no data or corrupt file "), std::string::npos);
    EXPECT_EQ(p().ActiveProfileName(), "Work") << "the load went on: a later save cannot hit the old profile";
    EXPECT_EQ(Entry(TListKind::ProtectAndBoost), kGame);
    EXPECT_EQ(Entry(TListKind::Ignore), "");
    std::string kept;
    // The copy has to hold the damaged bytes unchanged, so the user can still recover entries. The
    // last argument limits the read to 1 MiB.
    ASSERT_TRUE(ReadWholeFile(File("Work_ign.vlmo.bak"), kept, 1 << 20));
    EXPECT_EQ(kept, "not a list");

    // the other profile is untouched by all this
    const TIniFile other(File("Other.prof"));
    EXPECT_TRUE(other.ValueExists("Settings", "Expert"));
    EXPECT_TRUE(Exists("Other_pab.vlmo"));
}

// Follows one process through a change: normal, below normal under "Office", back to normal during
// the change, above normal after the next pass under "Games". The step back to normal matters,
// because otherwise the old profile's priority would stay on programs that the new one does not
// list.
TEST_F(ProfilesTest, ChangeRestoresPrioritiesWakesProcessesThenAppliesTheNewLists) {
    SetMode(wmExperte);
    AddProcess(10, kGame, 1000, kNormal);
    AddProcess(11, kEditor, 1000, kNormal);
    List(TListKind::ProtectAndBoost, kGame);
    ASSERT_TRUE(p().SaveProfile("Games"));
    w.lists.ClearListGrids();
    List(TListKind::Suppress, kGame);
    ASSERT_TRUE(p().SaveProfile("Office"));  // active now: Office, game suppressed
    Refresh();
    ASSERT_TRUE(w.ApplyPriorities());
    // Ends the busy state, so the change below starts from an idle window.
    w.SetOptimizationBusy(false);
    ASSERT_EQ(ClassOf(10), kBelowNormal);
    ASSERT_TRUE(w.priorities.SuspendResumeProcess(11, true));
    // Marks the row as suspended by this program; the change is expected to wake process 11 again.
    w.engine.FProcessInfoList.Mutable(w.FindProcessIndex(11)).bIDidSuspendTheProcess = true;
    ASSERT_TRUE(ops.processes[11].suspended);

    // These three values are set to the opposite of what the change has to leave behind, so the
    // checks below cannot pass by chance.
    w.flags.FFirstOptimizationAfterStartDone = true;
    w.flags.FProcessListNeedsFirstRefresh = false;
    w.amtOptimize.Enabled = false;
    ASSERT_TRUE(p().ChangeProfile("Games", true));
    EXPECT_EQ(ClassOf(10), kNormal) << "original priority back before the new lists";
    EXPECT_FALSE(ops.processes[11].suspended);
    EXPECT_EQ(w.engine.FProcessInfoList.Count(), 0) << "the table is rebuilt by the next refresh";
    EXPECT_FALSE(w.flags.FRefreshingInProgess);
    EXPECT_TRUE(w.flags.FProcessListNeedsFirstRefresh);
    EXPECT_FALSE(w.flags.FFirstOptimizationAfterStartDone);
    EXPECT_TRUE(w.amtOptimize.Enabled);
    EXPECT_EQ(p().ActiveProfileName(), "Games");
    EXPECT_FALSE(w.lists.IsInSuppressList(kGame));
    EXPECT_TRUE(w.lists.IsInBoostList(kGame));

    // the next refresh and pass apply the new profile
    Refresh();
    // Needs the refresh before it: the change emptied the table, and a pass over an empty table
    // would find no process to raise.
    ASSERT_TRUE(w.ApplyPriorities());
    EXPECT_EQ(ClassOf(10), kAboveNormal);

    // "Office" was saved first: its lists are as they were
    ui::TStringGrid grid("g", 2, 1);
    std::string error;
    // Reads the file into a grid of its own, so the check sees what is on disk and not what the
    // window holds.
    ASSERT_TRUE(LoadListGrid(File("Office_sup.vlmo"), grid, error));
    EXPECT_EQ(grid.Cell(1, 1), kGame);
}

// If the table's lock is taken, the change neither fails nor touches the table: it returns true
// and the one row stays, whereas a change with the lock free leaves a count of 0.
TEST_F(ProfilesTest, TableStaysWhenItsLockIsHeld) {
    AddProcess(10, kGame);
    Refresh();
    ASSERT_TRUE(w.engine.FProcessCriticalSection.TryEnter());
    ASSERT_TRUE(p().ChangeProfile("Standard", false));
    EXPECT_EQ(w.engine.FProcessInfoList.Count(), 1);
    // Given back by hand, since TryEnter has no guard object to release it.
    w.engine.FProcessCriticalSection.Leave();
}

// The save button stores the window as it is under the typed name and makes that profile active.
// It must not load anything, which would throw away the process table.
TEST_F(ProfilesTest, SaveButtonCreatesANewProfileWithoutReloading) {
    AddProcess(10, kGame);
    Refresh();
    List(TListKind::ProtectAndBoost, kGame);
    Type("Night");
    EXPECT_EQ(blinked, std::vector<std::string>{"w7btnSaveProfile"}) << "a new name blinks the save button";
    p().w7btnSaveProfileClick();
    EXPECT_TRUE(Exists("Night.prof"));
    EXPECT_TRUE(Exists("Night_pab.vlmo"));
    EXPECT_EQ(combo.Items, (std::vector<std::string>{"Standard", "Night"}));
    EXPECT_EQ(combo.Text, "Night");
    EXPECT_EQ(p().ActiveProfileName(), "Night");
    EXPECT_EQ(w.engine.FProcessInfoList.Count(), 1) << "nothing reloaded";

    // saving again under the same name adds no second item; the list emptied loses its file
    w.lists.gridProtectAndBoost.SetRowCount(1);
    // With row 0 alone the list has no entry, and an empty list is stored as no file. The old
    // Night_pab.vlmo therefore has to be deleted, or the next load would bring its entries back.
    p().w7btnSaveProfileClick();
    EXPECT_EQ(combo.Items.size(), 2u);
    EXPECT_FALSE(Exists("Night_pab.vlmo"));

    // an existing profile's name blinks the change button
    blinked.clear();
    Type("Night");
    // Empty text blinks no button: the single name expected below comes from typing "Night".
    Type("");
    EXPECT_EQ(blinked, std::vector<std::string>{"w7btnChangeToProfile"});
}

// The change button looks the typed name up without regard to case and takes over the spelling of
// the known profile, so "standard" ends as "Standard" in the name and in the box. An unknown name
// gives an error and leaves the active profile alone.
TEST_F(ProfilesTest, ChangeButtonByName) {
    Write("Standard.prof", "[Settings]\r\nExpert=1\r\n");
    Write("Games.prof", "[Settings]\r\nExpert=2\r\n");
    p().LoadActiveProfile();
    ASSERT_EQ(combo.Items, (std::vector<std::string>{"Standard", "Games"}));

    combo.Text = "Games";
    p().w7btnChangeToProfileClick();
    EXPECT_EQ(p().ActiveProfileName(), "Games");
    EXPECT_EQ(w.tbRookieExpoeriencedExpert.Position, 2);

    combo.Text = "standard";  // typed in lower case
    p().w7btnChangeToProfileClick();
    EXPECT_EQ(p().ActiveProfileName(), "Standard");
    EXPECT_EQ(w.tbRookieExpoeriencedExpert.Position, 1);
    EXPECT_EQ(combo.Text, "Standard");

    combo.Text = "Nope";
    Confirm();
    p().w7btnChangeToProfileClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Das Profil <b>Nope</b> existiert nicht!");
    EXPECT_EQ(p().ActiveProfileName(), "Standard");
    EXPECT_FALSE(Exists("Nope.prof"));
}

// Deletion has three outcomes here: refused for "Standard", files removed for an inactive profile,
// and a switch to "Standard" when the active one goes.
TEST_F(ProfilesTest, DeleteByChoice) {
    List(TListKind::Ignore, kEditor);
    ASSERT_TRUE(p().SaveProfile("Games"));
    ASSERT_TRUE(p().SaveProfile("Office"));
    // Saved last because a save makes its profile active, and the steps below need "Standard"
    // active. All three profiles hold the editor in their ignore list.
    ASSERT_TRUE(p().SaveProfile("Standard"));
    // Builds the choice from the files in the folder, after the direct saves above.
    p().FillProfileChoice();
    ASSERT_EQ(combo.Items.size(), 3u);

    // "Standard" cannot go
    combo.Text = "Standard";
    Confirm();
    p().w7btnDeleteProfileClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "Das <b>Standard-Profil</b> kann nicht gelöscht werden! <br><br>Passen Sie das Profil stattdessen an.");
    EXPECT_TRUE(Exists("Standard.prof"));

    // another than the active one: its files go, the active one stays
    combo.Text = "Office";
    p().w7btnDeleteProfileClick();
    EXPECT_FALSE(Exists("Office.prof"));
    EXPECT_FALSE(Exists("Office_ign.vlmo"));
    EXPECT_EQ(p().ActiveProfileName(), "Standard");
    EXPECT_EQ(combo.Text, "Standard");
    EXPECT_EQ(combo.Items, (std::vector<std::string>{"Standard", "Games"}));

    // the active one: back to "Standard", and the deleted one is not written again
    ASSERT_TRUE(p().ChangeProfile("Games", false));
    // This entry is in the window but not yet in a file. If leaving "Games" saved it on the way
    // out, Games_sup.vlmo would appear, which is checked below.
    List(TListKind::Suppress, kGame);
    combo.Text = "Games";
    p().w7btnDeleteProfileClick();
    EXPECT_FALSE(Exists("Games.prof"));
    EXPECT_FALSE(Exists("Games_ign.vlmo"));
    EXPECT_FALSE(Exists("Games_sup.vlmo"));
    EXPECT_EQ(p().ActiveProfileName(), "Standard");
    EXPECT_EQ(combo.Text, "Standard");
    EXPECT_EQ(combo.Items, std::vector<std::string>{"Standard"});
    EXPECT_TRUE(w.lists.IsInIgnoreList(kEditor)) << "Standard's lists loaded";
    EXPECT_FALSE(w.lists.IsInSuppressList(kGame));
    // Still the one message from the refused "Standard": the two successful deletions show none.
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// An item can outlive its files, for example when they are removed from outside. The user then
// gets the error for an invalid choice, and the item disappears so that it cannot be chosen again.
TEST_F(ProfilesTest, DeleteOfAnItemWhoseFilesAreGone) {
    combo.Items = {"Standard", "Ghost"};
    combo.Text = "Ghost";
    Confirm();
    p().w7btnDeleteProfileClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Wählen Sie bitte ein gültiges Profil aus!");
    EXPECT_EQ(combo.Items, std::vector<std::string>{"Standard"}) << "the stale item is removed after the error";

    // a typed name that is no item: the error, nothing else
    dialogs.shown.clear();
    combo.Text = "Typed";
    Confirm();
    p().w7btnDeleteProfileClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Wählen Sie bitte ein gültiges Profil aus!");
}

// A failed deletion has to name the file and stop, leaving the profile in the choice so the user
// can try again.
TEST_F(ProfilesTest, FileThatCannotBeDeletedStopsTheDeletion) {
    ASSERT_TRUE(p().SaveProfile("Games"));
    ASSERT_TRUE(p().SaveProfile("Standard"));
    // Removing a missing file is no error, so this works whether or not the save wrote a list. The
    // folder created next takes the list's place, and its inner folder keeps it from being removed
    // as an empty directory.
    fs::remove(dir_ / "data" / "Games_pab.vlmo");
    fs::create_directories(dir_ / "data" / "Games_pab.vlmo" / "inside");  // not a file: cannot be deleted
    p().FillProfileChoice();
    combo.Text = "Games";
    Confirm();
    p().w7btnDeleteProfileClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].text.find("Games_pab.vlmo"), std::string::npos);
    EXPECT_EQ(combo.Items, (std::vector<std::string>{"Standard", "Games"})) << "the remaining steps did not run";
    EXPECT_TRUE(fs::exists(dir_ / "data" / "Games_pab.vlmo" / "inside"));
}

// Every entry point has to refuse a name that could reach another path or that Windows treats
// specially: separators, dots alone, a drive prefix, device names with or without extension and in
// any case, control characters, a zero byte, outer blanks, a trailing dot, wildcards and invalid
// UTF-8.
TEST_F(ProfilesTest, HostileNamesNeverLeaveTheFolder) {
    // The path steps up from the data folder, so this file lies where the name "../victim" would
    // lead.
    Write("../victim.prof", "[Settings]\r\nExpert=2\r\n");  // beside the user data folder
    Write("../victim_pab.vlmo", "x");
    const std::string names[] = {"../victim", "..\\victim", "..", ".", "a/b", "a\\b", "C:evil", "CON", "nul.txt", "Com1",
                           "lpt9", "x\ny", std::string("x\0y", 3), "trailing.", "trailing ", " leading",
                           "pipe|name", "star*", "\xC0\xAF"};
    for (const std::string& name : names) {
        EXPECT_FALSE(IsSafeProfileName(name)) << name;
        EXPECT_FALSE(ProfilePathsOf(folder_, name).has_value()) << name;
        EXPECT_FALSE(p().ProfileExists(name)) << name;
        EXPECT_FALSE(p().SaveProfile(name)) << name;
        EXPECT_FALSE(p().DeleteProfileFiles(name)) << name;
        // Loading differs from the other calls: a refused name still returns true, because it
        // falls back to "Standard" just as a missing profile does.
        ASSERT_TRUE(p().LoadProfile(name));
        EXPECT_EQ(p().ActiveProfileName(), "Standard") << name;
        combo.Text = name;
        // One answer per round, for the one error that the save click raises.
        Confirm();
        p().w7btnSaveProfileClick();
        EXPECT_EQ(combo.Items, std::vector<std::string>{"Standard"}) << name;
    }
    EXPECT_TRUE(fs::exists(dir_ / "victim.prof"));
    EXPECT_TRUE(fs::exists(dir_ / "victim_pab.vlmo"));
    // A default-made iterator is the end position, so equality means the folder has no entry at
    // all.
    EXPECT_EQ(fs::directory_iterator(dir_ / "data"), fs::directory_iterator()) << "nothing written";

    // the HTML of the error shows a hostile name as text
    combo.Text = "<b>x";
    // The loop above left its messages in the list; without this the count below would not be 1.
    dialogs.shown.clear();
    Confirm();
    p().w7btnChangeToProfileClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Das Profil <b>&lt;b&gt;x</b> existiert nicht!");

    // The rules must not be too strict: umlauts, digits alone and dots inside a name are accepted.
    for (const char* ok : {"Games", "Büro-2", "a..b", "x_y", "12345678901234567890"})
        EXPECT_TRUE(IsSafeProfileName(ok)) << ok;
    // The limit counts bytes, not characters. The letter 'a' takes one byte, so the length here is
    // exactly one over.
    EXPECT_FALSE(IsSafeProfileName(std::string(kProfileNameMaxBytes + 1, 'a')));
    EXPECT_TRUE(IsSafeProfileName(std::string(kProfileNameMaxBytes, 'a')));  // the limit itself still counts
}

// The handler gets the key by reference and sets it to 0 to swallow it. Besides letters, digits,
// '-' and '_', backspace (8) has to pass or typing could not be corrected. The refused '/', ':',
// '@', '`' and '{' lie directly beside the accepted ranges and catch a bound that is off by one.
// An umlaut is refused here although a name containing one is valid.
TEST_F(ProfilesTest, KeyboardTakesOnlyNameCharacters) {
    struct Case {
        char32_t key;
        bool taken;
    } cases[] = {{U'a', true}, {U'Z', true}, {U'0', true}, {U'9', true}, {U'-', true}, {U'_', true}, {8, true},
                 {U' ', false}, {U'ä', false}, {U'ß', false}, {U'.', false}, {U'/', false}, {U'\\', false},
                 {U':', false}, {13, false}, {0x7F, false}, {U'@', false}, {U'`', false}, {U'{', false}};
    for (const Case& c : cases) {
        char32_t key = c.key;
        TProfiles::cbProfilesKeyPress(key);
        EXPECT_EQ(key, c.taken ? c.key : 0) << static_cast<unsigned>(c.key);
    }
}

// Reset affects the window and the running processes, not the disk: after Yes the lists are empty
// and the priority is back to normal, while the saved files stay until the next save.
TEST_F(ProfilesTest, ResetEmptiesListsAfterTheQuestion) {
    SetMode(wmExperte);
    AddProcess(10, kGame, 1000, kNormal);
    List(TListKind::ProtectAndBoost, kGame);
    ASSERT_TRUE(p().SaveProfile("Games"));
    Refresh();
    ASSERT_TRUE(w.ApplyPriorities());
    w.SetOptimizationBusy(false);
    ASSERT_EQ(ClassOf(10), kAboveNormal);
    // The content before the reset, for the byte comparison further down.
    const std::string before = [&] {
        std::string b;
        (void)ReadWholeFile(File("Games.prof"), b, 1 << 20);
        return b;
    }();

    dialogs.reactions.push_back(Click(ui::tdbNo));
    p().w7btnResetProfileClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Sind Sie sicher, dass Sie das Profil \"Games\" zurücksetzen möchten?");
    EXPECT_TRUE(dialogs.shown[0].checkBoxVisible);
    EXPECT_FALSE(dialogs.shown[0].autoClose);
    EXPECT_TRUE(w.lists.IsInBoostList(kGame));

    dialogs.reactions.push_back(Click(ui::tdbYes));
    // Set so that the reset has something to clear; otherwise the check below would prove nothing.
    w.flags.FFirstOptimizationAfterStartDone = true;
    p().w7btnResetProfileClick();
    EXPECT_FALSE(w.lists.IsInBoostList(kGame));
    EXPECT_EQ(ClassOf(10), kNormal);
    EXPECT_EQ(w.engine.FProcessInfoList.Count(), 0);
    EXPECT_FALSE(w.flags.FFirstOptimizationAfterStartDone);
    EXPECT_FALSE(w.flags.FRefreshingInProgess);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(File("Games.prof"), after, 1 << 20));
    EXPECT_EQ(after, before) << "the reset itself writes nothing";
    EXPECT_TRUE(Exists("Games_pab.vlmo"));

    // messages suppressed (end of session): the answer is No
    w.messages.FDoNotShowMessages = true;
    List(TListKind::Ignore, kEditor);
    // No reaction is queued: with messages suppressed the question counts as No, and the new entry
    // has to survive.
    p().w7btnResetProfileClick();
    EXPECT_TRUE(w.lists.IsInIgnoreList(kEditor));
}

// The choice takes .prof files directly in the folder, with the extension in any case.
// "standard.prof" adds no second item beside the fixed first one, and other extensions, a folder
// named like a profile and files in subfolders are left out.
TEST_F(ProfilesTest, ChoiceListsProfileFilesAndKeepsTheSelection) {
    for (const char* f : {"Games.prof", "standard.prof", "Office.PROF", "Notes.txt", "Games_pab.vlmo"}) Write(f, "");
    fs::create_directories(dir_ / "data" / "Folder.prof");
    fs::create_directories(dir_ / "data" / "sub");
    Write("sub/Deep.prof", "");
    combo.Text = "Office";
    combo.Items = {"Standard", "Office"};
    p().FillProfileChoice();
    // The order in which a folder is read is not defined, so everything after "Standard" is sorted
    // before the comparison.
    std::vector<std::string> rest(combo.Items.begin() + 1, combo.Items.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(combo.Items.front(), "Standard");
    EXPECT_EQ(rest, (std::vector<std::string>{"Games", "Office"}));
    EXPECT_EQ(combo.Text, "Office");

    combo.Text = "typed";  // nothing selected: the first item
    p().FillProfileChoice();
    EXPECT_EQ(combo.Text, "Standard");

    activeName = "games";
    // Finds the item without regard to case and shows the item's spelling, "Games", not that of
    // the stored name.
    p().SelectActiveProfile();
    EXPECT_EQ(combo.Text, "Games");
}

// The first load creates the file for "Standard", so the change button finds it from then on. The
// options start away from the defaults to show that the load sets them and does not keep the
// window's values.
TEST_F(ProfilesTest, StandardExistsFromTheFirstStartOn) {
    SetOptions(true, 80, 30, true, 120, 2);
    p().LoadActiveProfile();  // first start: an empty user data folder
    EXPECT_TRUE(Exists("Standard.prof"));
    EXPECT_EQ(w.tbRookieExpoeriencedExpert.Position, 0) << "the defaults, as without a file";
    EXPECT_EQ(w.OptimizationAfterSeconds(), 60);
    EXPECT_FALSE(w.cbAutoOptimizeRegistered.Checked);

    combo.Text = "Standard";
    p().w7btnChangeToProfileClick();
    EXPECT_TRUE(dialogs.shown.empty()) << "Standard can be chosen before the first close";
    EXPECT_EQ(p().ActiveProfileName(), "Standard");

    // A Standard the user saved is never overwritten by the defaults.
    SetOptions(false, 60, 20, false, 90, 1);
    // Writes under activeName, still "Standard" here, so the load that follows has to find the 90
    // seconds and not the default 60.
    p().SaveActiveProfile();
    p().LoadActiveProfile();
    EXPECT_EQ(w.OptimizationAfterSeconds(), 90);
}

// Only activeName links two runs: shutdown saves under it, start loads by it and corrects it if
// the profile is gone.
TEST_F(ProfilesTest, StartAndShutdownThroughTheActiveName) {
    SetOptions(false, 60, 20, false, 90, 1);
    List(TListKind::SuperBoost, kGame);
    activeName = "Evening";
    p().SaveActiveProfile();  // shutdown
    EXPECT_TRUE(Exists("Evening.prof"));
    // "_sub" is the super-boost list; the suppress list uses "_sup", which is easily confused with
    // it.
    EXPECT_TRUE(Exists("Evening_sub.vlmo"));

    // Different values and empty lists stand in for a new run, so what appears after the load
    // comes from the files.
    SetOptions(false, 70, 40, false, 60, 0);
    w.lists.ClearListGrids();
    combo.Text = "Standard";
    p().LoadActiveProfile();  // start
    EXPECT_EQ(combo.Items, (std::vector<std::string>{"Standard", "Evening"}));
    EXPECT_EQ(combo.Text, "Evening");
    EXPECT_EQ(w.OptimizationAfterSeconds(), 90);
    EXPECT_DOUBLE_EQ(w.tbMemoryLimitRegistered.Position, 60);
    EXPECT_TRUE(w.lists.IsInSuperBoostList(kGame));

    // Removes the .prof file alone. Evening_sub.vlmo stays, so the empty super-boost list below
    // proves that the lists follow the name really used.
    fs::remove(dir_ / "data" / "Evening.prof");
    p().LoadActiveProfile();  // its file went away: "Standard", and the name follows
    EXPECT_EQ(p().ActiveProfileName(), "Standard");
    EXPECT_EQ(activeName, "Standard");
    EXPECT_EQ(combo.Text, "Standard");
    EXPECT_FALSE(w.lists.IsInSuperBoostList(kGame)) << "the lists of the name used: Standard has none";
}

}  // namespace
}  // namespace quillon
