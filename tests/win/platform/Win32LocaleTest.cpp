/*
 * Checks lower-casing beyond ASCII and that size texts use the locale's own decimal separator.
 */
#include <gtest/gtest.h>

#include "engine/FormatSize.h"
#include "win32/platform/Win32Locale.h"

namespace quillon::win32 {
namespace {

TEST(Win32Locale, LowerCasesLinguisticallyAndGivesADecimalSeparator) {
    Win32Locale locale;
    EXPECT_EQ(locale.LowerCase("C:\\PROGRAMME\\ÄÖÜ\\Größe.EXE"), "c:\\programme\\äöü\\größe.exe");
    EXPECT_EQ(locale.LowerCase("C:\\ASCII\\Only.exe"), "c:\\ascii\\only.exe");
    const char sep = locale.DecimalSeparator();
    EXPECT_TRUE(sep == ',' || sep == '.') << static_cast<int>(sep);
    // 1536 / 1024 = 1.5, shown with two decimals: "1,50 KB" or "1.50 KB", depending on the
    // machine.
    EXPECT_EQ(FormatSize(1536, locale), std::string("1") + sep + "50 KB");
}

}  // namespace
}  // namespace quillon::win32
