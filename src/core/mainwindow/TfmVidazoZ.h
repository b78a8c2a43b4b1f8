#pragma once
// The main window's logic: owner of the program's state, the control models, the timers and
// the engine's subsystems, exposing their operations and handlers by name. Portable; the Win32
// host binds the models to real controls and timers. UI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "engine/ListCommands.h"
#include "engine/OptimizationRun.h"
#include "engine/PriorityControl.h"
#include "engine/ProcessEngine.h"
#include "engine/RestoreJournal.h"
#include "engine/TreatmentLists.h"
#include "engine/WindowFlags.h"
#include "mainwindow/PlatformServices.h"
#include "mainwindow/NullServices.h"
#include "platform/SysMonitor.h"
#include "scheduler/Hotkey.h"
#include "scheduler/Scheduler.h"
#include "ui/Button.h"
#include "ui/Controls.h"
#include "ui/HotKeyField.h"
#include "ui/Image.h"
#include "ui/MetroButton.h"
#include "ui/PopupMenu.h"
#include "ui/ProgressIndicator.h"
#include "ui/RealTrackBar.h"
#include "ui/Screen.h"
#include "ui/SpinEdit.h"
#include "ui/Timer.h"
#include "ui/dialog/MessageDialogs.h"
#include "ui/grid/ProcessGrid.h"

namespace quillon {

inline constexpr const char* kMainWindowCaption = "Velmora Quillon Pro";
inline constexpr int kMainWindowMinWidth = 510;   // pixels at 96 DPI
inline constexpr int kMainWindowMinHeight = 600;  // pixels at 96 DPI
inline constexpr int kTitleAnimationImages = 5;   // images of the tray icon's image list

class TfmVidazoZ {
public:
    explicit TfmVidazoZ(TPlatformServices services);
    TfmVidazoZ(const TfmVidazoZ&) = delete;
    TfmVidazoZ& operator=(const TfmVidazoZ&) = delete;

    // ---- control models: home page and title bar ----
    ui::TTrackBar tbRookieExpoeriencedExpert{"tbRookieExpoeriencedExpert", 0, 2, 0};
    ui::TLabel lblMostMem{"lblMostMem"};
    ui::TLabel lblMostCPUNeeded{"lblMostCPUNeeded"};
    ui::TTrayIcon TrayIcon1{"TrayIcon1"};
    ui::TMetroButton amtOptimize{"amtOptimize", "Jetzt optimieren..."};
    ui::TLabel hlblOptimizationResult{"hlblOptimizationResult"};
    ui::TImage Image1{"Image1"};
    ui::TProgressIndicator piTitleBar{"piTitleBar"};
    ui::TLabel lblNextAutoOptimizationTime{"lblNextAutoOptimizationTime", "Opt. in 60 s"};
    ui::TPopupMenu pmGridProcesses{"pmGridProcesses"};
    ui::TScreen Screen;

    // ---- control models: settings page ----
    ui::TCheckBox cbOnlyBoostAndProtect{"cbOnlyBoostAndProtect"};
    ui::TCheckBox cbAutoOptimizeRegistered{"cbAutoOptimizeRegistered",
                                           "<b>Automatisch optimieren</b> bei Speicherauslastung"};
    ui::TRealTrackBar tbMemoryLimitRegistered;
    ui::TRealTrackBar tbCPULimitRegistered;
    ui::TSpinEdit sedtOptimizeTimer{"sedtOptimizeTimer", kMinOptimizationSeconds, kMaxOptimizationSeconds, "60"};
    ui::TLabel lblAllSeconds{"lblAllSeconds", "alle Sek."};
    ui::TLabel lblMaxCPULimit{"lblMaxCPULimit",
                              "<b>CPU Auslastung</b> die <u>maximal</u> vorliegen darf, damit optimiert wird"};
    ui::THotKeyField edtHKOptimize;
    ui::TCheckBox cbHotkeyOptimize{"cbHotkeyOptimize", "Tastaturkürzel aktivieren"};
    ui::TLabel lbl5{"lbl5", "HOTKEY Optimieren"};
    ui::TButton btnResetMessageIDArray{"btnResetMessageIDArray", "Ausgeblendete Nachrichten reaktivieren"};

    // ---- timers ----
    ui::TTimer tmrDoOptimize{"tmrDoOptimize", 1000, false};
    ui::TTimer tmrCalculateMemory{"tmrCalculateMemory", 2500, true};
    ui::TTimer tmrAfterOptimization{"tmrAfterOptimization", 3000, false};
    ui::TTimer tmrAnimate{"tmrAnimate", 250, false};

    // ---- hooks into parts of the window built elsewhere (each may stay empty) ----
    // Rebuilds the process grid from the table (calculate pass, table lock held); the first
    // rebuild that shows a process enables amtOptimize.
    void RefreshProcGrid();
    std::function<void()> OnRefreshProcGrid;  // the grid's drawing, bound by the host
    std::function<void(const std::string& html)> OnShowTickerText;
    std::function<void(double limit)> OnSetMemoryGaugeThreshold;

