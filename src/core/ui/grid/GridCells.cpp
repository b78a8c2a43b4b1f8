/*
 * Turns process records into the texts and colours of the process grid, and splits cell mark-up
 * into pieces that can be drawn. One group of functions picks icon, text and colour from a row's
 * flags, where the order of the tests decides which flag wins. ParseCellMarkup then cuts a cell
 * into text, image and break pieces, CellLines gathers them into lines, and CellLineHeight and
 * CellLineTop place those lines in the row. WildcardMatch stands apart from this path. No function
 * keeps state between calls.
 */
#include "ui/grid/GridCells.h"

#include <algorithm>
#include <cctype>

#include "util/Format.h"
#include "util/Text.h"

namespace quillon::ui {

namespace {

// These strings are keys as well as mark-up: StatusBalloonText recognises a status by comparing
// the whole tag, so both functions must go on using the same constants.
constexpr const char* kSuperBoostTag = "<IMG src=\"idx:2\">";
constexpr const char* kProtectTag = "<IMG src=\"idx:0\">";
constexpr const char* kIgnoreTag = "<IMG src=\"idx:1\">";
constexpr const char* kSleepingTag = "<IMG src=\"idx:10\">";
constexpr const char* kSystemTag = "<IMG src=\"idx:3\">";
constexpr const char* kSuppressTag = "<IMG src=\"idx:4\">";

constexpr TColor kWhite = 0xFFFFFF;

// With onlyProtect set, the ignore flag affects neither icon nor cell colour, and the tests that
// follow it decide.
bool IgnoreCounts(const TProcessInfo& row, bool onlyProtect) { return row.bIgnore && !onlyProtect; }

// The cast is needed because std::tolower is undefined for negative values, which UTF-8 bytes have
// where char is signed.
char LowerAscii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Only `text` is folded, so `lowerWord` must already be in lower case. A word that would run past
// the end is no match.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view lowerWord) {
    if (at + lowerWord.size() > text.size()) return false;
    for (std::size_t k = 0; k < lowerWord.size(); ++k)
        if (LowerAscii(text[at + k]) != lowerWord[k]) return false;
    return true;
}

// The value of attribute `src` inside one tag's text (between "<" and ">"), or "".
std::string SrcOf(std::string_view tag) {
    for (std::size_t i = 0; i + 3 <= tag.size(); ++i) {
        if (!StartsWithNoCase(tag, i, "src")) continue;
        std::size_t j = i + 3;
        while (j < tag.size() && tag[j] == ' ') ++j;
        // A "src" without an equals sign is passed over and the search goes on behind it.
        if (j >= tag.size() || tag[j] != '=') continue;
        ++j;
        while (j < tag.size() && tag[j] == ' ') ++j;
        if (j < tag.size() && (tag[j] == '"' || tag[j] == '\'')) {
            const char quote = tag[j++];
            // If the closing quote is missing, the value runs to the end of the tag.
            const std::size_t end = tag.find(quote, j);
            return std::string(tag.substr(j, end == std::string_view::npos ? std::string_view::npos : end - j));
        }
        std::size_t end = j;
        while (end < tag.size() && tag[end] != ' ') ++end;
        return std::string(tag.substr(j, end - j));
    }
    return {};
}

// "idx:12" / "ssys:3" -> list and number.
void ImageSource(std::string_view src, TCellPiece& piece) {
    std::string_view digits;
    if (StartsWithNoCase(src, 0, "idx:")) {
        digits = src.substr(4);
    } else if (StartsWithNoCase(src, 0, "ssys:")) {
        piece.systemList = true;
        digits = src.substr(5);
    } else {
        return;
    }
    long long n = 0;
    // On a failed parse or a number outside 0..999999 the index stays at the -1 that
    // ParseCellMarkup put there. The upper limit also keeps the cast to int in range.
    if (ParseInt64(digits, n) && n >= 0 && n < 1000000) piece.index = static_cast<int>(n);
}

// Entities of the label mark-up, in the order HTMLToPlainText decodes them.
std::string DecodeEntities(std::string_view text) {
    std::string out(text);
    if (out.find('&') == std::string::npos) return out;
    struct Entity {
        const char* name;
        const char* value;
    };
    // The ampersand entity has to come last: "&amp;lt;" then ends as the literal text "&lt;".
    // Decoded first, it would be decoded a second time and end as "<".
    for (const Entity& e : {Entity{"&lt;", "<"}, Entity{"&gt;", ">"}, Entity{"&nbsp;", " "}, Entity{"&amp;", "&"}}) {
        const std::string_view name(e.name);
        std::string next;
        next.reserve(out.size());
        std::size_t i = 0;
        while (i < out.size()) {
            if (StartsWithNoCase(out, i, name)) {
                next += e.value;
                i += name.size();
            } else {
                next += out[i++];
            }
        }
        out.swap(next);
    }
    return out;
}

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray continuation byte).
std::size_t Utf8Length(unsigned char lead) {
    // Tested from the highest limit down, since a four-byte lead also passes the lower limits.
    // 0xC3, for example, fails the first two tests and gives 2.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

const char* ProcessGridHeader(int col) {
    static const char* const headers[kProcessGridColumns] = {"#", "", "Name", "Urspr. belegt", "Akt. belegt", "Info", ""};
    // A column outside the table gives an empty caption, so callers need no range check of their
    // own.
    return col >= 0 && col < kProcessGridColumns ? headers[col] : "";
}

int ProcessGridDesignWidth(int col) {
    static const int widths[kProcessGridColumns] = {44, 32, 99, 64, 64, 64, 64};
    return col >= 0 && col < kProcessGridColumns ? widths[col] : 0;
}

// The first matching test wins: a suspended system process shows the sleeping icon, not the system
// one. The suppress icon needs both the flag and the below-normal priority. An empty string means
// that no special state applies.
std::string StatusIconCell(const TProcessInfo& row, bool onlyProtect) {
    if (row.byNewPriority == kPriorityHigh) return kSuperBoostTag;
    if (row.bBoostAndProtect) return kProtectTag;
    if (IgnoreCounts(row, onlyProtect)) return kIgnoreTag;
    if (row.ProcessRecord.IsSuspended) return kSleepingTag;
    if (row.ProcessRecord.System) return kSystemTag;
    if (row.bSuppress && row.byNewPriority == kPriorityBelowNormal) return kSuppressTag;
    return {};
}

std::string StatusBalloonText(std::string_view statusCell) {
    if (statusCell == kSuperBoostTag) return "Super-Beschleunigter Prozess";
    if (statusCell == kProtectTag)
        return "Geschützter und beschleunigter Prozess - Darf Speicher beliebig verwenden und mehr erhält mehr "
               "CPU-Zeit";
    if (statusCell == kIgnoreTag) return "Ignorierter Prozess - Bei Optimierung bleibt diese Anwendung unangetastet";
    if (statusCell == kSleepingTag) return "Prozess schläft - Keine CPU Belastung";
    if (statusCell == kSystemTag) return "System Prozess - Vorsicht Mit Zügeln und Beschleunigen";
    if (statusCell == kSuppressTag) return "Gezügelter Prozess - Erhält weniger CPU-Zeit";
    // Reached for the empty cell of a normal process and equally for any text that is not exactly
    // one of the tags.
    return "Normaler Prozess wird bei Bedarf geschrumpft";
}

// The "ssys:" prefix makes ImageSource choose the system image list. The file name is escaped so
// that its characters cannot be read as mark-up; DecodeEntities turns them back when the cell is
// parsed.
std::string NameCell(const TProcessInfo& row) {
    return "<img src=\"ssys:" + std::to_string(row.ProcessRecord._ImageIndex) + "\">" +
           HtmlEscape(ExtractFileName(row.processName));
}

std::string InfoCell(const TProcessRecord& record, char decimalSeparator) {
    const std::string description = HtmlEscape(record.VersionInfo.Description);
    // Written as a negated comparison so that NaN, too, shows the description alone. A usage of
    // 12.5 is put in front as "[ 12.50% ]" when the separator is a point.
    if (!(record.Performance.CPUUsage > 0.01)) return description;
    return "[ " + FormatText("%1.2f", {record.Performance.CPUUsage}, decimalSeparator) + "% ] <br>" + description;
}

// High and realtime share the second value, 100, and differ only in the first. An unknown code
// gives no pie, so the result has to be tested before use.
std::optional<TPriorityPie> PriorityPie(int priorityCode) {
    switch (priorityCode) {
        case kPriorityIdle: return TPriorityPie{0xFE7474, 5};
        case kPriorityBelowNormal: return TPriorityPie{0xFCCA03, 25};
        case kPriorityNormal: return TPriorityPie{0xB7E0F7, 50};
        case kPriorityAboveNormal: return TPriorityPie{0xD2F791, 75};
        case kPriorityHigh: return TPriorityPie{0xC5BEFE, 100};
        case kPriorityRealtime: return TPriorityPie{0xFE4D4D, 100};
        default: return std::nullopt;
    }
}

TColor HeaderCellColor(int col, const TGridHeaderColors& look) {
    if (col == kColNumber || col == kColStatus) return kWhite;
    if (col == kColMemBefore) return look.Original;
    if (col == kColMemAfter) return look.Akt;
    return look.Standard;
}

TColor DataCellColor(int col, const TProcessInfo& row, bool onlyProtect, const TGridHeaderColors& look) {
    // The status column is settled first and so stays white in every row. Row flags come next and
    // override the column colours, which remain for rows without a flag. Ignore is tested before
    // protect here, the reverse of StatusIconCell.
    if (col == kColStatus) return kWhite;
    if (IgnoreCounts(row, onlyProtect)) return 0xFEF1BC;
    if (row.bBoostAndProtect) return 0xD7FFD7;
    if (row.bSuperBoost) return 0xECD0F2;
    if (row.bSuppress) return 0xC0E4F8;
    if (row.bIDidSuspendTheProcess) return 0xFFD7D7;
    if (col == kColMemBefore) return look.Original;
    if (col == kColMemAfter) return look.Akt;
    return kWhite;
}

std::string BalloonTitle(const TProcessInfo& row) {
    // Reads bIgnore directly; the onlyProtect rule of IgnoreCounts is not applied to the title.
    if (row.bIgnore) return "Ignorieren";
    if (row.bBoostAndProtect) return "Schützen und Beschleunigen";
    return "Bei Bedarf schrumpfen";
}

std::vector<TCellPiece> ParseCellMarkup(std::string_view cell) {
    std::vector<TCellPiece> pieces;
    std::string run;
    // Text is collected raw and decoded only once a run is complete, so a decoded "<" cannot be
    // mistaken for the start of a tag. Each break or image flushes first, which keeps the pieces
    // in cell order.
    auto flush = [&] {
        if (run.empty()) return;
        TCellPiece p;
        p.text = DecodeEntities(run);
        pieces.push_back(std::move(p));
        run.clear();
    };
    std::size_t i = 0;
    while (i < cell.size()) {
        if (cell[i] != '<') {
            run += cell[i++];
            continue;
        }
        const std::size_t close = cell.find('>', i);
        if (close == std::string_view::npos) {  // no tag: the rest is text
            run.append(cell.substr(i));
            break;
        }
        const std::string_view tag = cell.substr(i + 1, close - i - 1);
        // The character after the name is checked so that a longer tag name that merely begins
        // with "br" is not taken for a line break.
        if (StartsWithNoCase(tag, 0, "br") && (tag.size() == 2 || tag[2] == '/' || tag[2] == ' ')) {
            flush();
            pieces.push_back(TCellPiece{TCellPiece::Kind::Break, {}, false, -1});
        } else if (StartsWithNoCase(tag, 0, "img") && (tag.size() == 3 || tag[3] == ' ' || tag[3] == '=')) {
            flush();
            TCellPiece p{TCellPiece::Kind::Image, {}, false, -1};
            // SrcOf returns a temporary string that lives until this statement ends. That is long
            // enough, because ImageSource stores only a number and a flag from it.
            ImageSource(SrcOf(tag), p);
            pieces.push_back(std::move(p));
        }
        // Tags of other kinds are dropped without a flush, so the text on both sides of a font tag
        // stays one piece.
        i = close + 1;
    }
    flush();
    return pieces;
}

// The whole text must match, and letters are compared with their case. For "a*c" and "abcac" the
// star first stretches to the c at offset 2; text is left over, so it is widened until the last c
// fits.
bool WildcardMatch(std::string_view pattern, std::string_view text) {
    // Greedy matching with one back-tracking point: linear in practice, never exponential.
    std::size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star starts out covering nothing. Its position is kept so that a later mismatch
            // can return to it, and a newer star replaces an older one.
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            // A question mark stands for one character, not one byte, so it steps over both bytes
            // of an "ü".
            t += Utf8Length(static_cast<unsigned char>(text[t]));
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The step for a question mark can carry t past the end when the text stops inside a UTF-8
    // sequence; that counts as no match.
    return p == pattern.size() && t <= text.size();
}

std::vector<TCellLine> CellLines(const std::vector<TCellPiece>& pieces, std::size_t maxLines) {
    // Starts with one line so that back() is valid even when the first piece is not a break.
    std::vector<TCellLine> lines(1);
    for (const TCellPiece& piece : pieces) {
        if (piece.kind == TCellPiece::Kind::Break) lines.emplace_back();
        else if (piece.kind == TCellPiece::Kind::Image) lines.back().images.push_back(piece);
        else lines.back().text += piece.text;
    }
    std::vector<TCellLine> shown;
    for (TCellLine& line : lines) {
        // The explicit copy is made before the assignment, because the trimmed view may point into
        // the very string being replaced.
        line.text = std::string(TrimWhite(line.text));
        if (line.images.empty() && line.text.empty()) continue;
        // Tested after blank lines are skipped, so these do not use up maxLines and consecutive
        // breaks leave no gap.
        if (shown.size() == maxLines) break;
        shown.push_back(std::move(line));
    }
    return shown;
}

int CellLineHeight(int count, int rowHeight, int lineHeight) {
    // Guards the division below against a count of zero.
    if (count <= 0) return 0;
    // Lines shrink when they do not fit: three lines of 16 in a row of 40 get 40 / 3 = 13 each,
    // while two keep their 16.
    return std::min(lineHeight, rowHeight / count);
}

int CellLineTop(int index, int count, int rowHeight, int lineHeight) {
    const int h = CellLineHeight(count, rowHeight, lineHeight);
    // Centres the block of lines in the row. Two lines of 16 in a row of 40 leave 8, so the tops
    // are 4 and 20.
    return (rowHeight - count * h) / 2 + index * h;
}

}  // namespace quillon::ui
