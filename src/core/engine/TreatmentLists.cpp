/*
 * Holds the user's four lists in grids and decides from them how an executable path is to be
 * treated. The membership tests don't read the grids: they search lower-cased copies that the
 * Construct methods build. Adding or removing a single path changes the grid alone, so the
 * matching Construct method has to run before the tests see it, while clearing the grids and a
 * double click rebuild the copies themselves. Each rebuild raises the generation, which tells
 * holders of earlier answers to ask again.
 */
#include "engine/TreatmentLists.h"

#include "util/Text.h"

namespace quillon {

std::string GetListName(TListKind kind) {
    switch (kind) {
        case TListKind::Ignore: return "Ignorieren";
        case TListKind::Suppress: return "Zügeln";
        case TListKind::ProtectAndBoost: return "Schützen & Beschleunigen";
        case TListKind::SuperBoost: return "Super-Beschleunigen";
        case TListKind::None: break;
    }
    return {};
}

std::string GetListFileSuffix(TListKind kind) {
    switch (kind) {
        case TListKind::Ignore: return "_ign.vlmo";
        case TListKind::Suppress: return "_sup.vlmo";
        case TListKind::ProtectAndBoost: return "_pab.vlmo";
        case TListKind::SuperBoost: return "_sub.vlmo";
        case TListKind::None: break;
    }
    return {};
}

void InitListGrid(ui::TStringGrid& grid) {
    grid.SetSize(2, 2);
    grid.ClearRows(0);
    grid.SetCell(0, 0, "# ");
    grid.SetCell(1, 0, "Name");
    grid.SetColWidth(0, 40);
    grid.SetColWidth(1, 400);
}

// The names given to the grids are the keys that GridByName and ConstructStringOf compare with, so
// they have to change together. The membership copies start empty.
TTreatmentLists::TTreatmentLists(const ILocale& locale, TWindowFlags& flags)
    : gridIgnore("gridIgnore", 2, 2),
      gridSuppress("gridSuppress", 2, 2),
      gridProtectAndBoost("gridProtectAndBoost", 2, 2),
      gridSuperBoost("gridSuperBoost", 2, 2),
      locale_(locale),
      flags_(flags) {
    for (ui::TStringGrid* g : {&gridIgnore, &gridSuppress, &gridProtectAndBoost, &gridSuperBoost})
        InitListGrid(*g);
    // Empty pieces are dropped because an empty entry would be found in every path and so skip
    // every process.
    for (auto& entry : SplitString(locale_.LowerCase(kAlwaysSkipText), ';'))
        if (!entry.empty()) alwaysSkip_.push_back(std::move(entry));
}

ui::TStringGrid& TTreatmentLists::GridOf(TListKind kind) {
    switch (kind) {
        case TListKind::Ignore: return gridIgnore;
        case TListKind::Suppress: return gridSuppress;
        case TListKind::SuperBoost: return gridSuperBoost;
        // None shares the protect-and-boost grid so that the reference is valid for every kind; a
        // caller to whom None matters tests for it first.
        case TListKind::ProtectAndBoost:
        case TListKind::None: break;
    }
    return gridProtectAndBoost;
}

ui::TStringGrid* TTreatmentLists::GridByName(std::string_view name) {
    for (ui::TStringGrid* g : {&gridProtectAndBoost, &gridSuperBoost, &gridSuppress, &gridIgnore})
        if (g->Name() == name) return g;
    return nullptr;
}

// ---- membership ------------------------------------------------------------------------

bool TTreatmentLists::AnyEntryContains(const std::vector<std::string>& entries,
                                       std::string_view lowerPath) {
    // Without this an empty path would be found in every entry that has text.
    if (lowerPath.empty()) return false;  // an empty path names no application
    // The path is searched for inside the entry, not the other way round: the entry
    // "c:\apps\tool.exe" matches that full path and also "tool.exe", but not a longer path.
    for (const auto& entry : entries)
        if (!entry.empty() && entry.find(lowerPath) != std::string::npos) return true;
    return false;
}

bool TTreatmentLists::IsAlwaysSkippedLower(std::string_view lowerPath) const {
    // A process whose path is blank can't be matched to a list, so it counts as skipped.
    if (TrimWhite(lowerPath).empty()) return true;
    // Here the entry is searched for inside the path, so a short fragment such as "svchost" covers
    // every path that contains it.
    for (const auto& entry : alwaysSkip_)
        if (lowerPath.find(entry) != std::string_view::npos) return true;
    return false;
}

bool TTreatmentLists::IsInIgnoreListLower(std::string_view lowerPath) const {
    return AnyEntryContains(skip_, lowerPath);
}
bool TTreatmentLists::IsInBoostListLower(std::string_view lowerPath) const {
    return AnyEntryContains(boost_, lowerPath);
}
bool TTreatmentLists::IsInSuppressListLower(std::string_view lowerPath) const {
    return AnyEntryContains(suppress_, lowerPath);
}
bool TTreatmentLists::IsInSuperBoostListLower(std::string_view lowerPath) const {
    if (superBoost_.empty() || lowerPath.empty()) return false;
    return superBoost_.find(lowerPath) != std::string::npos;
}

bool TTreatmentLists::IsAlwaysSkipped(std::string_view path) const {
    // The path goes through the same locale's lower-casing as the entries, which is what makes the
    // two comparable.
    return IsAlwaysSkippedLower(locale_.LowerCase(path));
}
bool TTreatmentLists::IsInIgnoreList(std::string_view path) const {
    return IsInIgnoreListLower(locale_.LowerCase(path));
}
bool TTreatmentLists::IsInBoostList(std::string_view path) const {
    return IsInBoostListLower(locale_.LowerCase(path));
}
bool TTreatmentLists::IsInSuppressList(std::string_view path) const {
    return IsInSuppressListLower(locale_.LowerCase(path));
}
bool TTreatmentLists::IsInSuperBoostList(std::string_view path) const {
    return IsInSuperBoostListLower(locale_.LowerCase(path));
}

// The order of the tests settles a path that stands in several lists: one in both the ignore and
// the boost list is reported as ProtectAndBoost. The working mode plays no part here.
TListKind TTreatmentLists::GetListKind(std::string_view path) const {
    const std::string lower = locale_.LowerCase(path);
    if (IsInSuperBoostListLower(lower)) return TListKind::SuperBoost;
    if (IsInBoostListLower(lower)) return TListKind::ProtectAndBoost;
    if (IsInIgnoreListLower(lower)) return TListKind::Ignore;
    if (IsInSuppressListLower(lower)) return TListKind::Suppress;
    return TListKind::None;
}

// ---- membership forms ------------------------------------------------------------------

std::vector<std::string> TTreatmentLists::BuildForm(const ui::TStringGrid& grid) const {
    std::vector<std::string> form;
    form.reserve(static_cast<std::size_t>(grid.RowCount()));
    // Row 0 is the header. A blank row becomes an empty string, which AnyEntryContains passes
    // over.
    for (int r = 1; r < grid.RowCount(); ++r) form.push_back(locale_.LowerCase(grid.Cell(1, r)));
    return form;
}

void TTreatmentLists::ConstructIgnoreString() {
    skip_ = BuildForm(gridIgnore);
    ++generation_;
}
void TTreatmentLists::ConstructBoostString() {
    boost_ = BuildForm(gridProtectAndBoost);
    ++generation_;
}
void TTreatmentLists::ConstructSuppressString() {
    suppress_ = BuildForm(gridSuppress);
    ++generation_;
}
void TTreatmentLists::ConstructSuperBoostString() {
    // Counted even when the text turns out the same, so a remembered membership is looked up again
    // after any rebuild.
    ++generation_;
    superBoost_.clear();
    // Just the first entry row counts for this list; with the header alone the string stays empty
    // and nothing matches.
    if (gridSuperBoost.RowCount() > 1)
        superBoost_ = locale_.LowerCase(TrimWhite(gridSuperBoost.Cell(1, 1)));
}

void TTreatmentLists::ConstructAllStrings() {
    ConstructIgnoreString();
    ConstructBoostString();
    ConstructSuppressString();
    ConstructSuperBoostString();
}

void TTreatmentLists::ConstructStringOf(const ui::TStringGrid& grid) {
    // A grid with any other name rebuilds nothing and leaves the generation as it was.
    if (grid.Name() == "gridProtectAndBoost") ConstructBoostString();
    else if (grid.Name() == "gridSuperBoost") ConstructSuperBoostString();
    else if (grid.Name() == "gridSuppress") ConstructSuppressString();
    else if (grid.Name() == "gridIgnore") ConstructIgnoreString();
}

// ---- grid operations -------------------------------------------------------------------

void TTreatmentLists::AddToListGrid(std::string_view path, ui::TStringGrid& grid) {
    if (path.empty()) return;
    const std::string lowerPath = locale_.LowerCase(path);
    // Duplicates are found by comparing whole paths without regard to case, stricter than the
    // substring search of the membership tests.
    for (int r = 1; r < grid.RowCount(); ++r)
        if (locale_.LowerCase(grid.Cell(1, r)) == lowerPath) return;  // already listed
    // The super-boost grid overwrites its last row instead of growing. Elsewhere a last row with
    // an empty number cell is filled first; with only the header left, its "# " is not empty, so a
    // row is appended and gets number 1.
    const bool replaceSuperBoost = &grid == &gridSuperBoost && grid.RowCount() >= 2;
    if (!replaceSuperBoost && !grid.Cell(0, grid.RowCount() - 1).empty()) grid.AppendRow();
    const int last = grid.RowCount() - 1;
    grid.SetCell(0, last, std::to_string(last));
    grid.SetCell(1, last, std::string(path));
    // Reached only when the grid really changed; an empty or already listed path returns earlier
    // and leaves the flag alone.
    flags_.FFirstOptimizationAfterStartDone = false;
}

void TTreatmentLists::RemoveFromListGrid(ui::TStringGrid& grid, std::string_view path) {
    if (path.empty()) return;
    const std::string lowerPath = locale_.LowerCase(path);
    // Searches from the bottom and stops at the first hit, so one call removes at most one row and
    // never the header.
    for (int r = grid.RowCount() - 1; r >= 1; --r) {
        if (locale_.LowerCase(grid.Cell(1, r)) == lowerPath) {
            grid.DeleteRow(r);
            flags_.FFirstOptimizationAfterStartDone = false;
            return;
        }
    }
}

void TTreatmentLists::ClearListGrids() {
    for (ui::TStringGrid* g : {&gridProtectAndBoost, &gridIgnore, &gridSuperBoost, &gridSuppress}) {
        if (g->RowCount() > 1) {
            g->ClearRows(1);
            ConstructStringOf(*g);
        }
    }
}

// Serves whichever list grid is passed as sender, despite its name. The column is not used.
void TTreatmentLists::gridProtectAndBoostDblClickCell(ui::TStringGrid& sender, int aRow, int aCol) {
    // A disabled grid (only-protect option on) keeps its entries: they come back into effect
    // when the option is turned off.
    if (!sender.Enabled) return;
    // A click on the header or outside the rows deletes nothing, though the membership copy is
    // still rebuilt below.
    if (sender.RowCount() > 1 && aRow > 0 && aRow < sender.RowCount()) {
        sender.DeleteRow(aRow);
        flags_.FFirstOptimizationAfterStartDone = false;
    }
    ConstructStringOf(sender);
}

}  // namespace quillon
