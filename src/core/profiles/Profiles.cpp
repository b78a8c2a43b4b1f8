/*
 * Moves treatment settings and four lists between the window's controls and a profile's files, and
 * runs the profile box. Names become paths through ProfilePathsOf, which gives nothing for an
 * unsafe name, so loading, saving and deleting share one check. LoadProfile and SaveProfile mirror
 * each other key by key and end by setting the active name. ChangeProfile wraps them: save the old
 * state, release the processes, clear the lists, load the new profile. The box holds "Standard" as
 * item 0, and the delete handler relies on that position.
 */
#include "profiles/Profiles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/ListFile.h"
#include "settings/IniFile.h"
#include "util/FileIO.h"
#include "util/Format.h"
#include "util/Text.h"

namespace quillon {

namespace {

constexpr const char* kSettings = "Settings";
constexpr int kDefaultMemLimit = 70;  // percent
constexpr int kDefaultCPULimit = 40;  // percent

// The error_code form does not throw: a path that cannot be examined counts as no file, as does a
// folder of that name.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(PathFromUtf8(path), ec);
}

// A limit outside its slider's range is taken to the nearest end, as the slider would.
double SliderValue(const ui::TRealTrackBar& bar, int stored) {
    // With a slider from 0 to 100, a stored 130 gives 100 and -5 gives 0.
    return std::clamp(static_cast<double>(stored), bar.Min, bar.Max);
}

}  // namespace

TProfiles::TProfiles(TfmVidazoZ& w, TProfileControls controls, TProfileHooks hooks, std::string userDataPath)
    : w_(w), c_(controls), h_(std::move(hooks)), folder_(std::move(userDataPath)) {}

// Case is ignored because the Windows file system ignores it too: "Work" and "work" would name the
// same .prof file, so they must count as one profile.
bool TProfiles::SameName(const std::string& a, const std::string& b) const {
    const ILocale& locale = w_.services().locale;
    return locale.LowerCase(a) == locale.LowerCase(b);
}

// Gives the first match, or -1, which Select ignores; callers can therefore pass the result on
// unchecked.
int TProfiles::IndexOf(const std::string& text) const {
    const auto& items = c_.cbProfiles.Items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (SameName(items[i], text)) return static_cast<int>(i);
    return -1;
}

int TProfiles::SelectedIndex() const { return IndexOf(c_.cbProfiles.Text); }

// Selecting means copying the item into the box's text. No index is stored, so SelectedIndex works
// it out again from the text, and typing a name that is in the list selects it as well.
void TProfiles::Select(int index) {
    if (index >= 0 && index < static_cast<int>(c_.cbProfiles.Items.size()))
        c_.cbProfiles.Text = c_.cbProfiles.Items[static_cast<std::size_t>(index)];
}

bool TProfiles::ProfileExists(const std::string& name) const {
    const auto paths = ProfilePathsOf(folder_, name);
    return paths && FileExists(paths->ProfileFile);
}

// The raw name is stored, since it is used again to build file names; only the two displays get
// the escaped form, because they read mark-up and a name may hold "&".
void TProfiles::SetActiveProfileName(const std::string& value) {
    c_.FActiveProfileName = value;
    const std::string shown = HtmlEscape(value);
    c_.statusBarPanel0 = FormatText(kProfileStatusPanel, {std::string_view(shown)});
    c_.lblQuillonStatus.Text = FormatText(kProfileStatusLabel, {std::string_view(shown)});
}

void TProfiles::SetListFiles(const TProfilePaths& paths) {
    FProtectAndBoostGridFile = paths.ProtectAndBoostGridFile;
    FIgnoreGridFile = paths.IgnoreGridFile;
    FSuppressGridFile = paths.SuppressGridFile;
    FSuperBoostGridFile = paths.SuperBoostGridFile;
}

