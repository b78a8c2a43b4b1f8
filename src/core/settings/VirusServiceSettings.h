#pragma once
// Where the virus-scan service is and the key it is used with: fixed per installation, read
// from the installation file beside the program ("Quillon.install.ini"):
//
//   [VirusTotal]
//   ApiKey=<64 lowercase hexadecimal characters>      secret: never logged, shown or written
//   BaseUrl=https://www.virustotal.com                scheme and host of the service
//   HomeUrl=...   PrivacyUrl=...                      link targets of the virus page's notice
//
// A missing file or value gives the public defaults and an empty key (there is no built-in key).

#include <string>

namespace quillon {

inline constexpr const char* kInstallFileName = "Quillon.install.ini";
inline constexpr const char* kVirusServiceSection = "VirusTotal";

struct TVirusServiceSettings {
    std::string ApiKey;
    std::string BaseUrl;
    std::string HomeUrl;
    std::string PrivacyUrl;
};

// `path`: the installation file (UTF-8). Never fails: unreadable files give the defaults.
TVirusServiceSettings ReadVirusServiceSettings(const std::string& path);

}  // namespace quillon
