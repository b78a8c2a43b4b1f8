// update-check --url URL [--current VERSION]: the program's update check against one address, as
// one JSON line: {"outcome","version","date","time","file","size","sha256"}. Windows only (it
// uses the program's own HTTP client).

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DiagCommand.h"
#include "update/UpdateControlFile.h"

#ifdef QUILLON_DIAG_WIN32
#include <windows.h>

#include "win32/platform/VersionInfo.h"
#include "win32/update/Win32UpdateService.h"
#include "win32/util/WinString.h"
#endif

namespace quillon::diag {

namespace {

constexpr const char* kUsage = "--url URL [--current VERSION]";

int UsageError(const std::string& why) {
    // The usage line follows from the command table.
    std::fprintf(stderr, "quillon-diag update-check: %s\n", why.c_str());
    return 2;
}

#ifdef QUILLON_DIAG_WIN32
// The version of Quillon.exe beside this tool; 0.0.0.0 (nothing is offered) when unreadable.
update::TVersion ProgramVersion() {
    std::wstring self(MAX_PATH, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (n == 0 || n >= self.size()) return {};
    self.resize(n);
    const std::wstring exe = self.substr(0, self.find_last_of(L"\\/") + 1) + L"Quillon.exe";
    return update::ParseVersion(win32::ReadVersionInfo(exe).FileVersion).value_or(update::TVersion{});
}
#endif

int UpdateCheckCommand(const std::vector<std::string>& args) {
    std::string url, current;
    bool haveUrl = false, haveCurrent = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--url" || args[i] == "--current") && i + 1 < args.size()) {
            const bool isUrl = args[i] == "--url";
            bool& seen = isUrl ? haveUrl : haveCurrent;
            if (seen) return UsageError(args[i] + " given twice");
            seen = true;
            (isUrl ? url : current) = args[i + 1];
            ++i;
        } else {
            return UsageError("unexpected argument " + args[i]);
        }
    }
    if (!haveUrl || url.empty()) return UsageError("--url is required");
    update::TVersion version{};
    if (haveCurrent) {
        const auto v = update::ParseVersion(current);
        if (!v) return UsageError("--current is no version: " + current);
        version = *v;
    }
#ifdef QUILLON_DIAG_WIN32
    if (!haveCurrent) version = ProgramVersion();
    const update::TUpdateCheckResult r = win32::CheckControlFile(url, version, 15000);
    const bool readable = r.Outcome == update::TUpdateOutcome::NewVersion || r.Outcome == update::TUpdateOutcome::NoNewVersion;
    nlohmann::ordered_json out;
    out["outcome"] = update::UpdateOutcomeName(r.Outcome);
    out["version"] = readable ? update::VersionText(r.Info.Version) : "";
    out["date"] = readable ? r.Info.Date : "";
    out["time"] = readable ? r.Info.Time : "";
    out["file"] = readable ? r.Info.FileUrl : "";
    out["size"] = readable ? r.Info.Size : 0;
    out["sha256"] = readable ? r.Info.Sha256 : "";
    std::cout << out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return 0;
#else
    (void)version;
    std::fputs("quillon-diag update-check: only on Windows (quillon-diag.exe)\n", stderr);
    return 2;
#endif
}

const Register kUpdateCheck{{"update-check", kUsage, UpdateCheckCommand}};

}  // namespace

}  // namespace quillon::diag
