#include "win32/ui/ProcessGrid.h"

#include "win32/ui/HintTooltip.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string_view>

#include "ui/grid/GridCells.h"
#include "util/Fingerprint.h"
#include "win32/ui/SystemContrast.h"
#include "win32/util/WinString.h"

namespace quillon::win32 {

namespace {

constexpr int kRowHeight = ui::kProcessGridRowHeight;  // design pixels
constexpr int kPicture = 16;                           // design pixels of a cell picture
constexpr int kCellLineHeight = 16;                    // design pixels of one line of a cell
constexpr int kMaxFittedWidth = 240;                   // a fitted column grows no wider
constexpr int kMinInfoWidth = 80;                      // what fitting leaves the stretched Info column
// Columns whose width follows their content. Info is left out because it takes the room that
// remains.
constexpr int kFittedColumns[] = {ui::kColNumber, ui::kColName, ui::kColMemBefore, ui::kColMemAfter};
constexpr std::size_t kMaxBalloonChars = 1024;         // longer balloon texts end in "..."
constexpr ui::TColor kLineColor = 0xE4ECF6;
constexpr ui::TColor kInkColor = 0x202020;

// The weights add up to 1000, so a grey of level g gives g * 1000: 139 counts as dark, 140 does
// not.
bool IsDark(ui::TColor c) { return ui::RedOf(c) * 299 + ui::GreenOf(c) * 587 + ui::BlueOf(c) * 114 < 140000; }

// A header in two lines, split at the blank nearest its middle ("Urspr. belegt"); the second
// part is empty for a header of one word.
std::pair<std::string, std::string> SplitHeader(const std::string& text) {
    // Distances are in bytes of UTF-8, and on a tie the earlier blank stays. "Urspr. belegt" has
    // 13 bytes, so the middle is 6, exactly where its blank is; "a b c" has blanks at 1 and 3
    // around the middle 2 and becomes "a" and "b c".
    std::size_t best = std::string::npos;
    for (std::size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1)) {
        const auto off = [&](std::size_t k) { return k > text.size() / 2 ? k - text.size() / 2 : text.size() / 2 - k; };
        if (best == std::string::npos || off(i) < off(best)) best = i;
    }
    if (best == std::string::npos) return {text, {}};
    return {text.substr(0, best), text.substr(best + 1)};
}

std::wstring BalloonText(const std::string& utf8) {
    if (utf8.size() <= kMaxBalloonChars) return ToWide(utf8);
    // utf8[cut] is the first byte dropped. While it is a continuation byte the cut moves back: a
    // two-byte character at 1023 and 1024 is dropped whole, and 1023 bytes remain.
    std::size_t cut = kMaxBalloonChars;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return ToWide(utf8.substr(0, cut)) + L"...";
}

}  // namespace

ProcessGridWindow::~ProcessGridWindow() {
    // The window was created with `this` as its parameter, so it must not outlive the object.
    if (hwnd_) DestroyWindow(hwnd_);
}

bool ProcessGridWindow::Create(HWND parent, int id, Images images, UINT dpi) {
    // Without CS_DBLCLKS Windows would send a second WM_LBUTTONDOWN instead of WM_LBUTTONDBLCLK.
    if (!RegisterWindowClass(kClassName, nullptr, nullptr, CS_DBLCLKS)) return false;
    images_ = images;
    dpi_ = dpi;
    fonts_.SetDpi(dpi);
    // Created hidden and with a token size; Place gives it its bounds and shows it.
    HWND hwnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VSCROLL | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0, 10, 10,
                                parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                this);
    if (!hwnd) return false;
    tooltip_ = CreateHintTooltip(hwnd, MulDiv(420, static_cast<int>(dpi), 96), TTS_BALLOON);
    measureDc_.reset(CreateCompatibleDC(nullptr));
    // Comes after measureDc_ is made: ModelChanged fits the columns, and ContentWidth returns 0
    // without that DC.
    ModelChanged();
    return true;
}

