/*
 * Checks that HTMLToPlainText turns line breaks into CR LF, drops other tags, and trims white
 * space at both ends.
 */
#include <gtest/gtest.h>

#include "ui/HtmlText.h"

namespace quillon {
namespace {

// Entity names match in any letter case, and trimming also covers space left inside removed tags.
TEST(HtmlToPlainText, BreaksTagsEntitiesAndTrim) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<b>Höchste</b>:<br><a href=\"1\">App</a>", "Höchste:\r\nApp"},
        {"<img src=\"ssys:3\">notepad.exe", "notepad.exe"},
        {"a&NBSP;b", "a b"},
        {"a < b", "a < b"},                               // "<" without ">" stays
        {"  <p> x </p>\r\n", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(HTMLToPlainText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quillon
