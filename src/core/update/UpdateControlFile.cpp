#include "update/UpdateControlFile.h"

#include "util/HttpAddress.h"

#include <set>

namespace quillon::update {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

int Number(std::string_view s) {
    int n = 0;
    for (const char c : s) n = n * 10 + (c - '0');
    return n;
}

// dd/mm/yyyy with a day that the month has (29 February only in leap years).
bool ValidDate(std::string_view s) {
    if (s.size() != 10 || s[2] != '/' || s[5] != '/') return false;
    const std::string_view d = s.substr(0, 2), m = s.substr(3, 2), y = s.substr(6, 4);
    if (!AllDigits(d) || !AllDigits(m) || !AllDigits(y)) return false;
    const int day = Number(d), month = Number(m), year = Number(y);
    if (month < 1 || month > 12 || day < 1 || year < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// hh:nn, 00:00 to 23:59.
bool ValidTime(std::string_view s) {
    if (s.size() != 5 || s[2] != ':') return false;
    const std::string_view h = s.substr(0, 2), n = s.substr(3, 2);
    return AllDigits(h) && AllDigits(n) && Number(h) < 24 && Number(n) < 60;
}

bool IsHex(std::string_view s) {
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

TControlFileResult Refused(std::string why) {
    TControlFileResult r;
    r.Error = std::move(why);
    return r;
}

}  // namespace

bool IsAllowedUpdateUrl(std::string_view url) { return IsHttpsOrLoopbackAddress(url); }

TControlFileResult ParseUpdateControlFile(std::string_view text, std::string_view signature) {
    if (text.size() > kMaxControlFileBytes) return Refused("control file too large");
    if (text.find('\0') != std::string_view::npos) return Refused("control file holds a NUL byte");
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte order mark

    bool inSection = false, sectionSeen = false;
    std::set<std::string> seen;
    std::string sig, version, size;
    TUpdateInfo info;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return Refused("bad section line");
            inSection = Lower(Trim(line.substr(1, line.size() - 2))) == "update";
            if (inSection && sectionSeen) return Refused("section given twice");
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection) continue;  // other sections belong to other readers
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return Refused("line without '='");
        const std::string key = Lower(Trim(line.substr(0, eq)));
        const std::string value(Trim(line.substr(eq + 1)));
        if (key.empty()) return Refused("empty key");
        if (!seen.insert(key).second) return Refused("key given twice: " + key);
        if (key == "signature") sig = value;
        else if (key == "version") version = value;
        else if (key == "date") info.Date = value;
        else if (key == "time") info.Time = value;
        else if (key == "file") info.FileUrl = value;
        else if (key == "sha256") info.Sha256 = Lower(value);
        else if (key == "size") size = value;
    }
    if (!sectionSeen) return Refused("no [Update] section");
    if (sig != signature) return Refused("signature does not match");
    const std::optional<TVersion> v = ParseVersion(version);
    if (!v) return Refused("bad version");
    info.Version = *v;
    if (!info.Date.empty() && !ValidDate(info.Date)) return Refused("bad date");
    if (!info.Time.empty() && !ValidTime(info.Time)) return Refused("bad time");
    if (!IsAllowedUpdateUrl(info.FileUrl)) return Refused("bad or missing file address");
    if (info.Sha256.size() != 64 || !IsHex(info.Sha256)) return Refused("bad or missing SHA-256");
    if (!size.empty()) {
        if (!AllDigits(size) || size.size() > 12) return Refused("bad size");
        info.Size = std::stoull(size);
        if (info.Size == 0 || info.Size > kMaxInstallerBytes) return Refused("bad size");
    }
    TControlFileResult r;
    r.Ok = true;
    r.Info = std::move(info);
    return r;
}

TUpdateCheckResult EvaluateUpdateAnswer(bool answered, unsigned status, std::string_view body,
                                        const TVersion& current, std::string_view signature) {
    TUpdateCheckResult r;
    if (!answered) {
        r.Outcome = TUpdateOutcome::CannotConnect;
        r.Detail = "no answer from the server";
        return r;
    }
    if (status != 200) {
        r.Outcome = TUpdateOutcome::Broken;
        r.Detail = "HTTP status " + std::to_string(status);
        return r;
    }
    TControlFileResult parsed = ParseUpdateControlFile(body, signature);
    if (!parsed.Ok) {
        r.Outcome = TUpdateOutcome::Broken;
        r.Detail = parsed.Error;
        return r;
    }
    r.Info = std::move(parsed.Info);
    if (current == TVersion{}) {
        // Our own version could not be read: every server version would look newer, and the
        // program would offer the same "update" again at every check.
        r.Outcome = TUpdateOutcome::NoNewVersion;
        r.Detail = "own version unknown, no update offered; server has " + VersionText(r.Info.Version);
        return r;
    }
    const bool newer = CompareVersions(r.Info.Version, current) > 0;
    r.Outcome = newer ? TUpdateOutcome::NewVersion : TUpdateOutcome::NoNewVersion;
    r.Detail = (newer ? "new version " : "no new version, server has ") + VersionText(r.Info.Version);
    return r;
}

}  // namespace quillon::update
