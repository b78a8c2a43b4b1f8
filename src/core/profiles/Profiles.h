#pragma once
// Named profiles: the engine's treatment settings (automatic optimisation with its limits and
// period, working mode, only-protect-and-boost) and the four lists, kept per name in the user
// data folder, with the title bar's profile box and its four buttons. "Standard" is always in
// the box, cannot be deleted, and stands in for a profile whose file is missing.
//
// Profile file (initialisation file, one section):
//   [Settings]
//   AutoOptimize=0|1              AutoOptimizeMemLimit=<percent, whole>
//   AutoOptimizeCPULimit=<percent, whole>   BoostOnly=0|1
//   OptimizationAfterSeconds=<seconds>      Expert=0|1|2 (Basis, Profi, Experte)
// List files: the list grid's own file form (see engine/ListFile.h).
//
// UI thread only.

#include <functional>
#include <string>

#include "mainwindow/TfmVidazoZ.h"
#include "profiles/ProfileNames.h"
#include "ui/ComboBox.h"
#include "ui/Controls.h"
#include "ui/GlowButton.h"

namespace quillon {

inline constexpr const char* kStandardProfileName = "Standard";
inline constexpr const char* kProfileNotFoundError = "Das Profil <b>%s</b> existiert nicht!";
inline constexpr const char* kDeleteStandardProfileError =
    "Das <b>Standard-Profil</b> kann nicht gelöscht werden! <br><br>Passen Sie das Profil stattdessen an.";
inline constexpr const char* kChooseValidProfileError = "Wählen Sie bitte ein gültiges Profil aus!";
inline constexpr const char* kResetProfileQuestion = "Sind Sie sicher, dass Sie das Profil \"%s\" zurücksetzen möchten?";
inline constexpr const char* kProfileStatusPanel = "<b>Profil:</b> <i>%s</i>";
inline constexpr const char* kProfileStatusLabel = "<b>Aktiv:</b> <i>%s</i>";
inline constexpr const char* kProfileFileNotDeletedError = "Die Datei <b>%s</b> konnte nicht gelöscht werden.";

// The profile controls of the title bar and where the active name shows. None is owned; all
// outlive the profiles object.
struct TProfileControls {
    ui::TComboBox& cbProfiles;
    ui::TGlowButton& w7btnChangeToProfile;
    ui::TGlowButton& w7btnSaveProfile;
    std::string& statusBarPanel0;    // first panel of the status bar (mark-up)
    ui::TLabel& lblQuillonStatus;    // title-bar label
    std::string& FActiveProfileName; // the settings store's, written to Profile/LastProfile
};

// Parts of the window built elsewhere. Each may stay empty.
struct TProfileHooks {
    std::function<void()> WorkingModeChanged;        // change handler of the working-mode slider
    std::function<void()> RefreshActionPanel;        // action-panel text after the only-protect option
    std::function<void(int mode)> ApplyModeToMenu;   // menu state of the working mode
    std::function<void(ui::TGlowButton&)> AnimateW7Button;
};

class TProfiles {
public:
    // `w` is not owned and outlives this object; `userDataPath` ends in a path delimiter.
    TProfiles(TfmVidazoZ& w, TProfileControls controls, TProfileHooks hooks, std::string userDataPath);
    TProfiles(const TProfiles&) = delete;
    TProfiles& operator=(const TProfiles&) = delete;

    // False for an empty or unsafe name; else whether the profile file exists.
    bool ProfileExists(const std::string& name) const;
    // Loads the profile (or "Standard" when it has no file) into the window. A list file that
    // cannot be read is reported, kept as <file>.bak, and its list stays empty; the load goes on.
    bool LoadProfile(const std::string& name);
    // Writes the window's state as the profile (empty name: "Standard"). False, and nothing
    // written, for an unsafe name.
    bool SaveProfile(const std::string& name);
    // Deletes the profile file and the four list files, each only if it exists. False for an
    // empty or unsafe name, and when a file cannot be deleted (the rest then stays; the error
    // text is in LastDeleteError); else whether the profile file is gone.
    bool DeleteProfileFiles(const std::string& name);
    bool ChangeProfile(const std::string& name, bool saveCurrentFirst);
    void FillProfileChoice();
    void SelectActiveProfile();

    const std::string& ActiveProfileName() const { return c_.FActiveProfileName; }
    void SetActiveProfileName(const std::string& value);

    // ---- start-up and shutdown (bound to the settings store) ----
    // Fills the box, loads the profile named by the active name (falling back to "Standard")
    // and selects it.
    void LoadActiveProfile();
    // Writes "Standard" with the default values when it has no file yet, so that the default
    // profile can always be chosen and changed to, also before the first close.
    void EnsureStandardProfile();
    void SaveActiveProfile() { (void)SaveProfile(ActiveProfileName()); }

    // ---- handlers ----
    void w7btnChangeToProfileClick();
    void w7btnSaveProfileClick();
    void w7btnDeleteProfileClick();
    void w7btnResetProfileClick();
    void cbProfilesChange();
    // Sets `key` to 0 when the profile box does not take it.
    static void cbProfilesKeyPress(char32_t& key) {
        if (!ProfileKeyAccepted(key)) key = 0;
    }

    // The item the box shows (its text equals the item, ignoring case), or -1.
    int SelectedIndex() const;

    // The current list files (empty until a profile was loaded or saved).
    std::string FProtectAndBoostGridFile, FIgnoreGridFile, FSuppressGridFile, FSuperBoostGridFile;
    std::string LastDeleteError;

private:
    bool SameName(const std::string& a, const std::string& b) const;
    int IndexOf(const std::string& text) const;
    void Select(int index);
    void SetListFiles(const TProfilePaths& paths);
    void LoadListFile(ui::TStringGrid& grid, const std::string& path);
    // Original priorities back, suspended processes woken, the table emptied when its lock is free.
    void ReleaseProcesses();

    TfmVidazoZ& w_;
    TProfileControls c_;
    TProfileHooks h_;
    std::string folder_;
};

}  // namespace quillon
