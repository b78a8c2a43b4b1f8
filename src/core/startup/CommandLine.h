#pragma once
// The program's command line: split into arguments and tested for a switch.

#include <string>
#include <string_view>
#include <vector>

namespace quillon::startup {

// Splits a whole command line (program first) into arguments: white space separates, double
// quotes group and are removed, and pairs of double quotes in front of an argument are
// skipped.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// True when an argument after the program, trimmed, is "-" or "/" followed by `name`,
// letters compared ignoring case.
bool HasSwitch(std::string_view commandLine, std::string_view name);

inline constexpr const char* kHideSwitch = "hide";

}  // namespace quillon::startup
