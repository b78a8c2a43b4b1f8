#pragma once
// Where the main window's controls sit for a client size, in pixels at 96 DPI. The left part
// (pnlQuillon, 510 wide) is fixed; the cards at the right stretch with the window; the
// top-consumer panel is anchored to the bottom.

#include "ui/Geometry.h"

namespace quillon::ui {

inline constexpr int kTitleHeight = 66;        // pnlTitle: caption row and tool row
inline constexpr int kCaptionRowHeight = 38;
inline constexpr int kLeftPanelWidth = 510;    // pnlQuillon
inline constexpr int kTitleButtonWidth = 46;
inline constexpr int kStatusBarHeight = 24;
inline constexpr int kCaptionTextWidth = 170;  // "Velmora Quillon Pro", 15 pixels bold

struct TMainLayout {
    // title bar
    TBounds pnlTitle, Image1, caption, btnExitApplication, btnMaximize, btnMinimize, btnExpandCollaps;
    TBounds btnSettings, btnHelp, btnApplicationDetect, btnStartAssistent, progress, cbProfiles, w7btnChangeToProfile, w7btnSaveProfile,
        w7btnDeleteProfile, w7btnResetProfile, lblNextAutoOptimizationTime;
    // The active profile ("Aktiv: ..."), in the caption row right of the caption; in the
    // collapsed window the update notice takes this place (it has no status bar).
    TBounds lblQuillonStatus;
    // home panel (left)
    TBounds pnlQuillon, memoryDisplay, lblModeOfOperation, tbRookieExpoeriencedExpert;
    TBounds freeRow, usedRow, allRow, amtOptimize, hlblOptimizationResult, bvlCPUCores, pnlBadGuys, lblMostMem, lblMostCPUNeeded;
    // The result ticker: the strip between the memory rows and the optimise button, covering
    // neither.
    TBounds ticker;
    // cards (right)
    TBounds Cards, Shape9, edtSearch, gridProcesses, shpSizer, hlblProtectAndIgnore, StatusBar;
    TBounds virusHeader, btnCloseVirus;
    TBounds pcSettingsTabs, pcSettingsPage;
    bool cardsVisible = false;  // the window is wider than its left part
};

TMainLayout ComputeMainLayout(int clientWidth, int clientHeight);

}  // namespace quillon::ui
