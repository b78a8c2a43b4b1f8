/*
 * Turns column widths and scroll positions into pixel spans and row numbers, and pixels back into
 * columns and rows, without keeping state. LayoutColumns produces the spans that ColumnAt and
 * ResizeEdgeAt search, and FitColumnWidths can supply its widths. The row functions number the
 * header 0 and data rows from 1, and TopRowShowing ends in ClampTopRow, so a scroll position never
 * passes MaxTopRow.
 */
#include "ui/grid/GridGeometry.h"

#include <algorithm>

namespace quillon::ui {

std::vector<TGridColumnSpan> LayoutColumns(const std::vector<int>& widths, const std::vector<bool>& hidden,
                                           int stretchCol, int totalWidth, int minStretch) {
    // A column beyond the end of `hidden` counts as visible.
    auto isHidden = [&](int c) { return c < static_cast<int>(hidden.size()) && hidden[static_cast<std::size_t>(c)]; };
    int fixed = 0;
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        if (!isHidden(c) && c != stretchCol) fixed += std::max(0, widths[static_cast<std::size_t>(c)]);
    std::vector<TGridColumnSpan> spans;
    int left = 0;
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        if (isHidden(c)) continue;
        // With widths 50, 0, 80, column 1 stretched and a total of 300, it gets 300 - 130 = 170.
        // At a total of 140 it gets minStretch, and the spans run past totalWidth.
        const int w = c == stretchCol ? std::max(minStretch, totalWidth - fixed) : std::max(0, widths[static_cast<std::size_t>(c)]);
        spans.push_back({c, left, w});
        left += w;
    }
    return spans;
}

int ColumnAt(const std::vector<TGridColumnSpan>& spans, int x) {
    // Spans are half-open: the pixel at Left + Width belongs to the next column, and a column of
    // width 0 is never hit.
    for (const TGridColumnSpan& s : spans)
        if (x >= s.Left && x < s.Left + s.Width) return s.Col;
    return -1;
}

int ResizeEdgeAt(const std::vector<TGridColumnSpan>& spans, int x, int stretchCol, int tolerance) {
    // Where two edges lie close together the left one wins: with edges at 100 and 104 and
    // tolerance 3, x = 102 resizes the column ending at 100.
    for (const TGridColumnSpan& s : spans) {
        const int edge = s.Left + s.Width;
        if (s.Col != stretchCol && x >= edge - tolerance && x <= edge + tolerance) return s.Col;
    }
    return -1;
}

std::vector<int> FitColumnWidths(const std::vector<int>& wanted, const std::vector<int>& current,
                                 const std::vector<int>& minimum, const std::vector<bool>& userSized,
                                 const std::vector<bool>& hidden, int stretchCol, int totalWidth, int minStretch,
                                 int maxWidth) {
    const std::size_t n = current.size();
    // Reads past the end of a shorter vector give the fallback; `current` alone sets the number of
    // columns.
    auto at = [](const auto& v, std::size_t i, auto fallback) { return i < v.size() ? v[i] : fallback; };
    std::vector<int> widths = current;
    std::vector<bool> fitted(n, false);
    int used = 0;
    for (std::size_t c = 0; c < n; ++c) {
        const int col = static_cast<int>(c);
        if (at(hidden, c, false) || col == stretchCol) continue;
        const int want = at(wanted, c, 0);
        if (want > 0 && !at(userSized, c, false)) {
            const int floor = std::max(0, at(minimum, c, 0));
            // The minimum wins over a smaller maxWidth, which also keeps the bounds in order, as
            // std::clamp requires.
            widths[c] = std::clamp(want, floor, std::max(floor, maxWidth));
            fitted[c] = true;
        }
        used += std::max(0, widths[c]);
    }
    // Room for the stretched column: take it from what the fitted columns gained.
    int excess = stretchCol >= 0 ? used + minStretch - totalWidth : 0;
    int gained = 0;
    for (std::size_t c = 0; c < n; ++c)
        if (fitted[c]) gained += widths[c] - std::max(0, at(minimum, c, 0));
    if (excess <= 0 || gained <= 0) return widths;
    // Capped at the total gain, so no fitted column is pushed below its minimum.
    excess = std::min(excess, gained);
    int given = 0;
    for (std::size_t c = 0; c < n; ++c) {
        if (!fitted[c]) continue;
        const int gain = widths[c] - std::max(0, at(minimum, c, 0));
        // Gains of 30 and 10 with an excess of 25 give cuts of 18 and 6; the missing pixel is left
        // to the loop below. The product is taken in 64 bits so that it cannot overflow.
        const int cut = static_cast<int>(static_cast<long long>(excess) * gain / gained);
        widths[c] -= cut;
        given += cut;
    }
    // What the rounding left over, a pixel at a time from the columns still above design.
    while (given < excess) {
        bool gave = false;
        for (std::size_t c = 0; c < n && given < excess; ++c) {
            if (!fitted[c] || widths[c] <= std::max(0, at(minimum, c, 0))) continue;
            --widths[c];
            ++given;
            gave = true;
        }
        if (!gave) break;
    }
    return widths;
}

int MaxTopRow(int rowCount, int pageRows) {
    const int dataRows = std::max(0, rowCount - 1);
    // Ten data rows at four per page give 7, so the last page shows rows 7 to 10.
    return std::max(1, dataRows - std::max(1, pageRows) + 1);
}

int ClampTopRow(int topRow, int rowCount, int pageRows) { return std::clamp(topRow, 1, MaxTopRow(rowCount, pageRows)); }

int TopRowShowing(int topRow, int row, int rowCount, int pageRows) {
    const int page = std::max(1, pageRows);
    if (row < 1) return ClampTopRow(topRow, rowCount, pageRows);
    if (row < topRow) topRow = row;
    else if (row >= topRow + page) topRow = row - page + 1;
    return ClampTopRow(topRow, rowCount, pageRows);
}

int RowAt(int y, int topRow, int rowCount, int rowHeight) {
    if (y < 0 || rowHeight <= 0) return -1;
    if (y < rowHeight) return 0;
    // The header takes the first rowHeight pixels: at height 32 and topRow 5, y = 70 gives 5 + 38
    // / 32 = 6.
    const int row = topRow + (y - rowHeight) / rowHeight;
    return row < rowCount ? row : -1;
}

int RowAfterKey(TGridKey key, int row, int rowCount, int pageRows) {
    const int last = rowCount - 1;
    // With only a header, the clamp below would get bounds in the wrong order.
    if (last < 1) return row;
    const int page = std::max(1, pageRows);
    int next = row;
    switch (key) {
        case TGridKey::Up: next = row - 1; break;
        case TGridKey::Down: next = row + 1; break;
        case TGridKey::PageUp: next = row - page; break;
        case TGridKey::PageDown: next = row + page; break;
        case TGridKey::Home: next = 1; break;
        case TGridKey::End: next = last; break;
    }
    return std::clamp(next, 1, last);
}

}  // namespace quillon::ui
