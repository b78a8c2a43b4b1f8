/*
 * Reads the virus service's key and addresses from one section of an ini file, with built-in
 * defaults for the addresses.
 */
#include "settings/VirusServiceSettings.h"

#include "settings/IniFile.h"
#include "virus/VirusCheck.h"
#include "virus/VirusTotalAPI.h"

namespace quillon {

TVirusServiceSettings ReadVirusServiceSettings(const std::string& path) {
    const TIniFile file(path);  // read only; never written back
    // The default passed to ReadString covers a missing key; the check after it makes a blank
    // value fall back too.
    auto read = [&file](const char* key, const char* def) {
        const std::string value = file.ReadString(kVirusServiceSection, key, def);
        return value.empty() ? std::string(def) : value;
    };
    TVirusServiceSettings s;
    s.ApiKey = file.ReadString(kVirusServiceSection, "ApiKey", "");
    s.BaseUrl = read("BaseUrl", virus::kDefaultVirusServiceUrl);
    s.HomeUrl = read("HomeUrl", virus::kDefaultVirusHomeUrl);
    s.PrivacyUrl = read("PrivacyUrl", virus::kDefaultVirusPrivacyUrl);
    return s;
}

}  // namespace quillon