void ProcessGridWindow::Place(const ui::TBounds& b, UINT dpi, bool visible) {
    if (!hwnd_) return;
    if (dpi != dpi_) {
        dpi_ = dpi;
        fonts_.SetDpi(dpi);
        if (tooltip_) SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, MulDiv(420, static_cast<int>(dpi), 96));
        // The widths are kept in design pixels, but glyph widths do not scale exactly with the
        // DPI. FitColumns fills the list with zeros again; userSized_ stays, so columns sized by
        // hand remain the user's.
        seenWidth_.clear();  // measured again with the fonts of the new DPI
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
    const int x = MulDiv(b.Left, static_cast<int>(dpi), 96), y = MulDiv(b.Top, static_cast<int>(dpi), 96);
    const int w = MulDiv(b.Width, static_cast<int>(dpi), 96), h = MulDiv(b.Height, static_cast<int>(dpi), 96);
    RECT now{};
    GetWindowRect(hwnd_, &now);
    // GetWindowRect answers in screen coordinates, while a child is placed in its parent's, so the
    // two can be compared only after this.
    MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&now), 2);
    const bool shown = IsWindowVisible(hwnd_) != FALSE;
    // Repeated calls with the same bounds cost no window change. IsWindowVisible also looks at the
    // parents, so under a hidden parent a call with `visible` true does set the position again.
    if (now.left != x || now.top != y || now.right - now.left != w || now.bottom - now.top != h || shown != visible)
        SetWindowPos(hwnd_, nullptr, x, y, w, h,
                     SWP_NOZORDER | SWP_NOACTIVATE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

int ProcessGridWindow::ClientWidth96() const {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    return MulDiv(rc.right, 96, static_cast<int>(dpi_));
}

int ProcessGridWindow::ClientHeight96() const {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    return MulDiv(rc.bottom, 96, static_cast<int>(dpi_));
}

// Whole data rows below the header, at least 1 so that paging still moves in a tiny window. With
// rows of 32, a client 200 high gives (200 - 32) / 32 = 5; a row showing in part is not counted.
int ProcessGridWindow::PageRows() const { return std::max(1, (ClientHeight96() - kRowHeight) / kRowHeight); }

POINT ProcessGridWindow::ToDesign(LPARAM lp) const {
    return POINT{MulDiv(GET_X_LPARAM(lp), 96, static_cast<int>(dpi_)), MulDiv(GET_Y_LPARAM(lp), 96, static_cast<int>(dpi_))};
}

// Painting, hit tests and accessibility take their column places from here, so what is clicked
// matches what is drawn. Without a window the total width is 0.
std::vector<ui::TGridColumnSpan> ProcessGridWindow::Columns() const {
    const ui::TStringGrid& g = model_.gridProcesses;
    std::vector<int> widths;
    std::vector<bool> hidden;
    for (int c = 0; c < g.ColCount(); ++c) {
        widths.push_back(g.ColWidth(c));
        hidden.push_back(c == ui::kColPid);  // the key column is never shown
    }
    return ui::LayoutColumns(widths, hidden, ui::kColInfo, hwnd_ ? ClientWidth96() : 0);
}

void ProcessGridWindow::OpenMenuForCurrentRow() {
    // Row 0 is the header and opens no menu from the keyboard. The key press has no column of its
    // own, so the number column stands in.
    if (model_.Row() < 1 || model_.Row() >= model_.gridProcesses.RowCount()) return;
    model_.gridProcessesRightClickCell(model_.Row(), ui::kColNumber);
    Notify();
}

POINT ProcessGridWindow::CellScreenTopLeft(int row, int col) const {
    int left = 0;
    for (const ui::TGridColumnSpan& span : Columns())
        if (span.Col == col) left = span.Left;
    // A row out of view is pinned to the edge, so whatever is placed there stays near the grid:
    // with topRow_ 5, row 3 would be slot -1 and becomes 1, and rows far below become 1 +
    // PageRows(). The header is slot 0. An unknown column leaves `left` at 0.
    const int slot = row <= 0 ? 0 : std::clamp(1 + row - topRow_, 1, 1 + PageRows());
    POINT pt{MulDiv(left, static_cast<int>(dpi_), 96), MulDiv(slot * kRowHeight, static_cast<int>(dpi_), 96)};
    if (hwnd_) ClientToScreen(hwnd_, &pt);
    return pt;
}

std::uint64_t ProcessGridWindow::RowFingerprint(int row) const {
    Fingerprint f;
    const ui::TStringGrid& g = model_.gridProcesses;
    for (int c = 0; c < g.ColCount(); ++c) {
        f.Text(g.Cell(c, row));
        f.Word(model_.gridProcessesGetCellGradient(c, row, 0xFFFFFF));
    }
    if (const TProcessInfo* e = model_.EntryOf(row)) f.Byte(e->byNewPriority);  // the pie
    return f.Value() | 1;  // 0 marks a row never painted
}

bool ProcessGridWindow::RowArea(int row, RECT& area) const {
    if (!hwnd_ || row < 0) return false;
    int slot = 0;
    if (row > 0) {
        if (row < topRow_ || row > topRow_ + PageRows()) return false;  // out of view (the last one may show in part)
        slot = 1 + row - topRow_;
    }
    RECT client{};
    GetClientRect(hwnd_, &client);
    area = RECT{0, MulDiv(slot * kRowHeight, static_cast<int>(dpi_), 96), client.right,
                MulDiv((slot + 1) * kRowHeight, static_cast<int>(dpi_), 96)};
    return true;
}

void ProcessGridWindow::InvalidateRow(int row, RepaintRegion* gathered) {
    RECT area{};
    if (!RowArea(row, area)) return;
    if (gathered)
        gathered->Add(area);
    else
        InvalidateRect(hwnd_, &area, FALSE);
    ++invalidatedRows_;
}

// Reading the count also resets it, so each call reports the rows since the one before.
int ProcessGridWindow::TakeInvalidatedRowCount() {
    const int n = invalidatedRows_;
    invalidatedRows_ = 0;
    return n;
}

void ProcessGridWindow::UpdateScrollBar() {
    if (!hwnd_) return;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // Positions are row numbers, so nPos is topRow_ itself. Windows limits the position to nMax -
    // nPage + 1: with 50 data rows and a page of 10 the last top row is 41.
    si.nMin = 1;
    si.nMax = std::max(1, model_.gridProcesses.RowCount() - 1);
    si.nPage = static_cast<UINT>(PageRows());
    si.nPos = topRow_;
    // Unchanged scroll bars are not set again: each call redraws the bar (a server round trip
    // under Wine), and the grid is rebuilt every 2.5 s.
    if (scrollSet_ && si.nMax == scrollShown_.nMax && si.nPage == scrollShown_.nPage && si.nPos == scrollShown_.nPos)
        return;
    scrollSet_ = true;
    scrollShown_ = si;
    SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
}

void ProcessGridWindow::ModelChanged() {
    if (!hwnd_) return;
    const int rows = model_.gridProcesses.RowCount();
    const int oldRows = static_cast<int>(fingerprints_.size());
    fingerprints_.resize(static_cast<std::size_t>(rows), 0);
    UpdateScrollBar();
    const int page = PageRows();
    int top = ui::ClampTopRow(topRow_, rows, page);
    if (model_.Row() != shownRow_) {  // the selection moved (search, keyboard): bring it into view
        InvalidateRow(shownRow_);
        top = ui::TopRowShowing(top, model_.Row(), rows, page);
        shownRow_ = model_.Row();
        InvalidateRow(shownRow_);
    }
    if (top != topRow_) {
        ScrollTo(top);
        for (int r = 0; r < rows; ++r) fingerprints_[static_cast<std::size_t>(r)] = 0;
    }
    // Rows in view whose content changed, and the rows that were removed or added at the end:
    // asked for in one request.
    RepaintRegion changed;
    const int lastInView = std::min(rows - 1, topRow_ + page);
    for (int r = 0; r <= lastInView; r = r == 0 ? topRow_ : r + 1) {
        const std::uint64_t fp = RowFingerprint(r);
        if (fp != fingerprints_[static_cast<std::size_t>(r)]) {
            fingerprints_[static_cast<std::size_t>(r)] = fp;
            InvalidateRow(r, &changed);
        }
    }
    if (rows < oldRows) {
        for (int r = std::max(rows, topRow_); r <= std::min(oldRows - 1, topRow_ + page); ++r)
            InvalidateRow(r, &changed);
    }
    changed.Invalidate(hwnd_);
    tipCol_ = tipRow_ = -2;  // the balloon's text may have changed
    FitColumns();
}

// Design pixels a cell needs to show its content uncut, or 0 when it is empty. The extra amounts
// mirror the insets in PaintCell and must change with them.
int ProcessGridWindow::ContentWidth(int col, int row) {
    const std::string& text = model_.gridProcesses.Cell(col, row);
    if (text.empty() || !measureDc_) return 0;
    auto measure = [&](const std::string& utf8, bool bold) {
        if (utf8.empty()) return 0;
        const std::wstring w = ToWide(utf8);
        SelectObjectGuard sel(measureDc_.get(), fonts_.Get(FontSpec{12, bold}));
        SIZE sz{};
        GetTextExtentPoint32W(measureDc_.get(), w.c_str(), static_cast<int>(w.size()), &sz);
        // MulDiv rounds to the nearest value, which can be too small, hence the 1. At 120 DPI a
        // text of 43 device pixels gives 34 + 1 = 35, which scales back to 44; 34 alone would give
        // 43 at best.
        return MulDiv(sz.cx, 96, static_cast<int>(dpi_)) + 1;
    };
    if (row == 0) return measure(text, true) + 10;      // centred, 2 inset and some air on each side
    // PaintCell starts the number 18 pixels into the cell, after the inset and the disc; the other
    // 8 are air.
    if (col == ui::kColNumber) return measure(text, false) + 26;  // the pie leads the number
    int widest = 0;
    // The widest line counts, not their sum. Each picture takes 19 pixels with its gap, so two of
    // them lead the text by 38.
    for (const ui::TCellLine& line : ui::CellLines(ui::ParseCellMarkup(text)))
        widest = std::max(widest, static_cast<int>(line.images.size()) * (kPicture + 3) + measure(line.text, false));
    return widest + 8;  // 4 before, 2 after the text, and some air
}

int ProcessGridWindow::HeaderTwoLineWidth(int col) {
    const auto [first, second] = SplitHeader(model_.gridProcesses.Cell(col, 0));
    // 0 for a header of one word; the caller takes the larger of this and the design width, so it
    // then has no effect.
    if (second.empty() || !measureDc_) return 0;
    int widest = 0;
    for (const std::string& part : {first, second}) {
        const std::wstring w = ToWide(part);
        SelectObjectGuard sel(measureDc_.get(), fonts_.Get(FontSpec{12, true}));
        SIZE sz{};
        GetTextExtentPoint32W(measureDc_.get(), w.c_str(), static_cast<int>(w.size()), &sz);
        widest = std::max(widest, MulDiv(sz.cx, 96, static_cast<int>(dpi_)) + 1);
    }
    return widest + 10;
}

// Computes the column widths from the rows in view and stores them in the model. It runs after
// changes to the content, the scroll position or the window size, and does nothing more when the
// widths come out the same.
void ProcessGridWindow::FitColumns() {
    if (!hwnd_) return;
    ui::TStringGrid& g = model_.gridProcesses;
    const int cols = g.ColCount();
    seenWidth_.resize(static_cast<std::size_t>(cols), 0);
    userSized_.resize(static_cast<std::size_t>(cols), false);
    const int rows = g.RowCount();
    const int lastInView = std::min(rows - 1, topRow_ + PageRows());
    std::vector<int> wanted(static_cast<std::size_t>(cols), 0), current, design;
    std::vector<bool> hidden;
    for (int c = 0; c < cols; ++c) {
        current.push_back(g.ColWidth(c));
        design.push_back(ui::ProcessGridDesignWidth(c));
        hidden.push_back(c == ui::kColPid);
    }
    // Wanted: the header on one line and the widest cell seen. Never less than the design width,
    // the header in two lines, and for numbers and sizes their widest value: when room is short
    // only a file name gives up room (it ends in "...").
    std::vector<int> minimum = design;
    for (const int c : kFittedColumns) {
        if (c >= cols) continue;
        const auto i = static_cast<std::size_t>(c);
        // A reference into seenWidth_, so the widest value is remembered between calls. Columns
        // therefore do not shrink back when a wide row scrolls away; a change of DPI starts the
        // list afresh.
        int& seen = seenWidth_[i];
        for (int r = std::max(1, topRow_); r <= lastInView; ++r) seen = std::max(seen, ContentWidth(c, r));
        wanted[i] = std::max(seen, ContentWidth(c, 0));
        minimum[i] = std::max(minimum[i], HeaderTwoLineWidth(c));
        if (c != ui::kColName) minimum[i] = std::max(minimum[i], seen);
    }
    // Room for Info comes first from the headers (two lines), and only then from the names.
    const int total = ClientWidth96();
    // First try: the name column keeps what it wants, up to kMaxFittedWidth. With a minimum of 100
    // and a wanted width of 300 it is held at 240, so the other columns have to give way first.
    std::vector<int> keepName = minimum;
    keepName[static_cast<std::size_t>(ui::kColName)] = std::max(minimum[static_cast<std::size_t>(ui::kColName)],
                                                               std::min(wanted[static_cast<std::size_t>(ui::kColName)], kMaxFittedWidth));
    std::vector<int> widths =
        ui::FitColumnWidths(wanted, current, keepName, userSized_, hidden, ui::kColInfo, total, kMinInfoWidth, kMaxFittedWidth);
    const std::vector<ui::TGridColumnSpan> spans = ui::LayoutColumns(widths, hidden, ui::kColInfo, total, 0);
    // Second try: if Info still ends up narrower than kMinInfoWidth, the name may shrink to its
    // own minimum as well.
    if (std::any_of(spans.begin(), spans.end(), [&](const auto& s) { return s.Col == ui::kColInfo && s.Width < kMinInfoWidth; }))
        widths = ui::FitColumnWidths(wanted, current, minimum, userSized_, hidden, ui::kColInfo, total, kMinInfoWidth,
                                     kMaxFittedWidth);
    // Most refreshes should end here, without repainting the whole window; new widths shift the
    // columns to their right, so a change repaints everything.
    if (widths == current) return;
    for (int c = 0; c < cols; ++c) g.SetColWidth(c, widths[static_cast<std::size_t>(c)]);
    InvalidateRect(hwnd_, nullptr, FALSE);
    std::fill(fingerprints_.begin(), fingerprints_.end(), 0);
}

// Takes any row number, since it clamps first; callers can pass 0 or the row count. topRow_ is set
// before UpdateScrollBar and FitColumns because both read it.
void ProcessGridWindow::ScrollTo(int topRow) {
    const int top = ui::ClampTopRow(topRow, model_.gridProcesses.RowCount(), PageRows());
    if (top == topRow_) return;
    topRow_ = top;
    UpdateScrollBar();
    InvalidateRect(hwnd_, nullptr, FALSE);
    std::fill(fingerprints_.begin(), fingerprints_.end(), 0);
    tipCol_ = tipRow_ = -2;
    FitColumns();  // rows that came into view may be wider
}

void ProcessGridWindow::Notify() const {
    if (onModelEvent) onModelEvent();
}

// Ignores the header and places without a row, so callers can pass the result of a hit test
// unchecked. The model is changed first and then read back for the display. With `notify` false
// the caller reports the change itself, as the double click does after its own step.
void ProcessGridWindow::Select(int row, bool notify) {
    if (row < 1 || row >= model_.gridProcesses.RowCount()) return;
    model_.SelectRow(row);
    ModelChanged();
    NotifyWinEvent(EVENT_OBJECT_SELECTION, hwnd_, OBJID_CLIENT, model_.Row());
    if (GetFocus() == hwnd_) NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd_, OBJID_CLIENT, model_.Row());
    // The user's choice is shown even when the selection did not move (Home on row 1).
    ScrollTo(ui::TopRowShowing(topRow_, model_.Row(), model_.gridProcesses.RowCount(), PageRows()));
    if (notify) Notify();
}

