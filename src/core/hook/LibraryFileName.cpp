/*
 * Builds the loader's second file name by comparing the positions of the last dot and the last
 * path separator.
 */
#include "hook/LibraryFileName.h"

#include "util/Text.h"

namespace quillon::hook {

std::optional<std::string> DllRetryName(const std::string& name) {
    const std::size_t start = name.find_last_of("\\/:");
    const std::size_t dot = name.find_last_of('.');
    // In "C:\a.b\hook" the dot at 4 lies before the separator at 6, so ".dll" is appended.
    const bool hasExtension = dot != std::string::npos && (start == std::string::npos || dot > start);
    if (!hasExtension) return name + ".dll";
    if (EqualsNoCaseAscii(std::string_view(name).substr(dot), ".dll")) return std::nullopt;
    return name.substr(0, dot) + ".dll";
}

}  // namespace quillon::hook
