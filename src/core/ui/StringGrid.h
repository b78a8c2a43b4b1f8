#pragma once
// Model of a string grid: cells addressed (column, row), row 0 is the header row.
// Out-of-range reads give an empty text; out-of-range writes are ignored. UI thread only.

#include <string>
#include <string_view>
#include <vector>

namespace quillon::ui {

class TStringGrid {
public:
    TStringGrid() = default;
    TStringGrid(std::string name, int cols, int rows);

    const std::string& Name() const { return name_; }
    int ColCount() const { return cols_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }

    // Resizes, keeping the cells that still exist. Negative counts become 0.
    void SetSize(int cols, int rows);
    void SetRowCount(int rows) { SetSize(cols_, rows); }

    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);

    int ColWidth(int col) const;
    void SetColWidth(int col, int width);

    void AppendRow();
    void DeleteRow(int row);
    // Empties the texts of rows [fromRow, last]; the rows stay.
    void ClearRows(int fromRow);

    bool Enabled = true;
    bool Visible = true;

private:
    std::string name_;
    int cols_ = 0;
    std::vector<std::vector<std::string>> rows_;
    std::vector<int> widths_;
};

}  // namespace quillon::ui
