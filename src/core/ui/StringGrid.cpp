/*
 * Keeps a rectangular table of texts: every row holds `cols_` cells and `widths_` has one entry
 * per column. SetSize and AppendRow maintain that shape, which lets the accessors check an index
 * against the counts and then go straight into the vectors.
 */
#include "ui/StringGrid.h"

#include <algorithm>

namespace quillon::ui {

namespace {
constexpr int kDefaultColWidth = 64;  // client pixels at 96 DPI
const std::string kEmpty;
}  // namespace

TStringGrid::TStringGrid(std::string name, int cols, int rows) : name_(std::move(name)) {
    SetSize(cols, rows);
}

void TStringGrid::SetSize(int cols, int rows) {
    // Clamped before the casts below, where a negative count would turn into a huge std::size_t.
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    cols_ = cols;
    rows_.resize(static_cast<std::size_t>(rows));
    for (auto& r : rows_) r.resize(static_cast<std::size_t>(cols));
    // Only added columns get the default: going from 2 to 3 columns leaves the first two widths as
    // they were.
    widths_.resize(static_cast<std::size_t>(cols), kDefaultColWidth);
}

const std::string& TStringGrid::Cell(int col, int row) const {
    // The shared empty text gives the returned reference an object that outlives the call.
    if (col < 0 || row < 0 || col >= cols_ || row >= RowCount()) return kEmpty;
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TStringGrid::SetCell(int col, int row, std::string text) {
    if (col < 0 || row < 0 || col >= cols_ || row >= RowCount()) return;
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(text);
}

int TStringGrid::ColWidth(int col) const {
    if (col < 0 || col >= cols_) return 0;
    return widths_[static_cast<std::size_t>(col)];
}

void TStringGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= cols_) return;
    widths_[static_cast<std::size_t>(col)] = width;
}

void TStringGrid::AppendRow() { rows_.emplace_back(static_cast<std::size_t>(cols_)); }

void TStringGrid::DeleteRow(int row) {
    if (row < 0 || row >= RowCount()) return;
    rows_.erase(rows_.begin() + row);
}

// ClearRows(1) spares the header row; 0 or a negative start clears it as well.
void TStringGrid::ClearRows(int fromRow) {
    for (int r = std::max(fromRow, 0); r < RowCount(); ++r)
        for (auto& cell : rows_[static_cast<std::size_t>(r)]) cell.clear();
}

}  // namespace quillon::ui