// ---- painting ----

// A row's priority disc: a few kinds, drawn once per kind, DPI and background and then copied.
void ProcessGridWindow::PaintPriorityDisc(Painter& p, const ui::TBounds& disc, const ui::TPriorityPie& pie,
                                          ui::TColor back) {
    // The share is keyed in hundredths of a percent, so 33.333 and 33.334 both become 3333 and use
    // one picture. Whatever else the drawing comes to depend on must join the key, or an outdated
    // picture would be copied.
    const std::uint64_t what = SteadyKey({'D', static_cast<std::uint64_t>(std::lround(pie.Percent * 100.0)), pie.Color});
    p.DrawSteady(disc, back, what, [&](Painter& on) {
        on.Ellipse(disc, 0xE6E6E6);
        // -90 degrees is 12 o'clock, and the slice runs clockwise from there: 25 percent sweeps 90
        // degrees and ends at 3 o'clock.
        on.PieSlice(disc, -90, 360.0 * pie.Percent / 100.0, pie.Color);
    });
}

void ProcessGridWindow::PaintCell(Painter& p, const ui::TGridColumnSpan& col, int row, int y, ui::TColor back,
                                  ui::TColor ink) {
    const ui::TBounds cell{col.Left, y, col.Width, kRowHeight};
    // The solid fill comes first because the kept pictures, disc and icons alike, were blended
    // over exactly this colour.
    p.Fill(cell, back);
    const std::string& text = model_.gridProcesses.Cell(col.Col, row);
    if (row == 0) {
        const FontSpec font{12, true};
        const ui::TColor headerInk = IsDark(back) ? 0xFFFFFF : kInkColor;
        const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
        const auto [first, second] = SplitHeader(text);
        // The header goes onto two lines only if it has a blank to split at and the full text is
        // wider than the cell without its insets.
        if (second.empty() || p.Measure(text, font).cx <= cell.Width - 4) {
            p.Text({cell.Left + 2, y, cell.Width - 4, kRowHeight}, text, font, headerInk, flags);
        } else {  // too narrow for one line: two lines in the 32-pixel header
            p.Text({cell.Left + 2, y + 1, cell.Width - 4, kRowHeight / 2 - 1}, first, font, headerInk, flags);
            p.Text({cell.Left + 2, y + kRowHeight / 2, cell.Width - 4, kRowHeight / 2 - 1}, second, font, headerInk, flags);
        }
        return;
    }
    int left = cell.Left + 4;
    if (col.Col == ui::kColNumber) {
        // A row without an entry, or a priority without a pie, gets no disc. The number is placed
        // as if there were one, so the numbers line up down the column.
        if (const TProcessInfo* e = model_.EntryOf(row)) {
            if (const auto pie = ui::PriorityPie(e->byNewPriority)) {
                const ui::TBounds disc{left, y + (kRowHeight - 14) / 2, 14, 14};
                PaintPriorityDisc(p, disc, *pie, back);
            }
        }
        p.Text({left + 14, y, cell.Width - 18, kRowHeight}, text, FontSpec{12}, ink,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        return;
    }
    if (text.empty()) return;
    // Lines of pictures and text, the block centred in the row (an empty second line, as in
    // "[ 1,50% ] <br>" without a description, takes no room).
    const std::vector<ui::TCellLine> lines = ui::CellLines(ui::ParseCellMarkup(text));
    const int count = static_cast<int>(lines.size());
    const int lineHeight = ui::CellLineHeight(count, kRowHeight, kCellLineHeight);
    const int right = cell.Right() - 2;
    for (int i = 0; i < count; ++i) {
        const ui::TCellLine& line = lines[static_cast<std::size_t>(i)];
        const int ly = y + ui::CellLineTop(i, count, kRowHeight, kCellLineHeight);
        int x = left;
        for (const ui::TCellPiece& img : line.images) {
            // Either callback may be unset and a list may be missing. The picture is then left
            // out, but x still moves on, so the text starts at the same place.
            HIMAGELIST list = img.systemList ? (images_.system ? images_.system() : nullptr)
                                             : (images_.window ? images_.window() : nullptr);
            int cx = 0, cy = 0;
            if (list && img.index >= 0 && img.index < ImageList_GetImageCount(list) && ImageList_GetIconSize(list, &cx, &cy) &&
                x + kPicture <= right) {
                // GDI+ may still hold back drawing for this DC. It is flushed before GDI copies
                // the picture, so that earlier shapes do not land on top of it.
                p.G().Flush();
                const RECT clip = p.R(cell);
                // Centred by the list's real picture height in device pixels, which need not equal
                // the scaled kPicture.
                const int dx = p.S(x), dy = p.S(ly) + (p.S(lineHeight) - cy) / 2;
                const COLORREF under = ToColorRef(p.C(back));  // the cell was filled with it above
                // Saving the DC and setting a clip is spent only on a picture that would stick
                // out. The left side needs no test, since x starts inside the cell.
                if (dx + cx <= clip.right && dy >= clip.top && dy + cy <= clip.bottom) {
                    pictures_.Draw(p.dc(), list, img.index, dx, dy, under);
                } else {
                    const int saved = SaveDC(p.dc());  // the picture stays inside its cell
                    IntersectClipRect(p.dc(), clip.left, clip.top, clip.right, clip.bottom);
                    pictures_.Draw(p.dc(), list, img.index, dx, dy, under);
                    RestoreDC(p.dc(), saved);
                }
            }
            x += kPicture + 3;
        }
        // With 4 pixels or less left there is no room for readable text, so none is drawn.
        if (!line.text.empty() && right - x > 4)
            p.Text({x, ly, right - x, lineHeight}, line.text, FontSpec{12}, ink,
                   DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
}

// Draws the slots from the header down until the client or the rows end, skipping those outside
// `clip`. It relies on the caller to limit the output to that area.
void ProcessGridWindow::PaintRows(HDC dc, const RECT& clip) {
    Painter p(dc, dpi_, fonts_, &pictures_);
    const std::optional<ui::access::THighContrastPalette> contrast = SystemHighContrast();
    // The painter keeps a pointer to the palette, so `contrast` has to live as long as `p` draws.
    if (contrast) p.SetPalette(&*contrast);  // the system's colours instead of the look's
    const int width = ClientWidth96();
    const int height = ClientHeight96();
    SetDCBrushColor(dc, ToColorRef(p.C(0xFFFFFF)));
    // The base colour shows wherever no row follows, such as below the last one.
    FillRect(dc, &clip, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    const std::vector<ui::TGridColumnSpan> cols = Columns();
    const int rows = model_.gridProcesses.RowCount();
    const int selected = model_.Row();
    const ui::TColor hover = hoverColor ? hoverColor() : 0xFFFFFF;
    for (int slot = 0;; ++slot) {
        const int row = slot == 0 ? 0 : topRow_ + slot - 1;
        const int y = slot * kRowHeight;
        if (y > height || row >= rows) break;
        if (p.S(y + kRowHeight) <= clip.top || p.S(y) >= clip.bottom) continue;  // rows the update area only touches
        const bool isSelected = row > 0 && row == selected;
        for (const ui::TGridColumnSpan& c : cols) {
            // Ends the row at the first column beyond the client, which relies on the spans
            // running from left to right.
            if (c.Left > width) break;
            ui::TColor back = model_.gridProcessesGetCellGradient(c.Col, row, 0xFFFFFF);
            ui::TColor ink = kInkColor;
            // Selection wins over hover, and hover over the model's own colour. The header takes
            // neither.
            if (isSelected) {
                back = ui::kGridSelectionColor;
                ink = ui::kGridSelectionText;
            } else if (row > 0 && row == hoverRow_ && hoverColor) {
                back = hover;
            }
            PaintCell(p, c, row, y, back, ink);
            // Grid lines are drawn after the cell because its fill covers the full width and
            // height, including the pixels the lines use.
            p.Fill({c.Left + c.Width - 1, y, 1, kRowHeight}, kLineColor);
        }
        p.Fill({0, y + kRowHeight - 1, width, 1}, row == 0 ? 0xB6D0EE : kLineColor);
    }
}

// Paints the whole client area straight into the given DC, without the buffer that WM_PAINT uses.
void ProcessGridWindow::PaintTo(HDC dc) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    PaintRows(dc, client);
}

// ---- input ----

void ProcessGridWindow::UpdateTip(int col, int row) {
    // Mouse moves arrive many times within one cell. Without this test each of them would pop the
    // balloon and ask the model again.
    if (!tooltip_ || (col == tipCol_ && row == tipRow_)) return;
    tipCol_ = col;
    tipRow_ = row;
    // The header and places outside the cells get an empty balloon, which turns the tooltip off at
    // the end.
    const ui::TCellBalloon b = col >= 0 && row >= 1 ? model_.gridProcessesCellBalloon(col, row) : ui::TCellBalloon{};
    // Hides the old balloon before its text changes, so the new text does not appear at the old
    // place.
    SendMessageW(tooltip_, TTM_POP, 0, 0);
    tipTitle_ = BalloonText(b.Title);
    tipText_ = BalloonText(b.Text);
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    ti.lpszText = tipText_.data();
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tooltip_, TTM_SETTITLEW, tipTitle_.empty() ? TTI_NONE : TTI_INFO, reinterpret_cast<LPARAM>(tipTitle_.c_str()));
    SendMessageW(tooltip_, TTM_ACTIVATE, tipText_.empty() && tipTitle_.empty() ? FALSE : TRUE, 0);
}

void ProcessGridWindow::OnMouseMove(POINT pt) {
    if (!tracking_) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd_, 0};
        // Windows reports a leave once per request, so it is asked for again after each
        // OnMouseLeave. If the request fails, the flag stays false and the next move tries again.
        tracking_ = TrackMouseEvent(&tme) != FALSE;
        model_.gridProcessesMouseEnter();
    }
    if (resizeCol_ >= 0) {
        // resizeGrab_ is the mouse position minus the width when the drag began, so the width
        // follows the distance moved. Grabbing a width of 100 at x 250 stores 150, and moving to
        // 270 gives 120. At least 8 pixels remain, so the edge can be grabbed again.
        const int w = std::max(8, static_cast<int>(pt.x) - resizeGrab_);
        if (static_cast<std::size_t>(resizeCol_) >= userSized_.size()) userSized_.resize(static_cast<std::size_t>(resizeCol_) + 1, false);
        userSized_[static_cast<std::size_t>(resizeCol_)] = true;  // the fit leaves this column to the user from now on
        if (w != model_.gridProcesses.ColWidth(resizeCol_)) {
            model_.gridProcesses.SetColWidth(resizeCol_, w);
            InvalidateRect(hwnd_, nullptr, FALSE);
        }
        // While a column is being dragged, hover and balloon stay as they are.
        return;
    }
    const int rows = model_.gridProcesses.RowCount();
    const int row = ui::RowAt(pt.y, topRow_, rows, kRowHeight);
    const int hover = row >= 1 ? row : -1;
    if (hover != hoverRow_) {
        // InvalidateRow is called on both sides of the assignment: the old row loses its colour
        // and the new one gains it.
        InvalidateRow(hoverRow_);
        hoverRow_ = hover;
        InvalidateRow(hoverRow_);
    }
    UpdateTip(ui::ColumnAt(Columns(), pt.x), row);
}

