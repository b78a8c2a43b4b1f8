#pragma once
// List files: one grid saved as text.
//
//   UTF-16LE with byte-order mark, lines ending in CR LF.
//   line 1:  <column count>,<row count>
//   then:    cw <column>,<width in pixels>          one line per column
//   then:    <column>,<row>,<text>                  one line per non-empty cell, row by row
//   In a text that contains a carriage return, CR is written as code 9, LF as code 8 and
//   NUL as code 1; loading reverses this for texts that contain code 8.

#include <cstddef>
#include <string>
#include <string_view>

#include "ui/StringGrid.h"

namespace quillon {

// Bounds that keep a hostile file from allocating without limit. A list grid has two columns
// and a few hundred rows; anything beyond these is a corrupt file.
inline constexpr long long kListFileMaxCount = 100000;        // columns or rows
inline constexpr long long kListFileMaxCells = 1000000;       // columns * rows
inline constexpr std::size_t kListFileMaxBytes = 64u << 20;   // 64 MiB

// The file's bytes for `grid`.
std::string EncodeListFile(const ui::TStringGrid& grid);

// Reads `bytes` into `grid`. On a rejected file returns false, leaves `grid` as it was and sets
// `error` to "File contains no data or corrupt file " + displayPath.
[[nodiscard]] bool DecodeListFile(std::string_view bytes, ui::TStringGrid& grid,
                                  std::string_view displayPath, std::string& error);

// File versions of the above (path in UTF-8).
[[nodiscard]] bool LoadListGrid(const std::string& path, ui::TStringGrid& grid, std::string& error);
// Writes nothing and returns false for a grid of fewer than two rows, or when writing fails.
bool SaveListGrid(const std::string& path, const ui::TStringGrid& grid);

}  // namespace quillon
