#pragma once
// The settings file of the user data folder: the options that are not part of a profile, the
// hidden-message choices and the last profile's name. Read once at start-up into the window's
// controls, written back once at shutdown. UI thread only.
//
//   [General]        VadazoVovKey1 (first-start marker)
//   [Access]         Last Used, Crash, LastCheck, ShowMain
//   [Messages]       Rookie, 0..99 (show message), 0res..99res (stored answer)
//   [Settings]       Autoupdate, ShowBalloon, SplitterLists, SplitterListsRight, GUIMode
//   [Hotkeys]        Optimize (shortcut text, "Strg+Alt+O")
//   [Hotkey Status]  Optimize
//   [Profile]        LastProfile
//   [ListSplitter]   splitterLists (written when the splitter is dragged; not read)

#include <functional>
#include <memory>
#include <string>

#include "engine/TreatmentLists.h"
#include "engine/WindowFlags.h"
#include "settings/DateTimeText.h"
#include "settings/IniFile.h"
#include "ui/Button.h"
#include "ui/Controls.h"
#include "ui/HotKeyField.h"
#include "ui/RealTrackBar.h"
#include "ui/dialog/MessageDialogs.h"

namespace quillon {

inline constexpr int kDefaultSplitterLists = 180;    // pixels
inline constexpr int kDefaultAnswerWith = 6;         // Ja
inline constexpr int kBalloonCountAfterReset = 2;
inline constexpr const char* kDefaultProfileName = "Standard";
inline constexpr const char* kListSplitterSection = "ListSplitter";

inline constexpr const char* kResetToDefaultQuestion =
    "Sind Sie sicher, dass Sie alle Einstellungen auf die <b>Startwerte</b> zurücksetzen möchten?";
inline constexpr const char* kResetListsQuestion =
    "Möchten Sie zusätzlich die Listen mit Programmen auf der Registerkarte <b>Behandlung von Anwendungen</b> "
    "leeren?";

// The window's models the settings are read into and written from. None is owned; all outlive
// the store.
struct TSettingsViews {
    TMessageDialogs& messages;  // FMessageIDArray and the reset's questions
    ui::TButton& btnResetMessageIDArray;
    int& balloonCount;  // tray balloons shown on minimising
    ui::TCheckBox& cbVLRD_AutoCheckUpdate;
    ui::TCheckBox& cbOptionShowBalloon;
    int& gridProtectAndBoostHeight;  // pixels at 96 DPI
    int& gridSuperBoostHeight;
    ui::THotKeyField& edtHKOptimize;
    ui::TCheckBox& cbHotkeyOptimize;
    ui::TRealTrackBar& tbMemoryLimitRegistered;
    ui::TRealTrackBar& tbCPULimitRegistered;
    ui::TCheckBox& cbOnlyBoostAndProtect;
    TTreatmentLists& lists;
    TWindowFlags& flags;
};

// Other parts of the window the store reaches. Each may stay empty.
struct TSettingsHooks {
    // Heights of the panels pnlListsLeft and pnlListRight (pixels at 96 DPI).
    std::function<int()> ListsLeftPanelHeight;
    std::function<int()> ListsRightPanelHeight;
    // The look (0 qngkClassic, 1 qngkClassicBlue, 2 qngkModern).
    std::function<int()> GetGUIMode;
    std::function<void(int)> SetGUIMode;
    // Asks whether the start-with-Windows task exists and sets its button's caption.
    std::function<void()> RefreshAutostartCaption;
    // Fills the profile choice, loads the profile named FActiveProfileName (falling back to
    // "Standard" and correcting the name when it has no file) and selects it.
    std::function<void()> LoadActiveProfile;
    std::function<void()> SaveActiveProfile;
    // Position-changed events of the limit sliders.
    std::function<void(double)> MemoryLimitPositionChanged;
    std::function<void(double)> CPULimitPositionChanged;
    // The only-protect option went off: the other lists are enabled again, the action panel
    // is refreshed.
    std::function<void()> OnlyProtectSwitchedOff;
};

class TSettingsStore {
public:
    TSettingsStore(TSettingsViews views, TSettingsHooks hooks);
    TSettingsStore(const TSettingsStore&) = delete;
    TSettingsStore& operator=(const TSettingsStore&) = delete;

    // ---- start-up, in this order ----
    // Opens the settings file (FIniFileName) and writes Access/Last Used.
    void OpenSettingsFile(const std::string& iniFileName, const TDateTime& now);
    void LoadSettings();
    // Reads Access/LastCheck (default `now`) and Access/ShowMain; writes Access/Crash as true.
    void ReadAccessValues(const TDateTime& now);
    // The first-start marker: true once, at the first start (then written as false).
    bool IsFirstStart();
    // Hands what start-up wrote to the disk at once.
    bool Flush();
    // The settings file could not be read and not be kept as a copy either: it stays as it is
    // and the program runs with the defaults without saving them.
    bool SettingsFileKept() const;
    const std::string& SettingsFileName() const;

    // The splitter between the first two lists was dragged: its own persistence writes the
    // position under ListSplitter (value name = the splitter's name) to disk at once.
    void WriteSplitterPosition(const std::string& splitterName, int position);

    // ---- shutdown ----
    void SaveSettings();
    // SaveSettings, then write and close the file; a second call finds it closed and does
    // nothing. Returns false when the file could not be written.
    bool FinalSave();

    // ---- handlers ----
    void ResetMessageIDs();
    void btnResetMessageIDArrayClick() { ResetMessageIDs(); }
    void btnResetToDefaultClick();

    bool IsOpen() const { return FAppIniFile != nullptr; }
    const TIniFile* File() const { return FAppIniFile.get(); }

    std::string FActiveProfileName = kDefaultProfileName;
    std::string FLastCheck;      // Access/LastCheck as read at start (date-time text)
    bool FShowMain = false;      // Access/ShowMain as read at start

private:
    TSettingsViews v_;
    TSettingsHooks h_;
    std::unique_ptr<TIniFile> FAppIniFile;  // open from start-up until FinalSave
};

}  // namespace quillon
