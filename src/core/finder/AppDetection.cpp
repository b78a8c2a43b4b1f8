/*
 * Runs the finder session: a button click starts or stops the mouse hook, whose move events detect
 * a process and whose right click opens the action menu for it. Moves store the detected PID and
 * executable name and feed the name to the grid's search box, so the selection follows the
 * pointer. The click handler relies on the PID left by an earlier move and looks up its table row
 * again. Starting swaps the arrow cursor and shows the title bar panel; stopping undoes both.
 */
#include "finder/AppDetection.h"

#include <exception>

#include "ui/dialog/MessageDialogs.h"
#include "util/Text.h"

namespace quillon::finder {

TAppDetection::TAppDetection(TfmVidazoZ& fm, ui::TGridActions& actions, ui::TGlowButton& btnApplicationDetect,
                             hook::TMouseHook& AppDetectionHook, IFinderPlatform& platform)
    : fm_(fm), actions_(actions), button_(btnApplicationDetect), hook_(AppDetectionHook), platform_(platform) {}

void TAppDetection::btnApplicationDetectClick() {
    if (button_.Down) {
        fm_.messages.MsgInfoWithID(kFinderHowToText, kFinderHowToMessageID);
        fm_.procGrid.edtSearch.Text.clear();
        fm_.procGrid.edtSearchChange();
        if (SearchTextChanged) SearchTextChanged();
        if (!StartAppDetection()) StopAppDetection();
    } else {
        StopAppDetection();
    }
}

bool TAppDetection::StartAppDetection() {
    // Forgetting the last window makes the first one under the pointer count as new, even if the
    // previous session ended on it.
    FprevWindow = kNoWindow;
    FDetectedPID = 0;
    FDetectedExecutable.clear();
    const std::string path = FApplicationPath + kHookLibraryFileName;
    if (!platform_.FileExists(path)) {
        fm_.messages.MsgError(FormatMessageText(kHookFileMissingText, {std::string_view(HtmlEscape(path))}));
        return false;
    }
    try {
        // SetHookDLL refuses a new path while the hook runs; the throw sends that case to the
        // common error exit below.
        if (!hook_.SetHookDLL(path)) throw std::exception();
        // The system owns the cursor copy it is given; a system that cannot replace cursors
        // keeps the arrow and the finder still works.
        (void)platform_.ReplaceArrowCursor();
        const std::string error = hook_.Start();
        // Start returns an empty text on success. The cursor was already replaced by then, so a
        // failed start has to restore it here.
        if (!error.empty()) {
            platform_.RestoreSystemCursors();
            fm_.messages.MsgError(TMessageText{HtmlEscape(error)});
            return false;
        }
        fm_.piTitleBar.Visible = true;
        return true;
    } catch (...) {
        fm_.messages.MsgError(TMessageText{HtmlEscape(platform_.LastErrorText())});
        return false;
    }
}

bool TAppDetection::StopAppDetection() {
    // An inactive hook ends the call here, so a repeated stop does not touch the cursors or
    // caption again.
    if (!hook_.Active()) return false;
    try {
        platform_.RestoreSystemCursors();
        hook_.Stop();
        if (SetCaption) SetCaption(kMainWindowCaption);
        fm_.piTitleBar.Visible = false;
        button_.Down = false;
        return true;
    } catch (...) {
        fm_.messages.MsgError(TMessageText{HtmlEscape(platform_.LastErrorText())});
        return false;
    }
}

void TAppDetection::AppDetectionHookMouseMove(std::uint64_t sourceWindow, int, int) {
    std::uint64_t w = sourceWindow;
    // The outermost visible ancestor (the owner counts as an ancestor).
    for (int depth = 0; w != 0 && depth < 1000; ++depth) {
        // The climb ends below a missing or invisible parent; the depth limit ends it should the
        // parent chain form a loop.
        const std::uint64_t parent = platform_.ParentWindow(w);
        if (parent == 0 || !platform_.IsWindowVisible(parent)) break;
        w = parent;
    }
    if (w == 0 || !platform_.IsWindowVisible(w)) return;
    const std::uint32_t pid = platform_.WindowProcessId(w);
    // Quillon's own windows are skipped before FprevWindow is updated: moving from window A over
    // Quillon and back to A starts no second search.
    if (pid == platform_.CurrentProcessId()) return;
    if (w == FprevWindow) return;
    FprevWindow = w;
    if (platform_.WindowTitle(w).empty()) return;
    FDetectedPID = pid;
    // If the table is held, this window's search is skipped, but FDetectedPID is already set, so a
    // right click can still use it.
    TTryLockGuard lock(fm_.engine.FProcessCriticalSection);
    if (!lock.owns()) return;  // a refresh or an optimisation run holds the table
    try {
        const int index = fm_.FindProcessIndex(FDetectedPID);
        if (index < 0) return;
        FDetectedExecutable = std::string(ExtractFileName(fm_.engine.FProcessInfoList[index].processName));
        fm_.procGrid.edtSearch.Text = FDetectedExecutable;
        fm_.procGrid.edtSearchChange();
        if (SearchTextChanged) SearchTextChanged();
    } catch (...) {
    }
}

void TAppDetection::SelectPidCell(std::uint32_t pid) {
    const ui::TStringGrid& grid = fm_.procGrid.gridProcesses;
    const std::string wanted = std::to_string(pid);
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            if (grid.Cell(c, r) == wanted) return fm_.procGrid.SelectRow(r);
}

void TAppDetection::AppDetectionHookMouseClick(std::uint64_t sourceWindow, int x, int y, hook::TMouseButton button,
                                               hook::TMouseButtonMovement) {
    if (button != hook::mbRight) return;
    // The button's other events arrive while the menu is up: it is opened once.
    if (menuUp_) return;
    // The table may have changed since the move that stored the PID; a process no longer listed
    // ends the finder instead of opening a menu.
    if (FDetectedPID == 0 || fm_.FindProcessIndex(FDetectedPID) < 0) {
        StopAppDetection();
        return;
    }
    try {
        // The search goes by executable name, which several processes can share; the PID picks the
        // exact row.
        SelectPidCell(FDetectedPID);
        fm_.pmGridProcesses.Tag = FDetectedPID;
        ui::TActionMenu& menu = actions_.menu;
        menu.SideBarCaption = FDetectedExecutable;
        menu.EnableForMode(fm_.tbRookieExpoeriencedExpert.Position, fm_.cbOnlyBoostAndProtect.Checked);
        menu.CheckListItem(fm_.lists.GetListKind(fm_.engine.FProcessInfoList[fm_.FindProcessIndex(FDetectedPID)].processName));
        int px = x, py = y;
        // The menu opens at the window's top left corner. Without a rectangle it opens at the
        // click point, set again because the call may have altered px and py.
        if (!platform_.WindowTopLeft(sourceWindow, px, py)) {
            px = x;
            py = y;
        }
        menu.SetVisible("miCancel", true);
        menu.SetVisible("miCancelBreak", true);
        actions_.pmGridProcessesPopup();
        menuUp_ = true;
        const std::string chosen = ShowMenuAt ? ShowMenuAt(px, py) : std::string();
        menuUp_ = false;
        actions_.pmGridProcessesClose();  // ends the finder
        if (!chosen.empty()) actions_.ClickItem(chosen);
    } catch (...) {
        // Cleared here too, or an exception while the menu is up would block every later right
        // click.
        menuUp_ = false;
        StopAppDetection();
    }
}

}  // namespace quillon::finder