void ProcessGridWindow::OnMouseLeave() {
    tracking_ = false;
    InvalidateRow(hoverRow_);
    hoverRow_ = -1;
    UpdateTip(-1, -1);
    model_.gridProcessesMouseLeave();
}

LRESULT ProcessGridWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // The tooltip sees each message first, also those that are answered early below.
    RelayToTooltip(tooltip_, hwnd_, msg, wp, lp);
    if (LRESULT r = 0; access_.OnMessage(hwnd_, msg, wp, lp, r)) return r;  // screen readers: rows by name
    switch (msg) {
        // Claims the background is erased. PaintRows fills the update area itself, and erasing
        // before the copy would flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            RECT client{};
            GetClientRect(hwnd_, &client);
            // Without a buffer nothing is drawn, but EndPaint still runs: it validates the area,
            // and otherwise Windows would send WM_PAINT again and again.
            if (buffer_.Ensure(dc, client.right, client.bottom)) {
                PaintRows(buffer_.dc(), ps.rcPaint);
                buffer_.CopyTo(dc, ps.rcPaint);
            }
            EndPaint(hwnd_, &ps);
            return 0;
        }
        case WM_SIZE:
            // A new height changes the page even when the top row stays. ScrollTo then returns
            // early without fitting, so the columns are fitted separately for the new width.
            UpdateScrollBar();
            ScrollTo(topRow_);
            FitColumns();
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        case WM_VSCROLL: {
            SCROLLINFO si{};
            si.cbSize = sizeof(si);
            si.fMask = SIF_ALL;
            GetScrollInfo(hwnd_, SB_VERT, &si);
            int top = topRow_;
            switch (LOWORD(wp)) {
                case SB_LINEUP: --top; break;
                case SB_LINEDOWN: ++top; break;
                case SB_PAGEUP: top -= PageRows(); break;
                case SB_PAGEDOWN: top += PageRows(); break;
                case SB_TOP: top = 1; break;
                case SB_BOTTOM: top = model_.gridProcesses.RowCount(); break;
                case SB_THUMBTRACK:
                // wParam carries just 16 bits of the thumb position; nTrackPos has all 32.
                case SB_THUMBPOSITION: top = si.nTrackPos; break;
                default: break;
            }
            ScrollTo(top);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            UINT lines = 3;
            SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
            // Fine wheels send less than one notch at a time, so the rest is carried over. Three
            // deltas of 50 add up to 150 with WHEEL_DELTA at 120: one step is taken and 30 remain.
            wheelRest_ += GET_WHEEL_DELTA_WPARAM(wp);
            const int steps = wheelRest_ / WHEEL_DELTA;
            wheelRest_ %= WHEEL_DELTA;
            if (steps != 0) {
                const int perStep = lines == WHEEL_PAGESCROLL ? PageRows() : static_cast<int>(std::max<UINT>(1, lines));
                // A positive delta means the wheel was turned away from the user, which moves
                // towards the first row.
                ScrollTo(topRow_ - steps * perStep);
            }
            return 0;
        }
        // Without this the dialog manager would use the arrow keys to move the focus to another
        // control.
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_KEYDOWN: {
            ui::TGridKey key = ui::TGridKey::Up;
            switch (wp) {
                case VK_UP: key = ui::TGridKey::Up; break;
                case VK_DOWN: key = ui::TGridKey::Down; break;
                case VK_PRIOR: key = ui::TGridKey::PageUp; break;
                case VK_NEXT: key = ui::TGridKey::PageDown; break;
                case VK_HOME: key = ui::TGridKey::Home; break;
                case VK_END: key = ui::TGridKey::End; break;
                case VK_RETURN:
                    model_.gridProcessesDblClickCell(model_.Row());
                    Notify();
                    return 0;
                case VK_APPS: OpenMenuForCurrentRow(); return 0;
                default: return DefWindowProcW(hwnd_, msg, wp, lp);
            }
            Select(ui::RowAfterKey(key, model_.Row(), model_.gridProcesses.RowCount(), PageRows()), true);
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(lp) == HTCLIENT) {
                // WM_SETCURSOR carries no coordinates, so the position is fetched. Returning TRUE
                // keeps the cursor set here from being replaced.
                POINT pt{};
                GetCursorPos(&pt);
                ScreenToClient(hwnd_, &pt);
                const POINT d{MulDiv(pt.x, 96, static_cast<int>(dpi_)), MulDiv(pt.y, 96, static_cast<int>(dpi_))};
                if (resizeCol_ >= 0 || (d.y < kRowHeight && ui::ResizeEdgeAt(Columns(), d.x, ui::kColInfo) >= 0)) {
                    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                    return TRUE;
                }
            }
            return DefWindowProcW(hwnd_, msg, wp, lp);
        case WM_MOUSEMOVE: OnMouseMove(ToDesign(lp)); return 0;
        case WM_MOUSELEAVE: OnMouseLeave(); return 0;
        case WM_LBUTTONDOWN: {
            // Windows does not give a custom child window the focus on a click by itself.
            SetFocus(hwnd_);
            const POINT pt = ToDesign(lp);
            const std::vector<ui::TGridColumnSpan> cols = Columns();
            if (pt.y < kRowHeight) {
                const int edge = ui::ResizeEdgeAt(cols, pt.x, ui::kColInfo);
                if (edge >= 0) {
                    resizeCol_ = edge;
                    resizeGrab_ = pt.x - model_.gridProcesses.ColWidth(edge);
                    // Capture keeps the moves and the button release coming when the mouse leaves
                    // the window during the drag.
                    SetCapture(hwnd_);
                }
                return 0;
            }
            Select(ui::RowAt(pt.y, topRow_, model_.gridProcesses.RowCount(), kRowHeight), true);
            return 0;
        }
        case WM_LBUTTONUP:
            if (resizeCol_ >= 0) {
                resizeCol_ = -1;
                ReleaseCapture();
            }
            return 0;
        // Also arrives when another window takes the capture, with no button release to follow.
        // The drag ends and the column keeps the width it had reached.
        case WM_CAPTURECHANGED: resizeCol_ = -1; return 0;
        case WM_LBUTTONDBLCLK: {
            const POINT pt = ToDesign(lp);
            const int row = ui::RowAt(pt.y, topRow_, model_.gridProcesses.RowCount(), kRowHeight);
            if (row < 1) return 0;
            // The owner hears once, after the double click has been handled, and not for the
            // selection as well.
            Select(row, false);
            model_.gridProcessesDblClickCell(row);
            Notify();
            return 0;
        }
        case WM_RBUTTONDOWN: {
            SetFocus(hwnd_);
            const POINT pt = ToDesign(lp);
            // Selecting on the press means the model already has the row when the release asks for
            // its menu.
            Select(ui::RowAt(pt.y, topRow_, model_.gridProcesses.RowCount(), kRowHeight), true);  // also on a right click
            return 0;
        }
        case WM_RBUTTONUP: {
            const POINT pt = ToDesign(lp);
            const int row = ui::RowAt(pt.y, topRow_, model_.gridProcesses.RowCount(), kRowHeight);
            // Row 0 passes too, so a right click on the header reaches the model, unlike the menu
            // key.
            if (row >= 0) {
                model_.gridProcessesRightClickCell(row, ui::ColumnAt(Columns(), pt.x));
                Notify();
            }
            return 0;
        }
        // The context-menu key and Shift+F10 open the action menu on key down; their key-up (and
        // Shift+F10's system key) do not reach DefWindowProc, which would open it a second time.
        case WM_KEYUP:
            if (wp == VK_APPS) return 0;
            return DefWindowProcW(hwnd_, msg, wp, lp);
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            if (wp == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
                if (msg == WM_SYSKEYDOWN) OpenMenuForCurrentRow();
                return 0;
            }
            return DefWindowProcW(hwnd_, msg, wp, lp);
        case WM_CONTEXTMENU:
            if (lp == -1) OpenMenuForCurrentRow();  // keyboard
            return 0;
        case WM_DESTROY:
            if (tooltip_) DestroyWindow(tooltip_);
            // Cleared because UpdateTip and Place test this handle before they use it.
            tooltip_ = nullptr;
            return 0;
        default: return DefWindowProcW(hwnd_, msg, wp, lp);
    }
}

