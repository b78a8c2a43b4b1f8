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
//   WhatsNew=Neu:\n- schneller         optional: the text of the page "Was ist neu?"
//   License=Lizenz ...\n\nText         optional: the licence the user must accept
//   Component1=Hilfe (Deutsch)        optional components, numbered 1, 2, ... without gaps, at
//   Component1File=https://host/h.zip   most 16; each has a name shown to the user, its file
//   Component1Size=4096                 (same address rules as File), optional size (same cap
//   Component1SHA256=<64 hex digits>    as the installer) and SHA-256 (required), and whether
//   Component1Required=1                it is required (0 or 1, optional, default 0; a
//                                       required component cannot be unticked)
// WhatsNew and License are one line each: "\n" in the value stands for a line break and "\\"
// for a backslash; any other backslash sequence refuses the file. Component numbers start at 1
// without gaps ("Component2" without "Component1" refuses the file); a ComponentN key without
// its ComponentN name, a number above 16 or with a leading zero refuses it too.
// The installer (File, SHA256, Size) is always the first file and always downloaded; components
// are extra files the user may pick.
// Keys ignore letter case; blank lines and lines starting with ';' or '#' are skipped; unknown
// keys are allowed; a key given twice, a line outside the section or a bad value refuses the file.
// Older files without the optional keys read exactly as before.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "update/UpdateVersion.h"

namespace quillon::update {

inline constexpr std::size_t kMaxControlFileBytes = 64 * 1024;
inline constexpr std::uint64_t kMaxInstallerBytes = 512ull << 20;  // 512 MiB, also per component
inline constexpr std::size_t kMaxUpdateComponents = 16;

struct TUpdateComponent {
    std::string Name;        // shown to the user
    std::string FileUrl;
    std::string Sha256;      // 64 lower-case hex digits
    std::uint64_t Size = 0;  // 0: not given
    bool Required = false;
};

struct TUpdateInfo {
    TVersion Version{};
    std::string Date;     // dd/mm/yyyy or empty
    std::string Time;     // hh:nn or empty
    std::string FileUrl;  // the installer's address
    std::string Sha256;   // 64 lower-case hex digits
    std::uint64_t Size = 0;  // 0: not given
    std::string WhatsNew;    // decoded (line breaks "\n"); empty: no page "Was ist neu?"
    std::string License;     // decoded; empty: no licence page
    std::vector<TUpdateComponent> Components;  // in the file's order; empty: no components page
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
    NoNewVersion,   // the file is fine and offers ours or an older one (or ours is unreadable)
    CannotConnect,  // no answer: no connection, name not found, timeout, TLS failure
    Broken,         // an answer that is no readable control file (status, size, content)
    NotConfigured,  // no update address is set up (nothing was asked)
};

// "new", "none", "cannot-connect", "broken", "not-configured".
const char* UpdateOutcomeName(TUpdateOutcome outcome);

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
