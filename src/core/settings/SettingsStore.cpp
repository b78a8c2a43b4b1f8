/*
 * Moves settings between the open TIniFile and the window's controls, which it reaches through
 * references and optional hooks. OpenSettingsFile has to come first, since without a file the
 * loading and saving methods return at once; LoadSettings and ReadAccessValues then fill the
 * controls and members that SaveSettings later writes out. Changes stay in memory until Flush,
 * WriteSplitterPosition or FinalSave stores the whole file, and FinalSave also closes it.
 */
#include "settings/SettingsStore.h"

#include <algorithm>

#include "scheduler/ShortCut.h"

namespace quillon {

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kAccess = "Access";
constexpr const char* kMessages = "Messages";
constexpr const char* kSettings = "Settings";
constexpr const char* kHotkeys = "Hotkeys";
constexpr const char* kHotkeyStatus = "Hotkey Status";
constexpr const char* kProfile = "Profile";
constexpr const char* kOptimize = "Optimize";

constexpr double kDefaultMemoryLimit = 70;
constexpr double kDefaultCPULimit = 40;
constexpr int kDefaultGUIMode = 1;  // qngkClassicBlue

std::string ResKey(int id) { return std::to_string(id) + "res"; }

}  // namespace

TSettingsStore::TSettingsStore(TSettingsViews views, TSettingsHooks hooks) : v_(views), h_(std::move(hooks)) {}

void TSettingsStore::OpenSettingsFile(const std::string& iniFileName, const TDateTime& now) {
    FAppIniFile = std::make_unique<TIniFile>(iniFileName);
    FAppIniFile->WriteString(kAccess, "Last Used", DateTimeToText(now));
}

void TSettingsStore::LoadSettings() {
    if (!FAppIniFile) return;
    const TIniFile& ini = *FAppIniFile;
    TMessageIDArray& ids = v_.messages.FMessageIDArray;

    for (TMessageIDRecord& rec : ids) rec.DoShow = true;
    if (ini.SectionExists(kMessages)) {
        for (int i = 0; i < kMessageIDCount; ++i) {
            TMessageIDRecord& rec = ids[static_cast<std::size_t>(i)];
            rec.DoShow = ini.ReadBool(kMessages, std::to_string(i), true);
            rec.AnswerWith = ini.ReadInteger(kMessages, ResKey(i), kDefaultAnswerWith);
        }
        v_.btnResetMessageIDArray.Enabled = v_.messages.AnyMessageSwitchedOff();
    } else {
        v_.btnResetMessageIDArray.Enabled = false;  // the stored answers stay as they are
    }

    v_.balloonCount = ini.ReadInteger(kMessages, "Rookie", 0);
    v_.cbVLRD_AutoCheckUpdate.Checked = ini.ReadBool(kSettings, "Autoupdate", false);
    v_.cbOptionShowBalloon.Checked = ini.ReadBool(kSettings, "ShowBalloon", true);

    // A list never takes more than half of its panel (a height stored on a larger window).
    const auto listHeight = [&ini](const char* key, const std::function<int()>& panelHeight) {
        int h = ini.ReadInteger(kSettings, key, kDefaultSplitterLists);
        // With a stored height of 180 and a panel of 300 the list gets 150; without the hook the
        // stored height is used uncut.
        if (panelHeight) h = std::min(h, panelHeight() / 2);
        return h;
    };
    v_.gridProtectAndBoostHeight = listHeight("SplitterLists", h_.ListsLeftPanelHeight);
    v_.gridSuperBoostHeight = listHeight("SplitterListsRight", h_.ListsRightPanelHeight);

    if (h_.RefreshAutostartCaption) h_.RefreshAutostartCaption();

    // A missing entry takes the field's current shortcut through text and back, so that both cases
    // share the parse below; text that is no shortcut sets the hotkey to 0.
    const std::string hotkey = ini.ReadString(kHotkeys, kOptimize, ShortCutToText(v_.edtHKOptimize.HotKey));
    v_.edtHKOptimize.HotKey = TextToShortCut(hotkey);

    if (h_.SetGUIMode) h_.SetGUIMode(ini.ReadInteger(kSettings, "GUIMode", kDefaultGUIMode));
    v_.cbHotkeyOptimize.Checked = ini.ReadBool(kHotkeyStatus, kOptimize, false);

    // The name must be set before the hook runs, because the hook loads the profile named here and
    // may correct the name.
    FActiveProfileName = ini.ReadString(kProfile, "LastProfile", kDefaultProfileName);
    if (h_.LoadActiveProfile) h_.LoadActiveProfile();
}

void TSettingsStore::ReadAccessValues(const TDateTime& now) {
    if (!FAppIniFile) return;
    // A stored time that is no date-time reads as the time of this start.
    const auto stored = TextToDateTime(FAppIniFile->ReadString(kAccess, "LastCheck", ""));
    // Formatting the parsed value again brings a short entry to the full form: "1.2.2024" becomes
    // "01.02.2024 00:00:00".
    FLastCheck = DateTimeToText(stored ? *stored : now);
    FShowMain = FAppIniFile->ReadBool(kAccess, "ShowMain", false);
    FAppIniFile->WriteBool(kAccess, "Crash", true);
}