// ---- accessibility ----

LONG ProcessGridWindow::RowId(int row) const {
    // The id belongs to the process, by PID and name, and not to the row, so a screen reader can
    // keep it while rows move. The header, rows out of range and rows without a name give 0.
    // Looking up an unknown row hands out an id, so even const callers change the maps.
    const ui::TStringGrid& g = model_.gridProcesses;
    if (row < 1 || row >= g.RowCount() || g.Cell(ui::kColName, row).empty()) return 0;
    const std::string key = g.Cell(ui::kColPid, row) + '|' + g.Cell(ui::kColName, row);
    if (const auto it = rowIds_.find(key); it != rowIds_.end()) {
        rowHints_[it->second] = row;
        return it->second;
    }
    // The slack keeps cleaning rare: with a row count of 100 it starts above 264 known processes.
    // Those still listed keep their ids, and the hints fill again as rows are asked for.
    if (rowIds_.size() > 2 * static_cast<std::size_t>(g.RowCount()) + 64 || nextRowId_ >= kFirstWindowId) {
        // Forget the processes that have gone. Ids run out only after tens of thousands of
        // processes came and went: then every row is numbered anew.
        std::map<std::string, LONG> listed;
        for (int r = 1; r < g.RowCount(); ++r) {
            const auto it = rowIds_.find(g.Cell(ui::kColPid, r) + '|' + g.Cell(ui::kColName, r));
            if (it != rowIds_.end()) listed.insert(*it);
        }
        rowIds_ = std::move(listed);
        rowHints_.clear();
        // Ids must stay below kFirstWindowId. Starting again at 1 also means dropping the old
        // assignments, or two processes could share a number.
        if (nextRowId_ >= kFirstWindowId) {
            rowIds_.clear();
            nextRowId_ = 1;
        }
    }
    rowIds_[key] = nextRowId_;
    rowHints_[nextRowId_] = row;
    return nextRowId_++;
}

