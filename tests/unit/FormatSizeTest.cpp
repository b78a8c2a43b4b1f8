#include <gtest/gtest.h>

#include "engine/FormatSize.h"

namespace quillon {
namespace {

struct SizeCase {
    std::int64_t bytes;
    const char* text;
};

TEST(FormatSize, UnitsThresholdsAndGermanComma) {
    const SizeCase cases[] = {
        {0, "0,00 B"},
        {999, "999,00 B"},
        {1000, "0,98 KB"},   // 1000..1023 of a unit goes to the next unit
        {1023, "1,00 KB"},
        {1024, "1,00 KB"},
        {1536, "1,50 KB"},
        {1048576, "1,00 MB"},
        {1000000000, "953,67 MB"},
        {1048576000, "0,98 GB"},
        {-5, "-5,00 B"},  // never divided
        {-5000000, "-5000000,00 B"},
        {1152921504606846976LL, "1,00 EB"},
        {INT64_MAX, "8,00 EB"},  // the unit index stops at EB
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSize(c.bytes, ','), c.text) << c.bytes;
}

TEST(FormatSize, UsesTheGivenSeparator) {
    EXPECT_EQ(FormatSize(1536, '.'), "1.50 KB");
    GermanLocale locale;
    EXPECT_EQ(FormatSize(1536, locale), "1,50 KB");
}

}  // namespace
}  // namespace quillon