    // ---- state and subsystems ----
private:
    TNullServices nullServices_;  // stand-ins for services the host did not give
    IMessagePump& pump_;
    IDialogHost& dialogHost_;
    IHotkeyRegistrar& hotkeys_;

public:
    TWindowFlags flags;
    TTreatmentLists lists;
    TProcessEngine engine;
    TMessageDialogs messages;
    // What the engine has changed on other processes, for the start after a run that did not
    // end cleanly; no file until RestoreFromJournal binds one.
    TRestoreJournal journal;
    TPriorityControl priorities;
    TOptimizationRun optimizer;
    TListCommands listCommands;
    TScheduler scheduler;
    THotkeyControl hotkey;
    // The process grid of the home page, its search box and status bar.
    ui::TProcessGrid procGrid;

    // ---- process table ----
    void RefreshProcList(const IProcessListMonitor& monitor) { engine.RefreshProcList(monitor); }
    int FindProcessIndex(std::uint32_t pid) const { return engine.FindProcessIndex(pid); }
    // The process id the action menu recorded.
    std::uint32_t MenuPid() const { return static_cast<std::uint32_t>(pmGridProcesses.Tag); }

    // ---- priority control ----
    bool ApplyPriorities() { return priorities.ApplyPriorities(); }
    void RestorePriorities() { priorities.RestorePriorities(); }
    void miSuspendClick() { priorities.miSuspendClick(MenuPid()); }
    // At start, before the first priority pass: binds the journal file at `path`, gives what an
    // earlier run left changed in it back (see RestoreJournaledProcesses) and empties it. Returns
    // the line for the user, empty when nothing was restored. A damaged journal is dropped.
    std::string RestoreFromJournal(const std::string& path);

    // ---- memory optimisation ----
    void RunOptimization(bool doOptimize) { optimizer.RunOptimization(doOptimize); }
    void amtOptimizeClick() { RunOptimization(true); }
    void miShrinkClick() { optimizer.miShrinkClick(MenuPid()); }
    std::pair<std::int64_t, std::int64_t> SumWorkingSets() { return optimizer.SumWorkingSets(); }
    void ShowOptimizationResult() { optimizer.ShowOptimizationResult(); }
    bool OptimizationBusy() const { return flags.FOptimizationBusy; }
    void SetOptimizationBusy(bool busy) { flags.FOptimizationBusy = busy; }

    // ---- list commands ----
    void miBoostAndProtectClick() { listCommands.miBoostAndProtectClick(MenuPid()); }
    void miIgnoreClick() { listCommands.miIgnoreClick(MenuPid()); }
    void miSuperBoostClick() { listCommands.miSuperBoostClick(MenuPid()); }
    void miSupressClick() { listCommands.miSupressClick(MenuPid()); }

    // ---- scheduler ----
    void tmrDoOptimizeTimer() { scheduler.tmrDoOptimizeTimer(); }
    void tmrCalculateMemoryTimer() { scheduler.tmrCalculateMemoryTimer(); }
    void tmrAfterOptimizationTimer() { optimizer.tmrAfterOptimizationTimer(); }
    void tmrAnimateTimer();
    void cbAutoOptimizeRegisteredClick() { scheduler.cbAutoOptimizeRegisteredClick(); }
    void tbMemoryLimitRegisteredPositionChanged(double p) { scheduler.tbMemoryLimitRegisteredPositionChanged(p); }
    void tbCPULimitRegisteredPositionChanged(double p) { scheduler.tbCPULimitRegisteredPositionChanged(p); }
    void sedtOptimizeTimerChange() { scheduler.sedtOptimizeTimerChange(); }
    void EnableAutoOptimize(bool on) { scheduler.EnableAutoOptimize(on); }
    int OptimizationAfterSeconds() const { return scheduler.OptimizationAfterSeconds(); }
    void SetOptimizationAfterSeconds(int seconds) { scheduler.SetOptimizationAfterSeconds(seconds); }
    // The system monitor (not owned); null while there is none.
    void SetSysMon(ISysMonitor* monitor) { scheduler.FSysMon = monitor; }

    // ---- hotkey ----
    void ApplyHotkey(ui::THotKeyField& field, ui::TCheckBox& box, bool silent) { hotkey.ApplyHotkey(field, box, silent); }
    void PrepareInitialHotkeys() { hotkey.PrepareInitialHotkeys(); }
    void cbHotkeyOptimizeMouseUp() { hotkey.cbHotkeyOptimizeMouseUp(); }
    void cbHotkeyOptimizeKeyUp(unsigned key) { hotkey.cbHotkeyOptimizeKeyUp(key); }
    void edtHKOptimizeEnter() { hotkey.edtHKOptimizeEnter(); }
    void WMHotKey(int id) { hotkey.WMHotKey(id); }

    const TPlatformServices& services() const { return services_; }

private:
    TPlatformServices services_;
};

}  // namespace quillon
