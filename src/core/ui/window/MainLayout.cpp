/*
 * Turns a client size into the rectangles of the main window's controls in one pass and keeps no
 * state between calls. The title buttons are measured back from the right edge, the left panel
 * uses fixed columns, and the cards take the width that remains. Widths computed from leftover
 * space stop at zero in a narrow window.
 */
#include "ui/window/MainLayout.h"

#include <algorithm>

namespace quillon::ui {

TMainLayout ComputeMainLayout(int w, int h) {
    TMainLayout l;
    const int bw = kTitleButtonWidth, ch = kCaptionRowHeight;
    l.pnlTitle = {0, 0, w, kTitleHeight};
    l.Image1 = {4, 0, 36, 38};
    l.btnExitApplication = {w - bw, 0, bw, ch};
    l.btnMaximize = {w - 2 * bw, 0, bw, ch};
    l.btnMinimize = {w - 3 * bw, 0, bw, ch};
    l.btnExpandCollaps = {w - 4 * bw, 0, bw, ch};
    // The caption row's text ends 6 left of the four title buttons; the floor of 46 keeps the
    // caption width from turning negative. For w = 510 this is 510 - 184 - 6 = 320: the caption
    // gets its full 170 and the status label 320 - 216 - 4 = 100.
    const int captionRight = std::max(46, w - 4 * bw - 6);
    l.caption = {46, 0, std::min(kCaptionTextWidth, captionRight - 46), ch};
    l.lblQuillonStatus = {l.caption.Right() + 4, 0, std::max(0, captionRight - l.caption.Right() - 4), ch};
    // tool row
    const int ty = ch + 3, th = 23;
    l.btnSettings = {6, ty, 138, th};
    l.btnHelp = {148, ty, 28, th};
    l.btnApplicationDetect = {178, ty, 28, th};
    l.btnStartAssistent = {208, ty, 28, th};
    l.cbProfiles = {242, ty, 138, th};
    l.w7btnChangeToProfile = {384, ty, 26, th};
    l.w7btnSaveProfile = {412, ty, 26, th};
    l.w7btnDeleteProfile = {440, ty, 26, th};
    l.w7btnResetProfile = {468, ty, 26, th};
    l.progress = {500, ty, std::max(0, w - 500 - 130), th};
    l.lblNextAutoOptimizationTime = {w - 124, ch, 116, kTitleHeight - ch};

    // home panel
    const int top = kTitleHeight;
    l.pnlQuillon = {0, top, std::min(w, kLeftPanelWidth), h - top};
    l.memoryDisplay = {10, top + 10, 212, 212};
    l.lblModeOfOperation = {232, top + 10, 268, 20};
    l.tbRookieExpoeriencedExpert = {232, top + 32, 268, 56};
    l.freeRow = {232, top + 90, 268, 22};
    l.usedRow = {232, top + 113, 268, 22};
    l.allRow = {232, top + 136, 268, 22};
    l.ticker = {232, top + 159, 268, 18};
    l.amtOptimize = {232, top + 178, 268, 46};
    l.hlblOptimizationResult = {232, top + 225, 268, 34};
    l.bvlCPUCores = {10, top + 260, 490, 2};
    l.pnlBadGuys = {10, h - 132, 490, 126};
    l.lblMostMem = {10, h - 132, 490, 62};
    l.lblMostCPUNeeded = {10, h - 68, 490, 62};

    // cards
    l.cardsVisible = w > kLeftPanelWidth + 20;
    // A margin of 10 on both sides; cw reaches 1 at w = 531, the first width at which cardsVisible
    // is true.
    const int cx = kLeftPanelWidth + 10, cw = std::max(0, w - kLeftPanelWidth - 20);
    l.Cards = {kLeftPanelWidth, top, std::max(0, w - kLeftPanelWidth), h - top - kStatusBarHeight};
    l.Shape9 = {cx, top + 10, cw, 30};
    l.edtSearch = {cx + 30, top + 15, std::max(0, cw - 48), 20};  // ends 18 short of the frame's edge
    l.shpSizer = {cx, top + 46, cw, 4};
    // Ends at h - 128, which leaves 4 above hlblProtectAndIgnore at h - 124.
    l.gridProcesses = {cx, top + 46, cw, std::max(0, h - top - 46 - 104 - kStatusBarHeight)};
    l.hlblProtectAndIgnore = {cx, h - kStatusBarHeight - 100, cw, 92};
    l.StatusBar = {kLeftPanelWidth, h - kStatusBarHeight, std::max(0, w - kLeftPanelWidth), kStatusBarHeight};
    l.virusHeader = {cx, top + 10, cw, 34};
    l.btnCloseVirus = {cx + cw - 34, top + 12, 30, 30};
    l.pcSettingsTabs = {cx, top + 10, cw, 30};
    l.pcSettingsPage = {cx, top + 40, cw, std::max(0, h - top - 50 - kStatusBarHeight)};
    return l;
}

}  // namespace quillon::ui
