/*
 * Fills the grid model from the process table and answers the control's events from both.
 * RefreshProcGrid writes table entry i into grid row i + 1, and the handlers go back the same way
 * through EntryOf, so cells and entries agree only as long as a rebuild follows each change of the
 * table. The select event leaves the chosen path in status panel 1, where a double click on the
 * panel picks it up.
 */
#include "ui/grid/ProcessGrid.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/FormatSize.h"
#include "engine/PriorityControl.h"
#include "ui/HtmlText.h"

namespace quillon::ui {

namespace {

// Values above the signed maximum are capped, since a plain cast would turn them negative.
std::int64_t AsSigned(std::uint64_t bytes) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, std::numeric_limits<std::int64_t>::max()));
}

// Removes the first occurrence of `word` (ASCII), ignoring letter case.
std::string RemoveFirstNoCase(const std::string& text, std::string_view word) {
    if (word.empty() || text.size() < word.size()) return text;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        bool match = true;
        for (std::size_t k = 0; match && k < word.size(); ++k) {
            const auto a = static_cast<unsigned char>(text[i + k]);
            const auto b = static_cast<unsigned char>(word[k]);
            // Only A to Z are folded, by adding 32 ('A' 65 becomes 97); bytes of multi-byte
            // characters must match exactly.
            match = (a >= 'A' && a <= 'Z' ? a + 32 : a) == (b >= 'A' && b <= 'Z' ? b + 32 : b);
        }
        if (match) return text.substr(0, i) + text.substr(i + word.size());
    }
    return text;
}

}  // namespace

// The check box is kept by reference and read on each use, so a change affects cell colours at the
// next query but the status icons only at the next rebuild.
TProcessGrid::TProcessGrid(const TProcessTable& table, TWindowFlags& flags, const ILocale& locale,
                           const TCheckBox& cbOnlyBoostAndProtect)
    : table_(table), flags_(flags), locale_(locale), onlyProtect_(cbOnlyBoostAndProtect) {
    for (int c = 0; c < kProcessGridColumns; ++c) {
        gridProcesses.SetCell(c, 0, ProcessGridHeader(c));
        gridProcesses.SetColWidth(c, ProcessGridDesignWidth(c));
    }
}

TGridHeaderColors TProcessGrid::Colors() const {
    // Asked anew on each call, so a changed look needs no notice to the grid.
    if (HeaderColors) return HeaderColors();
    return TGridHeaderColors{0x638EBF, 0x87ADD8, 0xB6D0EE};
}

const TProcessInfo* TProcessGrid::EntryOf(int gridRow) const {
    // Both limits are needed because the table may have grown or shrunk since the last rebuild.
    if (gridRow < 1 || gridRow > table_.Count() || gridRow >= gridProcesses.RowCount()) return nullptr;
    return &table_[gridRow - 1];
}

void TProcessGrid::SelectRow(int row) {
    const int last = gridProcesses.RowCount() - 1;
    // Without data rows the selection rests on 1, as clamping to 1..0 would be undefined.
    row_ = last < 1 ? 1 : std::clamp(row, 1, last);
    gridProcessesSelectCell(kColNumber, row_);
}

void TProcessGrid::RefreshProcGrid() {
    const int count = table_.Count();
    // Old texts are cleared first; otherwise a row whose info text fails below would keep that of
    // an earlier process.
    gridProcesses.ClearRows(1);
    gridProcesses.SetRowCount(count + 1);
    const bool onlyProtect = OnlyProtect();
    const char decimal = locale_.DecimalSeparator();
    for (int i = 0; i < count; ++i) {
        const TProcessInfo& e = table_[i];
        const int r = i + 1;
        gridProcesses.SetCell(kColNumber, r, std::to_string(r));
        gridProcesses.SetCell(kColPid, r, std::to_string(e.ProcessRecord.PID));
        gridProcesses.SetCell(kColStatus, r, StatusIconCell(e, onlyProtect));
        gridProcesses.SetCell(kColName, r, NameCell(e));
        gridProcesses.SetCell(kColMemBefore, r, FormatSize(AsSigned(e.i64MemBefore), decimal));
        gridProcesses.SetCell(kColMemAfter, r, FormatSize(AsSigned(e.i64MemAfter), decimal));
        try {
            gridProcesses.SetCell(kColInfo, r, InfoCell(e.ProcessRecord, decimal));
        } catch (const std::exception&) {
            // A row whose info text cannot be built keeps an empty cell; the next row follows.
        }
    }
    // The current row keeps its index; it only moves when the grid became shorter.
    const int last = gridProcesses.RowCount() - 1;
    if (last >= 1 && row_ > last) row_ = last;
    // Counts each rebuild, without comparing old and new cells.
    ++generation_;
    // The same index may now show another process, so the status bar text is set again.
    gridProcessesSelectCell(kColNumber, row_);
}

