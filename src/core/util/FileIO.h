#pragma once
// Whole-file reads and writes with UTF-8 paths (UTF-16 paths on Windows).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillon {

std::filesystem::path PathFromUtf8(std::string_view utf8);

// Reads at most `maxBytes`; false when the file cannot be read or is larger.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes);
// Writes to a temporary file beside the target, flushes it to the disk and then puts it in the
// target's place (write-through), so neither a failed write nor a power loss leaves a half-written
// or empty file behind: the target is the old file or the new one.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace quillon