// Ends with the grid filled from the file, or cleared when the file is missing or unreadable. A
// missing file is the normal form of an empty list, as SaveProfile removes the file of a list
// without entries.
void TProfiles::LoadListFile(ui::TStringGrid& grid, const std::string& path) {
    if (!FileExists(path)) {
        grid.ClearRows(1);
    } else {
        std::string error;
        if (!LoadListGrid(path, grid, error)) {
            // The list starts empty; the unreadable file is kept beside it, since saving the
            // profile replaces or removes the list file.
            grid.ClearRows(1);
            std::error_code ec;
            std::filesystem::path backup = PathFromUtf8(path);
            // Appended, not swapped for the extension: "Work_ign.vlmo" is kept as
            // "Work_ign.vlmo.bak". A later failure overwrites the earlier copy, and a failed copy
            // is not reported.
            backup += ".bak";
            std::filesystem::copy_file(PathFromUtf8(path), backup, std::filesystem::copy_options::overwrite_existing, ec);
            w_.messages.MsgError(TMessageText{HtmlEscape(error)});  // a path is text, never font markers
        }
    }
    // Runs after all three outcomes, so what is built from the grid also follows a list that was
    // just cleared.
    w_.lists.ConstructStringOf(grid);
}

// An empty, unsafe or missing name falls back to "Standard", so the result is true in every case.
// The order matters: a control gets its value before the handler or hook that reads it is called.
bool TProfiles::LoadProfile(const std::string& name) {
    const std::string p = !name.empty() && ProfileExists(name) ? name : std::string(kStandardProfileName);
    const TProfilePaths paths = *ProfilePathsOf(folder_, p);  // the name exists, or is "Standard": safe
    const TIniFile ini(paths.ProfileFile);                   // a missing file reads as all defaults

    // A damaged file must not put the slider outside its range: with a range of 0 to 2, a stored 7
    // gives 2.
    w_.tbRookieExpoeriencedExpert.Position =
        std::clamp(ini.ReadInteger(kSettings, "Expert", 0), w_.tbRookieExpoeriencedExpert.Min, w_.tbRookieExpoeriencedExpert.Max);
    if (h_.WorkingModeChanged) h_.WorkingModeChanged();

    const bool boostOnly = ini.ReadBool(kSettings, "BoostOnly", false);
    w_.cbOnlyBoostAndProtect.Checked = boostOnly;
    // The protect-and-boost grid is left out because it stays in use in this mode. The other three
    // are only disabled; their rows are still loaded below and saved again.
    for (ui::TStringGrid* g : {&w_.lists.gridIgnore, &w_.lists.gridSuppress, &w_.lists.gridSuperBoost}) g->Enabled = !boostOnly;
    if (h_.RefreshActionPanel) h_.RefreshActionPanel();

    const bool autoOn = ini.ReadBool(kSettings, "AutoOptimize", false);
    w_.cbAutoOptimizeRegistered.Checked = autoOn;
    w_.tbMemoryLimitRegistered.Enabled = autoOn;
    w_.tbMemoryLimitRegistered.Position =
        SliderValue(w_.tbMemoryLimitRegistered, ini.ReadInteger(kSettings, "AutoOptimizeMemLimit", kDefaultMemLimit));
    w_.tbMemoryLimitRegisteredPositionChanged(w_.tbMemoryLimitRegistered.Position);

    // A period outside the spin edit's range (a damaged file) gives the default period.
    int seconds = ini.ReadInteger(kSettings, "OptimizationAfterSeconds", kDefaultOptimizationSeconds);
    if (seconds < kMinOptimizationSeconds || seconds > kMaxOptimizationSeconds) seconds = kDefaultOptimizationSeconds;
    w_.SetOptimizationAfterSeconds(seconds);
    w_.sedtOptimizeTimer.SetValue(seconds);
    w_.sedtOptimizeTimerChange();

    w_.tbCPULimitRegistered.Enabled = autoOn;
    w_.tbCPULimitRegistered.Position =
        SliderValue(w_.tbCPULimitRegistered, ini.ReadInteger(kSettings, "AutoOptimizeCPULimit", kDefaultCPULimit));
    w_.tbCPULimitRegisteredPositionChanged(w_.tbCPULimitRegistered.Position);
    if (autoOn) w_.cbAutoOptimizeRegisteredClick();

    // Must come before the four loads, which read their paths from these members.
    SetListFiles(paths);
    LoadListFile(w_.lists.gridProtectAndBoost, FProtectAndBoostGridFile);
    LoadListFile(w_.lists.gridIgnore, FIgnoreGridFile);
    LoadListFile(w_.lists.gridSuppress, FSuppressGridFile);
    LoadListFile(w_.lists.gridSuperBoost, FSuperBoostGridFile);

    if (h_.ApplyModeToMenu) h_.ApplyModeToMenu(w_.tbRookieExpoeriencedExpert.Position);
    // The name really loaded, not the one asked for. After a fallback, SaveActiveProfile then
    // writes to "Standard" and does not bring the missing profile back.
    SetActiveProfileName(p);
    w_.EnableAutoOptimize(w_.cbAutoOptimizeRegistered.Checked);
    return true;
}