int ProcessGridWindow::RowOfId(LONG id) const {
    if (id <= 0) return 0;
    // The row where the id was last seen, checked: a screen reader asks row after row, and a
    // search through all rows for each would cost the square of the rows at every change check.
    if (const auto hint = rowHints_.find(id); hint != rowHints_.end() && RowId(hint->second) == id) return hint->second;
    // Reached when the hint is missing or the row now holds another process. RowId refreshes the
    // hint of each row passed, so later lookups are quick again. 0 means not found and cannot be a
    // data row.
    for (int row = 1; row < model_.gridProcesses.RowCount(); ++row)
        if (RowId(row) == id) return row;
    return 0;
}

std::vector<LONG> ProcessGridWindow::AccessibleIds() const {
    std::vector<LONG> ids;
    for (int row = 1; row < model_.gridProcesses.RowCount(); ++row)
        if (const LONG id = RowId(row)) ids.push_back(id);
    return ids;
}

bool ProcessGridWindow::AccessibleInfoOf(LONG id, ui::access::TAccessibleInfo& info) const {
    const int row = RowOfId(id);
    if (row == 0) return false;
    const bool selected = row == model_.Row();
    info = ui::access::DescribeGridRow(model_.gridProcesses, row, ui::kColName,
                                       {ui::kColMemBefore, ui::kColMemAfter, ui::kColInfo}, selected);
    // The selected row has the focus only while this window does; otherwise it is reported as
    // selected alone.
    if (selected && GetFocus() == hwnd_) info.State |= ui::access::kFocused;
    if (!IsWindowVisible(hwnd_)) info.State |= ui::access::kInvisible;
    return true;
}

