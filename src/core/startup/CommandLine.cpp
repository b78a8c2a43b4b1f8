/*
 * Cuts a raw command line into arguments and looks through them for a named switch.
 */
#include "startup/CommandLine.h"

#include "util/Text.h"

namespace quillon::startup {

namespace {
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (true) {
        // Skip blanks and empty quoted pairs before the argument.
        while (true) {
            while (i < line.size() && IsBlank(line[i])) ++i;
            // Repeats because blanks may follow a pair: an argument written as "" alone is
            // dropped, and ""a b"" gives a and b.
            if (i + 1 < line.size() && line[i] == '"' && line[i + 1] == '"') i += 2;
            else break;
        }
        if (i >= line.size()) break;
        std::string arg;
        bool quoted = false;
        // Quotes toggle grouping even inside an argument, so -x"a b"c becomes -xa bc; an unclosed
        // quote runs to the end of the line.
        for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
            if (line[i] == '"') quoted = !quoted;
            else arg += line[i];
        }
        args.push_back(std::move(arg));
    }
    return args;
}

bool HasSwitch(std::string_view commandLine, std::string_view name) {
    const std::vector<std::string> args = SplitCommandLine(commandLine);
    for (std::size_t i = 1; i < args.size(); ++i) {
        // Blanks inside quotes survive the split, so " -hide" matches only after the trim.
        const std::string_view arg = TrimWhite(args[i]);
        if (arg.size() == name.size() + 1 && (arg[0] == '-' || arg[0] == '/') &&
            EqualsNoCaseAscii(arg.substr(1), name))
            return true;
    }
    return false;
}

}  // namespace quillon::startup
