/*
 * Wires the control models, platform services and subsystems of the main window together, then
 * sets the controls' start state and connects the timers. Subsystems reach each other through
 * callbacks into this object: the scheduler starts optimisation runs and priority passes, the
 * priority control switches the automatic mode, and the optimiser has the grid rebuilt. Beyond
 * this wiring, the grid refresh, the journal restore and the title animation have logic of their
 * own here.
 */
#include "mainwindow/TfmVidazoZ.h"

#include "scheduler/ShortCut.h"

namespace quillon {

// Members are built in the order the class declares them, not the order of this list. The lambda
// given to priorities uses scheduler, which is built later, so it must not run during
// construction. A missing pump, dialog host or hotkey registrar is replaced by nullServices_, so
// those references are bound either way.
TfmVidazoZ::TfmVidazoZ(TPlatformServices services)
    : pump_(services.messagePump ? *services.messagePump : nullServices_),
      dialogHost_(services.dialogHost ? *services.dialogHost : nullServices_),
      hotkeys_(services.hotkeys ? *services.hotkeys : nullServices_),
      lists(services.locale, flags),
      engine(flags, lists, services.processOps, services.locale,
             TProcessEngineViews{tbRookieExpoeriencedExpert, cbOnlyBoostAndProtect, lblMostMem,
                                 lblMostCPUNeeded, TrayIcon1}),
      messages(dialogHost_, btnResetMessageIDArray, services.screenDpiY, &pump_),
      priorities(engine, lists, flags, services.processOps, services.locale, messages,
                 TPriorityControlViews{cbOnlyBoostAndProtect, amtOptimize, tmrDoOptimize},
                 [this](bool on) { scheduler.EnableAutoOptimize(on); }),
      optimizer(engine, flags, services.processOps, services.locale, pump_,
                TOptimizationViews{cbOnlyBoostAndProtect, amtOptimize, hlblOptimizationResult, Image1, TrayIcon1,
                                   piTitleBar, tmrAnimate, tmrAfterOptimization, Screen},
                TOptimizationHooks{[this] { RefreshProcGrid(); },
                                   [this](const std::string& html) {
                                       // Checked at each call, so the host may bind the hook after
                                       // construction; calling an empty std::function would throw.
                                       if (OnShowTickerText) OnShowTickerText(html);
                                   }}),
      listCommands(engine, lists, messages),
      scheduler(flags, services.locale,
                TSchedulerViews{tbRookieExpoeriencedExpert, cbAutoOptimizeRegistered, tbMemoryLimitRegistered,
                                tbCPULimitRegistered, sedtOptimizeTimer, lblAllSeconds, lblMaxCPULimit,
                                lblNextAutoOptimizationTime, tmrDoOptimize},
                TSchedulerActions{[this](bool doOptimize) { RunOptimization(doOptimize); },
                                  [this] { return ApplyPriorities(); },
                                  [this](double limit) {
                                      if (OnSetMemoryGaugeThreshold) OnSetMemoryGaugeThreshold(limit);
                                  }}),
      hotkey(hotkeys_, messages, edtHKOptimize, cbHotkeyOptimize, [this] { RunOptimization(true); }),
      procGrid(engine.FProcessInfoList, flags, services.locale, cbOnlyBoostAndProtect),
      services_(services) {
    lblMostMem.Text = kMostMemPendingText;
    lblMostCPUNeeded.Text = kMostCPUPendingText;

    // The optimise button waits for the first table refresh to show a process.
    amtOptimize.Enabled = false;
    // The first animation tick shows the picture Tag holds: from 2 the sequence runs 2, 3, 4, 0, 1
    // and repeats, unless Tag is set elsewhere.
    Image1.Tag = 2;
    lblNextAutoOptimizationTime.Hint =
        "Nächste Speicheroptimierung, sofern Schwellwerte für Speicher- und CPU-Last erreicht sind";
    lblNextAutoOptimizationTime.Visible = false;

    tbMemoryLimitRegistered = ui::TRealTrackBar{
        "tbMemoryLimitRegistered", 35, 90, 70, 5, 5, "%g %%", "%.2f",
        "Stellen Sie ein, ab welcher Speicherauslastung automatisch eine Optimierung ausgeführt werden soll,", true,
        false};
    tbCPULimitRegistered = ui::TRealTrackBar{
        "tbCPULimitRegistered", 5, 70, 40, 5, 5, "%g %%", "%.2f",
        "Welche Auslastung der CPU darf höchsten vorliegen, damit eine automatische Optimierung ausgeführt.", true,
        false};
    sedtOptimizeTimer.Enabled = false;

    edtHKOptimize.Name = "edtHKOptimize";
    edtHKOptimize.HotKey = ShortCut('O', scCtrl | scAlt);
    edtHKOptimize.Tag = kOptimizeHotkeyTag;
    edtHKOptimize.Hint = "Hotkey für Optimieren|Mit dieser Tastenkombination können Sie die Optimierung aufrufen";
    cbHotkeyOptimize.Hint = "De-/Aktiviert den zugehörigen Hotkey";
    btnResetMessageIDArray.Enabled = false;

    // journal is declared before priorities and so is destroyed after it, which keeps this pointer
    // valid.
    priorities.SetJournal(&journal);

    // Bound last, when the subsystems the handlers call exist. The lambdas capture this, which is
    // one reason the window must not be copied.
    tmrDoOptimize.OnTimer = [this] { tmrDoOptimizeTimer(); };
    tmrCalculateMemory.OnTimer = [this] { tmrCalculateMemoryTimer(); };
    tmrAfterOptimization.OnTimer = [this] { tmrAfterOptimizationTimer(); };
    tmrAnimate.OnTimer = [this] { tmrAnimateTimer(); };
}

void TfmVidazoZ::RefreshProcGrid() {
    procGrid.RefreshProcGrid();
    // Once the grid has shown a process, the engine has something to work on and the
    // optimise button opens.
    if (flags.FProcessListNeedsFirstRefresh && procGrid.gridProcesses.RowCount() > 1) {
        // Cleared so that later refreshes leave amtOptimize.Enabled alone.
        flags.FProcessListNeedsFirstRefresh = false;
        amtOptimize.Enabled = true;
    }
    if (OnRefreshProcGrid) OnRefreshProcGrid();
}

std::string TfmVidazoZ::RestoreFromJournal(const std::string& path) {
    const std::vector<TJournalRecord> left = journal.Open(path);
    const int restored = RestoreJournaledProcesses(left, services_.processOps);
    // Runs however many were restored: with three records and two successes the text is built from
    // 2, and the third record is dropped as well.
    journal.Clear();
    return JournalRestoreText(restored);
}

void TfmVidazoZ::tmrAnimateTimer() {
    Image1.PictureIndex = static_cast<int>(Image1.Tag);
    Image1.Tag = (Image1.Tag + 1) % kTitleAnimationImages;
}

}  // namespace quillon
