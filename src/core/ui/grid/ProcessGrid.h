#pragma once
// The process grid of the home page (gridProcesses) with its search box and status bar: the
// model the Win32 control draws, the rebuild from the process table and the grid's events.
// The grid only reads the table. UI thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/ProcessTable.h"
#include "engine/WindowFlags.h"
#include "platform/ExplorerShell.h"
#include "platform/Locale.h"
#include "ui/Color.h"
#include "ui/Controls.h"
#include "ui/StringGrid.h"
#include "ui/grid/GridCells.h"

namespace quillon::ui {

inline constexpr TColor kSearchNotFoundColor = 0xFF0000;  // clRed
inline constexpr TColor kSearchFoundColor = 0x008000;     // clGreen

// The search box edtSearch.
struct TSearchEdit {
    std::string Name = "edtSearch";
    std::string Text;
    std::string TextHint = "Anwendung suchen...";
    TColor FontColor = 0x000000;
};

// The status bar: panel 0 "Info:", panel 1 the selected path (right-aligned, shortened).
struct TStatusBar {
    std::string Name = "StatusBar";
    std::string Panels[2] = {"<b>Info:</b>", ""};
};

struct TCellBalloon {
    std::string Title;
    std::string Text;  // plain text
};

class TProcessGrid {
public:
    // Not owned; all outlive the grid.
    TProcessGrid(const TProcessTable& table, TWindowFlags& flags, const ILocale& locale,
                 const TCheckBox& cbOnlyBoostAndProtect);

    TStringGrid gridProcesses{"gridProcesses", kProcessGridColumns, 1};
    TSearchEdit edtSearch;
    TStatusBar StatusBar;
    // True while the action menu is up after a right click in the grid.
    bool FIamShowingGridPopup = false;

    // The current row (whole-row selection). 1 is the first data row; the index is kept
    // across rebuilds, so it may then show another process.
    int Row() const { return row_; }
    // Moves the selection (clamped to the data rows) and runs the select-cell event.
    void SelectRow(int row);
    // The row of the table entry `row` shows, or nullptr when the grid row has no entry.
    const TProcessInfo* EntryOf(int gridRow) const;

    // Rebuilds every data row from the table (the caller holds the table lock).
    void RefreshProcGrid();

    // ---- events ----
    void gridProcessesSelectCell(int col, int row);
    TCellBalloon gridProcessesCellBalloon(int col, int row) const;
    // Background of a cell; `proposed` is the grid's own colour, kept for rows without entry.
    TColor gridProcessesGetCellGradient(int col, int row, TColor proposed) const;
    void gridProcessesDblClickCell(int row);
    void gridProcessesMouseEnter();
    void gridProcessesMouseLeave();
    // A right click on a cell (the grid has already selected the row): opens the action menu
    // through OnRightClickCell, which may be empty.
    void gridProcessesRightClickCell(int row, int col);
    void edtSearchChange();
    void StatusBarPanelDblClick(int panelIndex);

    std::function<void(int row, int col)> OnRightClickCell;
    // The look's header colours (empty: the design colours).
    std::function<TGridHeaderColors()> HeaderColors;
    // Explorer for the double clicks; may stay null (nothing is shown).
    void SetExplorer(IExplorerShell* explorer) { explorer_ = explorer; }
    // Bumped whenever a rebuild changed the row count or any cell: the control repaints.
    std::uint64_t Generation() const { return generation_; }

private:
    TGridHeaderColors Colors() const;
    bool OnlyProtect() const { return onlyProtect_.Checked; }

    const TProcessTable& table_;
    TWindowFlags& flags_;
    const ILocale& locale_;
    const TCheckBox& onlyProtect_;
    IExplorerShell* explorer_ = nullptr;
    int row_ = 1;
    std::uint64_t generation_ = 0;
};

}  // namespace quillon::ui
