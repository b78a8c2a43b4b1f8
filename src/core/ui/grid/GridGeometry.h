#pragma once
// Geometry of the process grid in design pixels (96 DPI): column spans with one stretched
// column and hidden columns, hit-testing, and the vertical scrolling arithmetic. Row 0 is the
// fixed header row; data rows scroll below it.

#include <vector>

namespace quillon::ui {

struct TGridColumnSpan {
    int Col = 0;
    int Left = 0;   // from the grid's left edge
    int Width = 0;
};

// Visible columns from left to right. `widths[c]` is the design width of column c; hidden
// columns take no room; `stretchCol` (-1: none) takes what the others leave of `totalWidth`,
// at least `minStretch`.
std::vector<TGridColumnSpan> LayoutColumns(const std::vector<int>& widths, const std::vector<bool>& hidden,
                                           int stretchCol, int totalWidth, int minStretch = 20);
// The column under x, or -1.
int ColumnAt(const std::vector<TGridColumnSpan>& spans, int x);
// The column whose right edge is within `tolerance` of x and which the user may resize (not the
// stretched one), or -1.
int ResizeEdgeAt(const std::vector<TGridColumnSpan>& spans, int x, int stretchCol, int tolerance = 3);

// Widths of columns fitted to their content. Per column c: `wanted[c]` the room its header and
// cells need (0: the column is not fitted), `minimum[c]` the least it may have (its design width
// or more), `userSized[c]` true when the user has set its width (then it stays as `current[c]`
// is). A fitted column gets `wanted` within [minimum, maxWidth]. When the columns then leave the
// stretched column less than `minStretch` of `totalWidth`, the fitted columns give up room, down
// to their minimum, in proportion to what they gained above it. Hidden and stretched columns keep
// `current`.
std::vector<int> FitColumnWidths(const std::vector<int>& wanted, const std::vector<int>& current,
                                 const std::vector<int>& minimum, const std::vector<bool>& userSized,
                                 const std::vector<bool>& hidden, int stretchCol, int totalWidth, int minStretch,
                                 int maxWidth);

// Vertical scrolling. `topRow` is the first data row shown under the header (>= 1);
// `pageRows` the number of data rows that fit completely.
int MaxTopRow(int rowCount, int pageRows);
int ClampTopRow(int topRow, int rowCount, int pageRows);
// The top row that brings `row` into view with the least movement.
int TopRowShowing(int topRow, int row, int rowCount, int pageRows);
// The grid row under y (0 the header), or -1 below the last row.
int RowAt(int y, int topRow, int rowCount, int rowHeight);

enum class TGridKey { Up, Down, PageUp, PageDown, Home, End };
// The row the selection moves to (data rows only; unchanged when there are none).
int RowAfterKey(TGridKey key, int row, int rowCount, int pageRows);

}  // namespace quillon::ui