RECT ProcessGridWindow::AccessibleScreenRect(LONG id) const {
    // Rows above the view get negative places, rows below it places past the client's bottom.
    const int slot = 1 + RowOfId(id) - topRow_;
    const int d = static_cast<int>(dpi_);
    RECT client{};
    GetClientRect(hwnd_, &client);
    RECT r{0, MulDiv(slot * kRowHeight, d, 96), client.right, MulDiv((slot + 1) * kRowHeight, d, 96)};
    MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LONG ProcessGridWindow::AccessibleIdAt(POINT client) const {
    const int row = ui::RowAt(MulDiv(client.y, 96, static_cast<int>(dpi_)), topRow_, model_.gridProcesses.RowCount(), kRowHeight);
    const LONG id = RowId(row);
    // Over the header, an empty place or a row without a name, the answer is the grid itself.
    return id ? id : CHILDID_SELF;
}

LONG ProcessGridWindow::AccessibleFocusedId() const {
    const LONG id = GetFocus() == hwnd_ ? RowId(model_.Row()) : 0;
    return id ? id : CHILDID_SELF;
}

bool ProcessGridWindow::AccessibleTakeFocus(LONG id) {
    const int row = RowOfId(id);
    if (row == 0) return false;
    // The focus comes first so that Select finds it here and raises the focus event as well as the
    // selection event.
    SetFocus(hwnd_);
    Select(row, true);
    return true;
}

namespace {
// Parts are numbered from 1 in this order, so part 2 is kCellColumns[1], kColMemBefore. Count,
// description and place all go by this table.
constexpr int kCellColumns[] = {ui::kColName, ui::kColMemBefore, ui::kColMemAfter, ui::kColInfo};
}  // namespace

int ProcessGridWindow::AccessiblePartCount(LONG id) const {
    return RowOfId(id) > 0 ? static_cast<int>(std::size(kCellColumns)) : 0;
}

bool ProcessGridWindow::AccessiblePartInfo(LONG id, int part, ui::access::TAccessibleInfo& info) const {
    const int row = RowOfId(id);
    if (row == 0 || part < 1 || part > static_cast<int>(std::size(kCellColumns))) return false;
    info = ui::access::DescribeGridCell(model_.gridProcesses, kCellColumns[part - 1], row);
    if (!IsWindowVisible(hwnd_)) info.State |= ui::access::kInvisible;
    return true;
}

RECT ProcessGridWindow::AccessiblePartScreenRect(LONG id, int part) const {
    RECT r = AccessibleScreenRect(id);
    // An unknown part gives the rectangle of the whole row.
    if (part < 1 || part > AccessiblePartCount(id)) return r;
    const int d = static_cast<int>(dpi_);
    POINT origin{0, 0};
    // The row's rectangle is already in screen coordinates, while the spans start at the client's
    // left edge; this supplies the offset between them.
    MapWindowPoints(hwnd_, nullptr, &origin, 1);
    for (const ui::TGridColumnSpan& span : Columns()) {
        if (span.Col != kCellColumns[part - 1]) continue;
        r.left = origin.x + MulDiv(span.Left, d, 96);
        r.right = origin.x + MulDiv(span.Left + span.Width, d, 96);
    }
    return r;
}

}  // namespace quillon::win32
