#pragma once
// What one row of the process grid shows: the cell texts (label mark-up), the status icon and
// its balloon, the priority pie, the cell colours and the balloon title. Pure functions of a
// table row; the grid model and the Win32 control call them. Outside text (file names,
// descriptions) is escaped before it goes into mark-up.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ProcessInfo.h"
#include "ui/Color.h"

namespace quillon::ui {

// Columns of gridProcesses.
enum TProcessGridColumn : int {
    kColNumber = 0,     // row number and priority pie
    kColStatus = 1,     // status icon
    kColName = 2,       // system icon and file name
    kColMemBefore = 3,  // peak working set
    kColMemAfter = 4,   // latest working set
    kColInfo = 5,       // CPU share and file description; stretched
    kColPid = 6,        // process id; hidden, the key of the row
    kProcessGridColumns = 7,
};
inline constexpr int kProcessGridRowHeight = 32;  // header and data rows, pixels at 96 DPI
inline constexpr TColor kGridSelectionColor = 0xFEECA5;
inline constexpr TColor kGridSelectionText = 0xFF8000;

// Header texts and design widths (pixels at 96 DPI; column 5 stretches, column 6 is hidden).
const char* ProcessGridHeader(int col);
int ProcessGridDesignWidth(int col);

// The status-icon cell of column 1: the first rule that holds, or "" for an ordinary process.
std::string StatusIconCell(const TProcessInfo& row, bool onlyProtect);
// The balloon text of a status cell, chosen by the cell's text.
std::string StatusBalloonText(std::string_view statusCell);
// Column 2: the system icon tag and the file-name part of processName (escaped).
std::string NameCell(const TProcessInfo& row);
// Column 5: "[ 1,23% ] <br>" + description when the CPU share is above 0.01 %, else the
// description alone (escaped).
std::string InfoCell(const TProcessRecord& record, char decimalSeparator);

// The pie of column 0 for a priority code: no pie for 0 or unknown codes.
struct TPriorityPie {
    TColor Color = 0;
    double Percent = 0;  // filled share, 0..100
};
std::optional<TPriorityPie> PriorityPie(int priorityCode);

// The look's three header colours.
struct TGridHeaderColors {
    TColor Standard = 0, Original = 0, Akt = 0;
};
// Background of a header cell (row 0).
TColor HeaderCellColor(int col, const TGridHeaderColors& look);
// Background of a data cell of a row that has a table entry.
TColor DataCellColor(int col, const TProcessInfo& row, bool onlyProtect, const TGridHeaderColors& look);

// Title of every balloon of a data row.
std::string BalloonTitle(const TProcessInfo& row);

// A cell's mark-up reduced to what the grid draws: pictures of the window's ("idx:") or the
// system's ("ssys:") image list, text runs (entities decoded) and line breaks. Other tags are
// dropped; a "<" without ">" is text.
struct TCellPiece {
    enum class Kind { Text, Image, Break };
    Kind kind = Kind::Text;
    std::string text;        // Text: plain UTF-8
    bool systemList = false; // Image: "ssys:" (true) or "idx:" (false)
    int index = -1;          // Image: picture number, -1 when the source names no list
};
std::vector<TCellPiece> ParseCellMarkup(std::string_view cell);

// The lines a cell draws: its pieces split at the breaks, at most `maxLines`. A line with
// neither a picture nor visible text is left out, so "[ 1,50% ] <br>" with an empty description
// is one line, centred in the row like any other single line.
struct TCellLine {
    std::vector<TCellPiece> images;
    std::string text;  // white space at both ends removed
};
std::vector<TCellLine> CellLines(const std::vector<TCellPiece>& pieces, std::size_t maxLines = 2);
// Top of line `index` of `count` lines of `lineHeight` each, the block centred in a row of
// `rowHeight` (offsets from the row's top; lines get less height when they do not fit).
int CellLineTop(int index, int count, int rowHeight, int lineHeight);
int CellLineHeight(int count, int rowHeight, int lineHeight);

// Wildcard match with "*" (any run) and "?" (one byte); every other character is literal.
// The caller lower-cases both sides for a case-blind match.
bool WildcardMatch(std::string_view pattern, std::string_view text);

}  // namespace quillon::ui
