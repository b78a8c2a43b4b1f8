/*
 * Checks how a raw command line is split into arguments and how a switch is then found among them,
 * regardless of case and after either a dash or a slash.
 */
#include <gtest/gtest.h>

#include "startup/CommandLine.h"

namespace quillon::startup {
namespace {

TEST(CommandLine, SplitsAtBlanksAndGroupsByQuotes) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitCommandLine(""), V{});
    EXPECT_EQ(SplitCommandLine("  a   b\tc "), (V{"a", "b", "c"}));
    EXPECT_EQ(SplitCommandLine("\"C:\\Program Files\\Q\\Quillon.exe\" -hide"),
              (V{"C:\\Program Files\\Q\\Quillon.exe", "-hide"}));
    // Quotes inside an argument group text without ending it: a, then "b c", then d join to form
    // ab cd, and the quotes themselves are dropped.
    EXPECT_EQ(SplitCommandLine("x a\"b c\"d"), (V{"x", "ab cd"}));
    EXPECT_EQ(SplitCommandLine("\"\"Quillon.exe \"\" /hide"), (V{"Quillon.exe", "/hide"}))
        << "empty quote pairs in front of an argument are skipped";
    EXPECT_EQ(SplitCommandLine("x \"unclosed arg"), (V{"x", "unclosed arg"}));
}

TEST(CommandLine, HideSwitch) {
    struct Case {
        const char* line;
        bool hidden;
    } cases[] = {
        {"Quillon.exe", false},
        {"Quillon.exe -hide", true},
        {"Quillon.exe /HIDE", true},
        {"\"C:\\Q\\Quillon.exe\" /Hide", true},
        {"Quillon.exe \" -hide \"", true},  // trimmed before the test
        {"Quillon.exe hide", false},
        {"Quillon.exe --hide", false},
        {"Quillon.exe -hidden", false},
        {"Quillon.exe -", false},
        {"-hide", false},  // the program itself is no argument
        {"Quillon.exe x -hide", true},
    };
    // The name must match in full after one prefix character, so -hidden and --hide both fail. The
    // first argument is skipped as the program.
    for (const Case& c : cases) EXPECT_EQ(HasSwitch(c.line, kHideSwitch), c.hidden) << c.line;
}

}  // namespace
}  // namespace quillon::startup
