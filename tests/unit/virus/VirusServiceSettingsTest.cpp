/*
 * Checks how the virus service settings are read from an ini file: an absent file gives the public
 * defaults and no key, an existing one is read from its [virustotal] section.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "settings/VirusServiceSettings.h"

namespace quillon {
namespace {

TEST(VirusServiceSettings, ReadFromInstallationFileWithPublicDefaults) {
    const auto path = std::filesystem::temp_directory_path() / "quillon_install_test.ini";
    std::filesystem::remove(path);
    TVirusServiceSettings none = ReadVirusServiceSettings(path.string());
    EXPECT_EQ(none.ApiKey, "");  // no built-in key
    EXPECT_EQ(none.BaseUrl, "https://www.virustotal.com");
    EXPECT_EQ(none.HomeUrl, "https://www.virustotal.com/");
    EXPECT_FALSE(none.PrivacyUrl.empty());

    const std::string key(64, 'e');
    {
        // Binary mode keeps the CRLF line ends as written on each platform. The [Update] section
        // in front shows that the reader finds its own section further down.
        std::ofstream f(path, std::ios::binary);
        f << "[Update]\r\nUrl=https://x\r\n[virustotal]\r\nApiKey=" << key
          << "\r\nBaseUrl=http://127.0.0.1:8123\r\nHomeUrl=\r\n";
    }
    const TVirusServiceSettings s = ReadVirusServiceSettings(path.string());
    std::filesystem::remove(path);
    EXPECT_EQ(s.ApiKey, key);
    EXPECT_EQ(s.BaseUrl, "http://127.0.0.1:8123");
    EXPECT_EQ(s.HomeUrl, "https://www.virustotal.com/");  // empty value: the default
}

}  // namespace
}  // namespace quillon
