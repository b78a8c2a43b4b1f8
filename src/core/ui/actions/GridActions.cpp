#include "ui/actions/GridActions.h"

#include "ui/HtmlText.h"
#include "ui/grid/GridCells.h"
#include "util/Text.h"

namespace quillon::ui {

namespace {

// A process id of 4 or lower is the idle or the system process: no top-consumer action.
constexpr std::int64_t kLowestActionPid = 4;

}  // namespace

TGridActions::TGridActions(TfmVidazoZ& fm, TLabel& hlblProtectAndIgnore) : fm_(fm), panel_(hlblProtectAndIgnore) {}

std::uint32_t TGridActions::PidOfRow(int row) const {
    long long value = 0;
    const std::string& cell = fm_.procGrid.gridProcesses.Cell(kColPid, row);
    if (!ParseInt64(cell, value) || value < 0 || value > 0xFFFFFFFFLL) return 0;
    return static_cast<std::uint32_t>(value);
}

// ---- the menu ----

void TGridActions::gridProcessesRightClickCell(int row, int col) {
    const std::uint32_t pid = PidOfRow(row);
    fm_.pmGridProcesses.Tag = pid;
    if (!InTable(pid)) return;
    menu.EnableForMode(fm_.tbRookieExpoeriencedExpert.Position, fm_.cbOnlyBoostAndProtect.Checked);
    menu.SideBarCaption = HTMLToPlainText(fm_.procGrid.gridProcesses.Cell(kColName, row));
    // The list the application is on already carries the check mark (choosing it again takes
    // the application off).
    menu.CheckListItem(fm_.lists.GetListKind(fm_.engine.FProcessInfoList[fm_.FindProcessIndex(pid)].processName));
    // The application finder shows these two; the grid does not.
    menu.SetVisible("miCancel", false);
    menu.SetVisible("miCancelBreak", false);
    fm_.procGrid.FIamShowingGridPopup = true;
    pmGridProcessesPopup();
    const std::string chosen = ShowMenu ? ShowMenu(row, col) : std::string();
    pmGridProcessesClose();
    fm_.procGrid.FIamShowingGridPopup = false;
    // The chosen item runs after the menu has closed, as a menu command does.
    if (!chosen.empty()) ClickItem(chosen);
}

void TGridActions::pmGridProcessesPopup() { fm_.flags.FBlockRefresher = true; }

void TGridActions::pmGridProcessesClose() {
    fm_.procGrid.FIamShowingGridPopup = false;
    fm_.flags.FBlockRefresher = false;
    if (StopAppDetection) StopAppDetection();
}

void TGridActions::ClickItem(std::string_view name) {
    const TActionMenuItem* item = menu.Find(name);
    if (!item || item->Separator || !item->Enabled) return;
    // Each handler looks the tag's process up itself and does nothing when it has gone.
    if (name == "miBoostAndProtect") fm_.miBoostAndProtectClick();
    else if (name == "miSupress") fm_.miSupressClick();
    else if (name == "miIgnore") fm_.miIgnoreClick();
    else if (name == "miShrink") fm_.miShrinkClick();
    else if (name == "miSuperBoost") fm_.miSuperBoostClick();
    else if (name == "miGoogleSuche") miGoogleSucheClick();
    else if (name == "miVirusCheck") miVirusCheckClick();
    else if (name == "miSuspend") fm_.miSuspendClick();
    // miCancel only closes the menu.
}

void TGridActions::miGoogleSucheClick() {
    const int index = fm_.FindProcessIndex(fm_.MenuPid());
    if (index < 0) return;
    OpenWebSearch(std::string(ExtractFileName(fm_.engine.FProcessInfoList[index].processName)));
}

void TGridActions::miVirusCheckClick() {
    const std::uint32_t pid = fm_.MenuPid();
    if (InTable(pid) && VirusCheck) VirusCheck(pid);
}

// ---- info panel and links ----

std::string TGridActions::BuildActionPanelHTML() const {
    return ui::BuildActionPanelHTML(fm_.tbRookieExpoeriencedExpert.Position, fm_.cbOnlyBoostAndProtect.Checked);
}

void TGridActions::UpdateOnlyProtectControls(bool onlyProtect) {
    for (TStringGrid* g : {&fm_.lists.gridIgnore, &fm_.lists.gridSuppress, &fm_.lists.gridSuperBoost})
        g->Enabled = !onlyProtect;
    panel_.Text = BuildActionPanelHTML();
}

void TGridActions::hlblProtectAndIgnoreAnchorClick(TLinkSender sender, const std::string& anchor) {
    if (sender == TLinkSender::InfoPanel) {
        struct Link {
            std::string_view anchor, item;
        };
        static constexpr Link kLinks[] = {
            {"protect", "miBoostAndProtect"}, {"ignore", "miIgnore"},           {"suppress", "miSupress"},
            {"shrinknow", "miShrink"},        {"super", "miSuperBoost"},        {"google", "miGoogleSuche"},
            {"viruscheck", "miVirusCheck"},
        };
        for (const Link& l : kLinks) {
            if (l.anchor != anchor) continue;
            fm_.pmGridProcesses.Tag = PidOfRow(fm_.procGrid.Row());
            ClickItem(l.item);
            return;
        }
        if (anchor == "onlyprotect") {
            fm_.cbOnlyBoostAndProtect.Checked = !fm_.cbOnlyBoostAndProtect.Checked;
            UpdateOnlyProtectControls(fm_.cbOnlyBoostAndProtect.Checked);
        }
        return;
    }
    const TLabel& label = sender == TLinkSender::MostMem ? fm_.lblMostMem : fm_.lblMostCPUNeeded;
    if (label.Tag <= kLowestActionPid || label.Tag > 0xFFFFFFFFLL) return;
    TopConsumerLink(static_cast<std::uint32_t>(label.Tag), anchor);
}

void TGridActions::TopConsumerLink(std::uint32_t pid, const std::string& anchor) {
    if (InTable(pid)) {
        const char* item = anchor == "suppress"     ? "miSupress"
                           : anchor == "shrinknow"  ? "miShrink"
                           : anchor == "google"     ? "miGoogleSuche"
                           : anchor == "viruscheck" ? "miVirusCheck"
                                                    : nullptr;
        if (item) {
            fm_.pmGridProcesses.Tag = pid;
            ClickItem(item);
        } else if (!anchor.empty()) {
            SelectCellWithText(anchor);  // the name link carries the process id
        }
        return;
    }
    // The process has left the table since the label was built: ask the monitor for it.
    if (!monitor || (anchor != "google" && anchor != "viruscheck")) return;
    TProcessRecord record;
    monitor->GetRecordByPID(pid, record);
    if (record.PID != pid) return;
    const std::string path = record.ImageName.empty() ? record.Name : record.ImageName;
    if (anchor == "google") {
        OpenWebSearch(record.ImageName.empty() ? record.Name : std::string(ExtractFileName(record.ImageName)));
    } else if (!path.empty() && FileExists && FileExists(path) && VirusCheck) {
        VirusCheck(pid);
    }
}

void TGridActions::SelectCellWithText(const std::string& text) {
    const TStringGrid& grid = fm_.procGrid.gridProcesses;
    const ILocale& locale = fm_.services().locale;
    const std::string wanted = locale.LowerCase(text);
    auto same = [&](int c, int r) { return locale.LowerCase(grid.Cell(c, r)) == wanted; };
    // The process-id column first: a row number in column 0 can equal the id of a process in a
    // later row, and the link means the process.
    for (int r = 1; r < grid.RowCount(); ++r)
        if (same(kColPid, r)) return fm_.procGrid.SelectRow(r);
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            if (same(c, r)) return fm_.procGrid.SelectRow(r);
}

// ---- web search and help ----

void TGridActions::OpenWebSearch(const std::string& name) {
    if (name.empty()) return;
    if (OpenUrl) OpenUrl(WebSearchAddress(WebSearchBase, name));
}

void TGridActions::acHelpExecute(TQuillonMode page) {
    const std::string address = HelpAddress(HelpBase, page);
    if (OpenLocalHelp) {
        const std::string local = LocalHelpPage(address, HelpBase);
        if (!local.empty() && OpenLocalHelp(local)) return;
    }
    if (OpenUrl) OpenUrl(address);
}

}  // namespace quillon::ui
