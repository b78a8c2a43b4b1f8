#pragma once
// The update control file on the maker's update server and what an answer of the server means.
//
// Format (plain ASCII/UTF-8 text, lines end in CR LF or LF, at most 64 KiB):
//   [Update]
//   Signature=Quillon                 must equal the program's signature
//   Version=1.0.0.2                   the version offered
//   Date=15/12/2026                   dd/mm/yyyy, optional
//   Time=09:30                        hh:nn, optional
//   File=https://host/path/Setup.exe  the installer (https; plain http only to 127.0.0.1)
//   SHA256=<64 hex digits>            of the installer file
//   Size=1234567                      bytes of the installer, optional
// Keys ignore letter case; blank lines and lines starting with ';' or '#' are skipped; unknown
// keys are allowed; a key given twice, a line outside the section or a bad value refuses the file.

#include <cstdint>
#include <string>
#include <string_view>

#include "update/UpdateVersion.h"

namespace quillon::update {

inline constexpr std::size_t kMaxControlFileBytes = 64 * 1024;
inline constexpr std::uint64_t kMaxInstallerBytes = 512ull << 20;  // 512 MiB

struct TUpdateInfo {
    TVersion Version{};
    std::string Date;     // dd/mm/yyyy or empty
    std::string Time;     // hh:nn or empty
    std::string FileUrl;  // the installer's address
    std::string Sha256;   // 64 lower-case hex digits
    std::uint64_t Size = 0;  // 0: not given
};

struct TControlFileResult {
    bool Ok = false;
    TUpdateInfo Info;
    std::string Error;  // why the file was refused (for the update log)
};

TControlFileResult ParseUpdateControlFile(std::string_view text, std::string_view signature);

// "https://host[:port]/..." or "http://127.0.0.1[:port]/..." (a test server on this machine);
// no user part, blanks or control characters.
bool IsAllowedUpdateUrl(std::string_view url);

enum class TUpdateOutcome {
    NewVersion,     // the file offers a newer version than ours
    NoNewVersion,   // the file is fine and offers ours or an older one
    CannotConnect,  // no answer: no connection, name not found, timeout, TLS failure
    Broken,         // an answer that is no readable control file (status, size, content)
};

struct TUpdateCheckResult {
    TUpdateOutcome Outcome = TUpdateOutcome::CannotConnect;
    TUpdateInfo Info;    // valid for NewVersion and NoNewVersion
    std::string Detail;  // for the update log
};

// What the server's answer means for the running version `current`. `answered`: an HTTP answer
// arrived (any status); `status`, `body`: that answer. A `current` of 0.0.0.0 (our version unreadable)
// never finds a newer version.
TUpdateCheckResult EvaluateUpdateAnswer(bool answered, unsigned status, std::string_view body,
                                        const TVersion& current, std::string_view signature);

}  // namespace quillon::update
