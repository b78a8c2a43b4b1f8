/*
 * Checks how a treatment-list grid becomes the bytes of a list file and comes back. A file is
 * little-endian UTF-16 with a byte order mark: a "columns,rows" line, "cw column,width" lines,
 * then "column,row,text" lines. The tests build such files by hand or encode a prepared grid,
 * decode them into a second grid and compare cells, bytes or the error text. A bad size line
 * refuses the whole file, while a bad line after it is merely skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/ListFile.h"
#include "engine/TreatmentLists.h"
#include "util/Utf.h"

namespace quillon {
namespace {

// Takes UTF-8 and writes each UTF-16 unit low byte first, so "ö" (U+00F6) becomes F6 00.
std::string Utf16File(const std::string& utf8) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : Utf8ToUtf16(utf8)) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Binary mode keeps Windows from translating bytes that a byte-for-byte comparison needs. A file
// that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ui::TStringGrid ListGrid() {
    ui::TStringGrid grid("gridProtectAndBoost", 2, 2);
    InitListGrid(grid);
    return grid;
}

TEST(ListFile, EncodesByteForByte) {
    ui::TStringGrid grid = ListGrid();
    grid.SetCell(0, 1, "1");
    grid.SetCell(1, 1, "C:\\Spiele\\Größe.exe");
    EXPECT_EQ(EncodeListFile(grid),
              Utf16File("2,2\r\ncw 0,40\r\ncw 1,400\r\n0,0,# \r\n1,0,Name\r\n0,1,1\r\n1,1,C:\\Spiele\\Größe.exe\r\n"));
}

TEST(ListFile, HandMadeFileRoundTripsByteForByte) {
    const std::string path = std::string(QUILLON_TEST_DATA) + "/lists/protect_pab.vlmo";
    ui::TStringGrid grid = ListGrid();
    std::string error;
    ASSERT_TRUE(LoadListGrid(path, grid, error)) << error;
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(1, 2), "C:\\Spiele\\Größe; mit Komma, und Leerzeichen.exe");  // commas after the second stay
    EXPECT_EQ(grid.Name(), "gridProtectAndBoost");
    EXPECT_EQ(EncodeListFile(grid), ReadFile(path));
}

TEST(ListFile, LineBreaksInTextsSurviveTheSubstitution) {
    ui::TStringGrid grid = ListGrid();
    // The explicit length of 14 keeps the zero character and the "x" behind it; without it the
    // string would end at "Zeilen".
    grid.SetCell(1, 1, std::string("zwei\r\nZeilen\0x", 14));
    const std::string bytes = EncodeListFile(grid);
    // In the file a carriage return is stored as code 9 and a line feed as code 8, so neither ends
    // the cell's line.
    EXPECT_NE(bytes.find(std::string("z\0w\0e\0i\0\t\0\x08\0Z\0", 14)), std::string::npos);
    ui::TStringGrid loaded = ListGrid();
    std::string error;
    ASSERT_TRUE(DecodeListFile(bytes, loaded, "x", error)) << error;
    EXPECT_EQ(loaded.Cell(1, 1), grid.Cell(1, 1));
}

// A cell written with the code for a line feed (and no carriage return) loads as a text with a
// bare line feed; saving it must not write that line feed raw, or the next load splits the cell
// and takes its second half for a line of its own.
TEST(ListFile, WhatALoadReadsIsSavedSoThatTheNextLoadReadsTheSame) {
    // The literal is split after \x08 because the digit 2 behind it would otherwise be read as
    // part of the hex escape.
    const std::string file = Utf16File(std::string("2,3\r\n0,1,1\r\n1,1,a\x08") + "2,2,injected\r\n1,2,C:\\x.exe\r\n");
    ui::TStringGrid first = ListGrid();
    std::string error;
    ASSERT_TRUE(DecodeListFile(file, first, "x", error)) << error;
    ASSERT_EQ(first.Cell(1, 1), "a\n2,2,injected");
    ui::TStringGrid second = ListGrid();
    ASSERT_TRUE(DecodeListFile(EncodeListFile(first), second, "x", error)) << error;
    for (int r = 0; r < first.RowCount(); ++r)
        for (int c = 0; c < first.ColCount(); ++c) EXPECT_EQ(second.Cell(c, r), first.Cell(c, r)) << c << "," << r;
}

TEST(ListFile, SavesNothingForAGridWithoutDataRows) {
    const auto dir = std::filesystem::temp_directory_path() / "quillon_listfile_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "empty_pab.vlmo").string();
    // A file left by an earlier run would make the check for "nothing written" fail.
    std::filesystem::remove(path);
    ui::TStringGrid grid("g", 2, 1);
    EXPECT_FALSE(SaveListGrid(path, grid));
    EXPECT_FALSE(std::filesystem::exists(path));
    // One row below the heading is enough to be saved, even though the test puts no text into it.
    ui::TStringGrid full = ListGrid();
    EXPECT_TRUE(SaveListGrid(path, full));
    EXPECT_EQ(ReadFile(path), EncodeListFile(full));
    std::filesystem::remove_all(dir);
}

TEST(ListFile, RejectsCorruptHeadersAndLeavesTheGridAsItWas) {
    // Sizes are limited singly and as a product: 5000 by 5000 asks for 25,000,000 cells and is
    // refused.
    const std::string cases[] = {
        "",
        Utf16File(""),
        Utf16File("0,2\r\n"),
        Utf16File("2,0\r\n"),
        Utf16File("-2,3\r\n"),
        Utf16File("2\r\n"),
        Utf16File("a,b\r\n"),
        Utf16File("2,3,4\r\n"),
        Utf16File("2,100001\r\n"),          // absurd row count
        Utf16File("100001,2\r\n"),          // absurd column count
        Utf16File("5000,5000\r\n"),         // too many cells
        Utf16File("2,99999999999999999999999\r\n"),
        std::string("\xFF\xFE\x32", 3),     // truncated after one byte of a character
    };
    for (const auto& bytes : cases) {
        ui::TStringGrid grid = ListGrid();
        grid.SetCell(1, 1, "C:\\keep.exe");
        std::string error;
        EXPECT_FALSE(DecodeListFile(bytes, grid, "C:\\Daten\\x_pab.vlmo", error)) << bytes.size();
        EXPECT_EQ(error, "File contains no data or corrupt file C:\\Daten\\x_pab.vlmo");
        EXPECT_EQ(grid.RowCount(), 2);
        EXPECT_EQ(grid.Cell(1, 1), "C:\\keep.exe");
    }
}

TEST(ListFile, SkipsBadLinesAndLaterLinesWin) {
    // In a grid of 2 columns and 3 rows the last valid cell is 1,2, so 2,1 and 1,3 each lie just
    // one step outside.
    std::string bytes = Utf16File(
        "2,3\r\ncw -1,5\r\ncw 9,5\r\ncw 1,250\r\ncw x\r\nno commas at all\r\nonly,one comma\r\n"
        "-1,1,neg\r\n1,-1,neg\r\n2,1,outside\r\n1,3,outside\r\n1,99999999999999999999,huge\r\n"
        "1,1,first\r\n1,1,second\r\n1,2,C:\\a,b.exe\r\n");
    bytes += 'X';  // odd length: a dangling byte is dropped
    ui::TStringGrid grid = ListGrid();
    std::string error;
    ASSERT_TRUE(DecodeListFile(bytes, grid, "p", error)) << error;
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColWidth(1), 250);
    EXPECT_EQ(grid.Cell(1, 1), "second");
    EXPECT_EQ(grid.Cell(1, 2), "C:\\a,b.exe");
    // ListGrid had put "# " here; the file has no line for 0,0, so the old heading must not
    // remain.
    EXPECT_EQ(grid.Cell(0, 0), "");  // the loaded grid holds exactly the file's cells
}

TEST(ListFile, UnpairedSurrogatesBecomeReplacementCharacters) {
    std::string bytes = Utf16File("2,2\r\n1,1,");
    bytes += std::string("\x00\xD8\x41\x00", 4);  // lone high surrogate, then "A"
    ui::TStringGrid grid = ListGrid();
    std::string error;
    ASSERT_TRUE(DecodeListFile(bytes, grid, "p", error));
    // U+D800 turns into U+FFFD, which is EF BF BD in UTF-8, and the "A" after it is kept. The
    // literal is split because A is itself a hex digit.
    EXPECT_EQ(grid.Cell(1, 1), "\xEF\xBF\xBD" "A");
}

TEST(ListFile, MissingFileGivesTheErrorText) {
    ui::TStringGrid grid = ListGrid();
    std::string error;
    EXPECT_FALSE(LoadListGrid("/no/such/dir/x_pab.vlmo", grid, error));
    EXPECT_EQ(error, "File contains no data or corrupt file /no/such/dir/x_pab.vlmo");
}

}  // namespace
}  // namespace quillon