// True means that the name was usable; the results of the writes are not passed on. Saving also
// makes the name the active one and points the list file members at its files.
bool TProfiles::SaveProfile(const std::string& name) {
    // A copy, because SaveActiveProfile passes a reference to the very string that
    // SetActiveProfileName assigns below.
    const std::string p = name.empty() ? std::string(kStandardProfileName) : name;
    const auto paths = ProfilePathsOf(folder_, p);
    if (!paths) return false;

    TIniFile ini(paths->ProfileFile);  // keeps whatever else the file holds
    ini.WriteBool(kSettings, "AutoOptimize", w_.cbAutoOptimizeRegistered.Checked);
    // The slider position is fractional but the file holds whole percent, rounded to the nearest:
    // 69.6 is stored as 70.
    ini.WriteInteger(kSettings, "AutoOptimizeMemLimit", std::llround(w_.tbMemoryLimitRegistered.Position));
    ini.WriteInteger(kSettings, "AutoOptimizeCPULimit", std::llround(w_.tbCPULimitRegistered.Position));
    ini.WriteBool(kSettings, "BoostOnly", w_.cbOnlyBoostAndProtect.Checked);
    ini.WriteInteger(kSettings, "OptimizationAfterSeconds", w_.OptimizationAfterSeconds());
    ini.WriteInteger(kSettings, "Expert", w_.tbRookieExpoeriencedExpert.Position);

    // Has to precede the table below, whose entries point at these members.
    SetListFiles(*paths);
    const std::pair<const ui::TStringGrid*, const std::string*> lists[] = {
        {&w_.lists.gridProtectAndBoost, &FProtectAndBoostGridFile},
        {&w_.lists.gridIgnore, &FIgnoreGridFile},
        {&w_.lists.gridSuppress, &FSuppressGridFile},
        {&w_.lists.gridSuperBoost, &FSuperBoostGridFile}};
    for (const auto& [grid, file] : lists) {
        // A grid with a single row counts as empty. Removing its file matters: an older list left
        // there would come back with the next load.
        if (grid->RowCount() < 2) {
            std::error_code ec;
            std::filesystem::remove(PathFromUtf8(*file), ec);  // an empty list keeps no file
        } else {
            (void)SaveListGrid(*file, *grid);  // housekeeping: a failed write is silent
        }
    }
    SetActiveProfileName(p);
    (void)ini.UpdateFile();  // written in one piece (temporary file, then renamed)
    return true;
}

// The profile file goes first, so if it is locked the lists stay complete. The first failure ends
// the loop.
bool TProfiles::DeleteProfileFiles(const std::string& name) {
    // Cleared even for a refused name, so that the delete handler cannot show the error of an
    // earlier attempt.
    LastDeleteError.clear();
    const auto paths = ProfilePathsOf(folder_, name);
    if (!paths) return false;
    for (const std::string* file : {&paths->ProfileFile, &paths->ProtectAndBoostGridFile, &paths->IgnoreGridFile,
                                    &paths->SuppressGridFile, &paths->SuperBoostGridFile}) {
        std::error_code ec;
        const auto p = PathFromUtf8(*file);
        if (!std::filesystem::exists(p, ec)) continue;
        // Only files: a folder of that name is not ours to remove.
        if (!std::filesystem::is_regular_file(p, ec) || !std::filesystem::remove(p, ec) || ec) {
            LastDeleteError =
                FormatMessageText(kProfileFileNotDeletedError, {std::string_view(HtmlEscape(*file))}).markup;
            return false;
        }
    }
    // Looks again instead of trusting the loop, where a path that could not be examined was
    // skipped like a missing one.
    return !FileExists(paths->ProfileFile);
}