bool TSettingsStore::IsFirstStart() {
    if (!FAppIniFile) return false;
    // A missing key reads as true, so a new or unreadable settings file counts as a first start;
    // the false written next outlasts this run once the file is stored.
    if (!FAppIniFile->ReadBool(kGeneral, "VadazoVovKey1", true)) return false;
    FAppIniFile->WriteBool(kGeneral, "VadazoVovKey1", false);
    return true;
}

bool TSettingsStore::Flush() { return FAppIniFile && FAppIniFile->UpdateFile(); }

bool TSettingsStore::SettingsFileKept() const { return FAppIniFile && FAppIniFile->UnreadableKept(); }

const std::string& TSettingsStore::SettingsFileName() const {
    // Gives the returned reference something to refer to while no file is open. With an open file
    // it refers into the TIniFile and ends with FinalSave.
    static const std::string none;
    return FAppIniFile ? FAppIniFile->FileName() : none;
}

void TSettingsStore::WriteSplitterPosition(const std::string& splitterName, int position) {
    if (!FAppIniFile) return;
    // UpdateFile writes the whole document, so other changes still waiting in memory go to disk as
    // well.
    FAppIniFile->WriteInteger(kListSplitterSection, splitterName, position);
    FAppIniFile->UpdateFile();
}

// Takes the current state of the controls and members, so LoadSettings and ReadAccessValues must
// have run before; otherwise initial values, such as an empty FLastCheck, replace what the file
// held.
void TSettingsStore::SaveSettings() {
    if (!FAppIniFile) return;
    TIniFile& ini = *FAppIniFile;
    ini.WriteInteger(kMessages, "Rookie", v_.balloonCount);
    ini.WriteInteger(kSettings, "SplitterLists", v_.gridProtectAndBoostHeight);
    ini.WriteInteger(kSettings, "SplitterListsRight", v_.gridSuperBoostHeight);
    ini.WriteInteger(kSettings, "GUIMode", h_.GetGUIMode ? h_.GetGUIMode() : kDefaultGUIMode);
    for (int i = 0; i < kMessageIDCount; ++i) {
        const TMessageIDRecord& rec = v_.messages.FMessageIDArray[static_cast<std::size_t>(i)];
        ini.WriteBool(kMessages, std::to_string(i), rec.DoShow);
        ini.WriteInteger(kMessages, ResKey(i), rec.AnswerWith);
    }
    ini.WriteBool(kSettings, "ShowBalloon", v_.cbOptionShowBalloon.Checked);
    ini.WriteBool(kSettings, "Autoupdate", v_.cbVLRD_AutoCheckUpdate.Checked);
    ini.WriteString(kAccess, "LastCheck", FLastCheck);
    ini.WriteBool(kAccess, "ShowMain", FShowMain);
    ini.WriteString(kHotkeys, kOptimize, ShortCutToText(v_.edtHKOptimize.HotKey));
    ini.WriteBool(kHotkeyStatus, kOptimize, v_.cbHotkeyOptimize.Checked);
    ini.WriteString(kProfile, "LastProfile", FActiveProfileName);
    if (h_.SaveActiveProfile) h_.SaveActiveProfile();
}

bool TSettingsStore::FinalSave() {
    if (!FAppIniFile) return true;
    SaveSettings();
    const bool written = FAppIniFile->UpdateFile();
    // The file is closed even if writing failed, so the write cannot be retried and a second call
    // returns true; the first result is the one to act on.
    FAppIniFile.reset();
    return written;
}

void TSettingsStore::ResetMessageIDs() {
    for (TMessageIDRecord& rec : v_.messages.FMessageIDArray) {
        rec.DoShow = true;
        rec.AnswerWith = kDefaultAnswerWith;
    }
    v_.btnResetMessageIDArray.Enabled = false;
    v_.balloonCount = kBalloonCountAfterReset;
}

void TSettingsStore::btnResetToDefaultClick() {
    if (v_.messages.MsgQuestion(kResetToDefaultQuestion) == ui::mrYes) {
        // Each slider is set before its hook is called, so a handler that looks at the control
        // finds the new limit.
        v_.tbMemoryLimitRegistered.Position = kDefaultMemoryLimit;
        if (h_.MemoryLimitPositionChanged) h_.MemoryLimitPositionChanged(kDefaultMemoryLimit);
        v_.tbCPULimitRegistered.Position = kDefaultCPULimit;
        if (h_.CPULimitPositionChanged) h_.CPULimitPositionChanged(kDefaultCPULimit);
        v_.cbOnlyBoostAndProtect.Checked = false;
        if (h_.OnlyProtectSwitchedOff) h_.OnlyProtectSwitchedOff();
        v_.cbOptionShowBalloon.Checked = true;
        ResetMessageIDs();
    }
    // Asked whatever the first answer was, so the lists can be cleared while the other settings
    // stay.
    if (v_.messages.MsgQuestion(kResetListsQuestion) == ui::mrYes) {
        v_.lists.ClearListGrids();
        v_.flags.FFirstOptimizationAfterStartDone = false;
    }
}

}  // namespace quillon
