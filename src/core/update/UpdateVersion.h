#pragma once
// Program versions "major.minor.release.build" as the version resource and the update control
// file write them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon::update {

using TVersion = std::array<std::uint32_t, 4>;

// One to four parts of decimal digits (each 0..65535) separated by dots; missing parts are 0.
// Blanks around the whole text are ignored; anything else (signs, letters, empty parts) is refused.
std::optional<TVersion> ParseVersion(std::string_view text);
// Negative, 0 or positive as `a` is older than, equal to or newer than `b`.
int CompareVersions(const TVersion& a, const TVersion& b);
std::string VersionText(const TVersion& v);  // "1.0.0.2"

}  // namespace quillon::update