void TProfiles::ReleaseProcesses() {
    w_.RestorePriorities();  // also wakes the processes this program suspended
    // Only tries the lock, so the UI thread does not wait for a holder of the table. If the lock
    // is taken, the entries stay.
    TTryLockGuard lock(w_.engine.FProcessCriticalSection);
    if (lock.owns()) w_.engine.FProcessInfoList.Clear();
}

bool TProfiles::ChangeProfile(const std::string& name, bool saveCurrentFirst) {
    TFlagUntilEnd refreshing(w_.flags.FRefreshingInProgess);
    w_.amtOptimize.Enabled = true;
    // Must run before the grids are cleared and loaded, since SaveProfile reads them; later it
    // would store empty lists or those of the new profile under the old name.
    if (saveCurrentFirst) (void)SaveProfile(ActiveProfileName());
    ReleaseProcesses();
    w_.lists.ClearListGrids();
    const bool loaded = LoadProfile(name);
    w_.flags.FProcessListNeedsFirstRefresh = true;
    // The scheduler's memory timer repeats the priority pass while this is false, so the new lists
    // are applied soon after the change.
    w_.flags.FFirstOptimizationAfterStartDone = false;
    return loaded;
}

// Rebuilds the items from the folder while keeping the selection. If the remembered profile has
// vanished, the text stays as it is; a text that matched no item is replaced by "Standard".
void TProfiles::FillProfileChoice() {
    const int selected = SelectedIndex();
    const std::optional<std::string> remembered =
        selected >= 0 ? std::optional<std::string>(c_.cbProfiles.Items[static_cast<std::size_t>(selected)]) : std::nullopt;

    auto& items = c_.cbProfiles.Items;
    items.assign(1, kStandardProfileName);
    std::error_code ec;
    // An unreadable folder sets ec at once and leaves only "Standard". The type check uses its own
    // error code, so one odd entry is skipped without ending the walk.
    for (std::filesystem::directory_iterator it(PathFromUtf8(folder_), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        const std::filesystem::path& file = it->path();
        const std::u8string ext = file.extension().u8string();
        if (!EqualsNoCaseAscii(std::string_view(reinterpret_cast<const char*>(ext.data()), ext.size()), kProfileFileExtension))
            continue;
        const std::u8string stem8 = file.stem().u8string();
        const std::string stem(reinterpret_cast<const char*>(stem8.data()), stem8.size());
        // "Standard" is already item 0; without this check its own file would list it twice.
        if (!IsSafeProfileName(stem) || SameName(stem, kStandardProfileName)) continue;
        items.push_back(stem);
    }
    if (remembered) Select(IndexOf(*remembered));
    else Select(0);
}

void TProfiles::SelectActiveProfile() {
    if (ActiveProfileName().empty()) return;
    const int index = IndexOf(ActiveProfileName());
    // Left alone when already selected, so a name typed in other letter case keeps its spelling.
    if (index >= 0 && index != SelectedIndex()) Select(index);
}

void TProfiles::EnsureStandardProfile() {
    const auto paths = ProfilePathsOf(folder_, kStandardProfileName);
    if (!paths || FileExists(paths->ProfileFile)) return;
    // The values a missing file reads as; no list files (its lists are empty).
    TIniFile ini(paths->ProfileFile);
    // These values repeat the defaults LoadProfile reads with; change both together, or "Standard"
    // behaves differently once its file exists.
    ini.WriteBool(kSettings, "AutoOptimize", false);
    ini.WriteInteger(kSettings, "AutoOptimizeMemLimit", kDefaultMemLimit);
    ini.WriteInteger(kSettings, "AutoOptimizeCPULimit", kDefaultCPULimit);
    ini.WriteBool(kSettings, "BoostOnly", false);
    ini.WriteInteger(kSettings, "OptimizationAfterSeconds", kDefaultOptimizationSeconds);
    ini.WriteInteger(kSettings, "Expert", 0);
    (void)ini.UpdateFile();  // housekeeping: a folder that cannot be written stays silent
}

// The selection comes last: it needs the filled box, and LoadProfile may have changed the active
// name to "Standard".
void TProfiles::LoadActiveProfile() {
    EnsureStandardProfile();
    FillProfileChoice();
    (void)LoadProfile(ActiveProfileName());
    SelectActiveProfile();
}

// ---- handlers ----

void TProfiles::w7btnChangeToProfileClick() {
    std::string name = c_.cbProfiles.Text;
    // A typed "standard" takes the fixed spelling, which then shows as the active name.
    if (EqualsNoCaseAscii(name, kStandardProfileName)) name = kStandardProfileName;
    if (!ProfileExists(name)) {
        w_.messages.MsgError(FormatMessageText(kProfileNotFoundError, {std::string_view(HtmlEscape(name))}));
        return;
    }
    (void)ChangeProfile(name, true);
    const int index = IndexOf(name);
    if (index >= 0) Select(index);
}

void TProfiles::w7btnSaveProfileClick() {
    const std::string text = c_.cbProfiles.Text;
    // SaveProfile reads an empty name as "Standard", so without this an empty box would overwrite
    // that profile.
    if (text.empty()) return;
    if (!IsSafeProfileName(text)) {
        w_.messages.MsgError(kChooseValidProfileError);  // a pasted name that cannot be a file name
        return;
    }
    (void)SaveProfile(text);
    if (IndexOf(text) < 0) c_.cbProfiles.Items.push_back(text);
    Select(IndexOf(text));
    SetActiveProfileName(text);
}

void TProfiles::w7btnDeleteProfileClick() {
    const int index = SelectedIndex();
    const std::string text = index > 0 ? c_.cbProfiles.Items[static_cast<std::size_t>(index)] : std::string();
    if (index == 0) {
        w_.messages.MsgError(kDeleteStandardProfileError);
        return;
    }
    // Does not return here. An empty text is refused by DeleteProfileFiles, while an item whose
    // profile file has vanished still loses its list files and its place in the box.
    if (TrimWhite(text).empty() || !ProfileExists(text)) w_.messages.MsgError(kChooseValidProfileError);
    if (!DeleteProfileFiles(text)) {
        if (!LastDeleteError.empty()) w_.messages.MsgError(TMessageText{LastDeleteError});
        return;
    }
    // The deleted profile was active, so change to "Standard" without saving: a save would write
    // the files just removed again.
    if (SameName(text, ActiveProfileName())) {
        Select(0);
        (void)ChangeProfile(c_.cbProfiles.Items.front(), false);
    } else if (const int active = IndexOf(ActiveProfileName()); active >= 0) {
        Select(active);
    } else {
        Select(0);
        (void)ChangeProfile(c_.cbProfiles.Items.front(), false);
    }
    auto& items = c_.cbProfiles.Items;
    // Erased last, by a fresh search. The test for more than 0 covers both "not found" and the
    // fixed first item.
    if (const int gone = IndexOf(text); gone > 0) items.erase(items.begin() + gone);
}

// Clears the lists in the window and leaves the sliders and options alone. SaveProfile is not
// called here.
void TProfiles::w7btnResetProfileClick() {
    const TMessageText question =
        FormatMessageText(kResetProfileQuestion, {std::string_view(HtmlEscape(ActiveProfileName()))});
    if (w_.messages.MsgQuestionWithID(question, kMsgIdResetProfile, ui::mrNo) != ui::mrYes) return;
    TFlagUntilEnd refreshing(w_.flags.FRefreshingInProgess);
    w_.lists.ClearListGrids();
    ReleaseProcesses();
    w_.flags.FFirstOptimizationAfterStartDone = false;
}

// Points to the button that fits the text: change for a name with a file, save for a new one. The
// active name without a file animates neither.
void TProfiles::cbProfilesChange() {
    const std::string text = c_.cbProfiles.Text;
    if (text.empty()) return;
    if (ProfileExists(text)) {
        if (h_.AnimateW7Button) h_.AnimateW7Button(c_.w7btnChangeToProfile);
    } else if (!SameName(text, ActiveProfileName())) {
        if (h_.AnimateW7Button) h_.AnimateW7Button(c_.w7btnSaveProfile);
    }
}

}  // namespace quillon
