/*
 * Turns a grid into the bytes of a list file and back. Saving builds the whole text in UTF-8 and
 * converts it to UTF-16LE at the end. Loading decodes the bytes, splits them into lines, checks
 * the header and fills a copy of the grid, which replaces the target at the very end. A bad header
 * rejects the file, while a bad line after it is skipped. The escape pair keeps a cell's text on
 * one line, which the line-based reader depends on.
 */
#include "engine/ListFile.h"

#include <vector>

#include "util/FileIO.h"
#include "util/Text.h"
#include "util/Utf.h"

namespace quillon {

namespace {

constexpr std::string_view kCorruptText = "File contains no data or corrupt file ";

// Every text a load gives back is written so that the next load reads it the same: a text with
// a line break (a loaded one always has a line feed: code 8 is what marks an escaped text) is
// escaped, any other is written as it is.
std::string EscapeCellText(const std::string& text) {
    if (text.find_first_of("\r\n") == std::string::npos) return text;
    std::string out = text;
    for (char& c : out) {
        if (c == '\r') c = '\t';
        else if (c == '\n') c = '\x08';
        else if (c == '\0') c = '\x01';
    }
    return out;
}

std::string UnescapeCellText(std::string text) {
    // Without code 8 the text was not escaped, so a tab in an ordinary cell stays a tab and does
    // not turn into a carriage return.
    if (text.find('\x08') == std::string::npos) return text;
    for (char& c : text) {
        if (c == '\t') c = '\r';
        else if (c == '\x08') c = '\n';
        else if (c == '\x01') c = '\0';
    }
    return text;
}

// The file's text as UTF-8: UTF-16LE after its byte-order mark (a dangling odd byte is
// dropped), UTF-8 after a UTF-8 mark, else read as UTF-8.
std::string DecodeText(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string u16;
        u16.reserve((bytes.size() - 2) / 2);
        // Needs a full pair for each unit: with 5 bytes, i = 2 reads bytes 2 and 3, and i = 4 ends
        // the loop because byte 4 has no partner.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            u16 += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8));
        return Utf16ToUtf8(u16);
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // Re-encode so that malformed UTF-8 becomes U+FFFD.
    return Utf16ToUtf8(Utf8ToUtf16(bytes));
}

// Splits at CR LF, CR or LF, as a text file's lines.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // Steps over the line feed of a CR LF pair; otherwise each such ending would add an
            // empty line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // Adds a last line that has no line break. A text ending in a break gets no extra empty line,
    // and an empty text gives no lines at all, which DecodeListFile rejects.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool ParseIndex(std::string_view text, long long& value) { return ParseInt64(TrimWhite(text), value); }

}  // namespace

std::string EncodeListFile(const ui::TStringGrid& grid) {
    std::string text;
    const auto line = [&text](const std::string& l) {
        text += l;
        text += "\r\n";
    };
    line(std::to_string(grid.ColCount()) + "," + std::to_string(grid.RowCount()));
    for (int c = 0; c < grid.ColCount(); ++c) line("cw " + std::to_string(c) + "," + std::to_string(grid.ColWidth(c)));
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            if (!grid.Cell(c, r).empty())
                line(std::to_string(c) + "," + std::to_string(r) + "," + EscapeCellText(grid.Cell(c, r)));

    const std::u16string u16 = Utf8ToUtf16(text);
    std::string bytes;
    bytes.reserve(2 + u16.size() * 2);
    bytes += '\xFF';
    bytes += '\xFE';
    // Writes the low byte first by arithmetic, so the file is little-endian whatever the byte
    // order of the machine.
    for (const char16_t ch : u16) {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>(ch >> 8);
    }
    return bytes;
}

bool DecodeListFile(std::string_view bytes, ui::TStringGrid& grid, std::string_view displayPath,
                    std::string& error) {
    const auto fail = [&] {
        error = std::string(kCorruptText) + std::string(displayPath);
        return false;
    };
    const std::string text = DecodeText(bytes);
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty()) return fail();

    const auto header = SplitString(lines[0], ',');
    long long cols = 0;
    long long rows = 0;
    if (header.size() != 2 || !ParseIndex(header[0], cols) || !ParseIndex(header[1], rows)) return fail();
    // Each count is bounded before the product is taken, so cols * rows is at most 10,000,000,000
    // and cannot overflow. The product has its own limit: 2000 columns by 1000 rows pass the first
    // checks but give 2,000,000 cells and are refused.
    if (cols <= 0 || rows <= 0 || cols > kListFileMaxCount || rows > kListFileMaxCount ||
        cols * rows > kListFileMaxCells)
        return fail();

    ui::TStringGrid loaded = grid;  // keeps name and state; the target changes only on success
    loaded.SetSize(static_cast<int>(cols), static_cast<int>(rows));
    // Empty cells have no line in the file, so text carried over from the copied grid would
    // otherwise remain in them.
    loaded.ClearRows(0);

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view l = lines[i];
        // Cell lines start with a number, so the prefix tells the two kinds apart. For "cw 1,120"
        // the comma is at index 4; the two characters from index 2 give column 1, and the rest
        // gives width 120.
        if (l.substr(0, 2) == "cw") {
            const std::size_t comma = l.find(',');
            long long col = 0;
            long long width = 0;
            if (comma == std::string_view::npos || !ParseIndex(l.substr(2, comma - 2), col) ||
                !ParseIndex(l.substr(comma + 1), width))
                continue;
            if (col >= 0 && col < cols && width >= 0 && width <= 1000000)
                loaded.SetColWidth(static_cast<int>(col), static_cast<int>(width));
            continue;
        }
        // Only the first two commas separate fields. In "0,3,a,b" they are at 1 and 3, so the text
        // from index 4 is "a,b" with its comma kept.
        const std::size_t c1 = l.find(',');
        if (c1 == std::string_view::npos) continue;
        const std::size_t c2 = l.find(',', c1 + 1);
        if (c2 == std::string_view::npos) continue;
        long long col = 0;
        long long row = 0;
        if (!ParseIndex(l.substr(0, c1), col) || !ParseIndex(l.substr(c1 + 1, c2 - c1 - 1), row)) continue;
        // This check must come before the casts to int below, because the parsed values are long
        // long. When two lines name the same cell, the later one wins.
        if (col < 0 || row < 0 || col >= cols || row >= rows) continue;
        loaded.SetCell(static_cast<int>(col), static_cast<int>(row), UnescapeCellText(std::string(l.substr(c2 + 1))));
    }
    grid = std::move(loaded);
    return true;
}

bool LoadListGrid(const std::string& path, ui::TStringGrid& grid, std::string& error) {
    std::string bytes;
    // The size limit applies while reading, before any decoding. A failed read reports the same
    // error text as a corrupt file, and the grid is not touched.
    if (!ReadWholeFile(path, bytes, kListFileMaxBytes)) {
        error = std::string(kCorruptText) + path;
        return false;
    }
    return DecodeListFile(bytes, grid, path, error);
}

bool SaveListGrid(const std::string& path, const ui::TStringGrid& grid) {
    // Returns before the file is opened, so a file already at this path keeps its content.
    if (grid.RowCount() < 2) return false;
    return WriteWholeFile(path, EncodeListFile(grid));
}

}  // namespace quillon
