#pragma once
// The second name the hook loader tries when a library does not load under its own name.

#include <optional>
#include <string>

namespace quillon::hook {

// `name` with its extension replaced by ".dll" (appended when it has none), or nothing when
// the extension already is ".dll" (any case). Dots in directory names are not extensions.
std::optional<std::string> DllRetryName(const std::string& name);

}  // namespace quillon::hook