void TProcessGrid::gridProcessesSelectCell(int /*col*/, int row) {
    // For a row without an entry the panel keeps its previous text.
    if (const TProcessInfo* e = EntryOf(row)) StatusBar.Panels[1] = "Auswahl: " + e->processName;
}

TCellBalloon TProcessGrid::gridProcessesCellBalloon(int col, int row) const {
    const TProcessInfo* e = EntryOf(row);
    if (!e) return {};
    TCellBalloon b;
    b.Title = BalloonTitle(*e);
    switch (col) {
        case kColNumber: b.Text = " -- Geschwindigkeit: " + PriorityName(e->byNewPriority); break;
        // Uses the stored cell rather than the entry, so the balloon explains the icon on display
        // even if the check box has changed since the rebuild.
        case kColStatus: b.Text = StatusBalloonText(gridProcesses.Cell(kColStatus, row)); break;
        case kColName: b.Text = e->processName; break;
        case kColInfo: b.Text = " -- Kommandozeile: " + e->ProcessRecord.CommandLine; break;
        default: break;
    }
    return b;
}

TColor TProcessGrid::gridProcessesGetCellGradient(int col, int row, TColor proposed) const {
    // The header must be handled first, because EntryOf returns nullptr for row 0.
    if (row == 0) return HeaderCellColor(col, Colors());
    const TProcessInfo* e = EntryOf(row);
    if (!e) return proposed;
    return DataCellColor(col, *e, OnlyProtect(), Colors());
}

void TProcessGrid::gridProcessesDblClickCell(int row) {
    const TProcessInfo* e = EntryOf(row);
    if (!e) return;
    // The cell dates from the last rebuild while the entry is read now; a file name missing from
    // the path reveals that they differ.
    const std::string name = locale_.LowerCase(HTMLToPlainText(gridProcesses.Cell(kColName, row)));
    const std::string path = locale_.LowerCase(e->processName);
    if (path.find(name) == std::string::npos) return;  // the row no longer shows this process
    if (explorer_) explorer_->ShowFileInExplorer(path);
}

void TProcessGrid::gridProcessesMouseEnter() { flags_.FBlockRefresher = true; }

void TProcessGrid::gridProcessesMouseLeave() {
    // While the action menu is up the flag stays set, and this method does not clear it later by
    // itself.
    if (!FIamShowingGridPopup) flags_.FBlockRefresher = false;
}

void TProcessGrid::gridProcessesRightClickCell(int row, int col) {
    if (OnRightClickCell) OnRightClickCell(row, col);
}

void TProcessGrid::edtSearchChange() {
    // The user searches what the cells show, so the plain text of each cell is compared.
    const std::string pattern = "*" + locale_.LowerCase(edtSearch.Text) + "*";
    // The stars make this a substring search, and "*" or "?" typed by the user act as wildcards
    // too. An empty box gives "**", which matches the first cell and so selects row 1.
    for (int r = 1; r < gridProcesses.RowCount(); ++r) {
        // Includes the hidden process id column, so typing an id finds its row.
        for (int c = 0; c < gridProcesses.ColCount(); ++c) {
            if (!WildcardMatch(pattern, locale_.LowerCase(HTMLToPlainText(gridProcesses.Cell(c, r))))) continue;
            edtSearch.FontColor = kSearchFoundColor;
            SelectRow(r);
            return;
        }
    }
    // Without a match the selection stays where it was.
    edtSearch.FontColor = kSearchNotFoundColor;
}

void TProcessGrid::StatusBarPanelDblClick(int panelIndex) {
    if (panelIndex != 1 || StatusBar.Panels[1].empty()) return;
    // The prefix stands at the front, so the first occurrence is the one gridProcessesSelectCell
    // added.
    const std::string path = RemoveFirstNoCase(StatusBar.Panels[1], "Auswahl: ");
    if (explorer_) explorer_->ShowFileInExplorer(path);
}

}  // namespace quillon::ui
