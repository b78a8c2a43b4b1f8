#include <gtest/gtest.h>

#include "ui/SpinEdit.h"

namespace quillon::ui {
namespace {

TEST(SpinEdit, ArrowsStepWithinTheRange) {
    struct Case {
        const char* text;
        int steps;
        const char* after;
        bool changed;
    } cases[] = {
        {"60", 1, "61", true},
        {"60", -1, "59", true},
        {" 60 ", -3, "57", true},
        {"599", 5, "600", true},       // stops at the top
        {"600", 1, "600", false},      // at the top: nothing changes
        {"10", -1, "10", false},       // at the bottom likewise
        {"5", 1, "10", true},          // a typed value below the range comes into it
        {"9999", -1, "600", true},     // and one above it
        {"abc", 1, "11", true},        // no number: counts as the minimum
        {"", -1, "10", true},
        {"2147483647", 1, "600", true},  // no overflow at the end of int
    };
    for (const Case& c : cases) {
        TSpinEdit spin{"sedtOptimizeTimer", 10, 600, c.text};
        EXPECT_EQ(spin.Step(c.steps), c.changed) << c.text << " " << c.steps;
        EXPECT_EQ(spin.Text, c.after) << c.text << " " << c.steps;
    }
}

}  // namespace
}  // namespace quillon::ui
