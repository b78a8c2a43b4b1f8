/*
 * Reads the text of an update control file into a TUpdateInfo and decides what a server's answer
 * means for the running version. EvaluateUpdateAnswer first sorts out missing answers and bad HTTP
 * statuses, then hands the body to ParseUpdateControlFile and compares versions only if that
 * succeeds. The parser collects values line by line and checks most of them after the last line,
 * so keys may come in any order. The first problem ends the parse through Refused, so the caller
 * gets either a full result or just a reason.
 */
#include "update/UpdateControlFile.h"

#include "util/HttpAddress.h"

#include <set>

namespace quillon::update {

namespace {

// The result is a view into the caller's text, not a copy. Dropping '\r' at the back is what lets
// CR LF files be split at '\n' alone.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Changes only ASCII letters, so the bytes of UTF-8 characters pass through unchanged.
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

// Expects digits only and does not check for overflow; the callers run AllDigits first and pass at
// most four digits.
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
    // 29/02/2024 passes, while 29/02/2100 fails: 2100 divides by 100 but not by 400, so February
    // keeps 28 days.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// hh:nn, 00:00 to 23:59.
bool ValidTime(std::string_view s) {
    if (s.size() != 5 || s[2] != ':') return false;
    const std::string_view h = s.substr(0, 2), n = s.substr(3, 2);
    return AllDigits(h) && AllDigits(n) && Number(h) < 24 && Number(n) < 60;
}

// True for empty text as well, so callers test the length of 64 themselves.
bool IsHex(std::string_view s) {
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// "\n" a line break, "\\" a backslash; any other escape, or a lone backslash at the end, fails.
bool Unescape(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // Steps onto the character after the backslash, so an escaped backslash is used up as a
        // pair: two backslashes followed by n give one backslash and the letter n, not a line
        // break.
        if (++i == in.size()) return false;
        if (in[i] == 'n') out += '\n';
        else if (in[i] == '\\') out += '\\';
        else return false;
    }
    return true;
}

// "componentN" + suffix with N from 1 to kMaxUpdateComponents (no leading zero): N, else 0.
std::size_t ComponentNumber(const std::string& key, std::string& suffix) {
    constexpr std::string_view prefix = "component";
    if (key.rfind(prefix, 0) != 0) return 0;
    std::size_t i = prefix.size(), n = 0;
    const std::size_t first = i;
    while (i < key.size() && key[i] >= '0' && key[i] <= '9' && i - first < 3) n = n * 10 + (key[i++] - '0');
    // Zero means "not a numbered key". At most three digits are read, which keeps n small, and the
    // caller checks the upper limit. "component16file" gives 16 and the suffix "file";
    // "component01" gives 0.
    if (i == first || key[first] == '0') return 0;
    suffix = key.substr(i);
    return n;
}

bool ValidSize(const std::string& text, std::uint64_t& size) {
    // Twelve digits fit easily into 64 bits, so std::stoull cannot throw here.
    if (!AllDigits(text) || text.size() > 12) return false;
    size = std::stoull(text);
    // An explicit 0 is refused because a Size of 0 stands for "not given" in the result.
    return size != 0 && size <= kMaxInstallerBytes;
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

    // sectionSeen stays true once [Update] was found, even after another section begins; it serves
    // both to refuse a second [Update] and to notice that there was none.
    bool inSection = false, sectionSeen = false;
    std::set<std::string> seen;
    std::string sig, version, size;
    TUpdateInfo info;
    // Holds a component's texts until all lines are read. The flags record which keys appeared, so
    // that an empty name, a missing name and a skipped number get different messages.
    struct RawComponent {
        bool named = false, other = false;
        std::string name, file, size, sha, required;
    };
    std::vector<RawComponent> raw;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // A last line without '\n' takes the rest of the text, which empties it and ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // Also catches a lone "[", for which size() - 2 below would wrap around.
            if (line.back() != ']') return Refused("bad section line");
            inSection = Lower(Trim(line.substr(1, line.size() - 2))) == "update";
            if (inSection && sectionSeen) return Refused("section given twice");
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection) continue;  // other sections belong to other readers
        // Only the first '=' separates key and value, so an address with '=' in its query stays
        // whole.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return Refused("line without '='");
        const std::string key = Lower(Trim(line.substr(0, eq)));
        const std::string value(Trim(line.substr(eq + 1)));
        if (key.empty()) return Refused("empty key");
        // Keys are compared in lower case, and unknown keys count too: "Note=a" and "note=b"
        // together refuse the file.
        if (!seen.insert(key).second) return Refused("key given twice: " + key);
        if (key == "signature") sig = value;
        else if (key == "version") version = value;
        else if (key == "date") info.Date = value;
        else if (key == "time") info.Time = value;
        else if (key == "file") info.FileUrl = value;
        else if (key == "sha256") info.Sha256 = Lower(value);
        else if (key == "size") size = value;
        else if (key == "whatsnew") {
            if (!Unescape(value, info.WhatsNew)) return Refused("bad escape in WhatsNew");
        } else if (key == "license") {
            if (!Unescape(value, info.License)) return Refused("bad escape in License");
        } else if (key.rfind("component", 0) == 0) {
            std::string suffix;
            const std::size_t n = ComponentNumber(key, suffix);
            // With no valid number, a digit right after "component" (index 9) marks a malformed
            // number such as "component0"; without a digit the key is simply unknown, like
            // "components".
            if (n == 0 && key.size() > 9 && key[9] >= '0' && key[9] <= '9') return Refused("bad component number: " + key);
            if (n == 0) continue;  // an unknown key that merely starts with "component"
            if (n > kMaxUpdateComponents) return Refused("more than 16 components");
            // The limit check above must come first, as it bounds this resize. Numbers may arrive
            // out of order: Component3 first makes three slots, and slots 1 and 2 stay unnamed
            // until their keys are read.
            if (raw.size() < n) raw.resize(n);
            RawComponent& c = raw[n - 1];
            if (suffix.empty()) c.named = true, c.name = value;
            else if (suffix == "file") c.other = true, c.file = value;
            else if (suffix == "size") c.other = true, c.size = value;
            else if (suffix == "sha256") c.other = true, c.sha = Lower(value);
            else if (suffix == "required") c.other = true, c.required = value;
        }
    }
    if (!sectionSeen) return Refused("no [Update] section");
    // The value must match exactly, letter case included; only the key was lowered.
    if (sig != signature) return Refused("signature does not match");
    const std::optional<TVersion> v = ParseVersion(version);
    if (!v) return Refused("bad version");
    info.Version = *v;
    if (!info.Date.empty() && !ValidDate(info.Date)) return Refused("bad date");
    if (!info.Time.empty() && !ValidTime(info.Time)) return Refused("bad time");
    if (!IsAllowedUpdateUrl(info.FileUrl)) return Refused("bad or missing file address");
    if (info.Sha256.size() != 64 || !IsHex(info.Sha256)) return Refused("bad or missing SHA-256");
    if (!size.empty() && !ValidSize(size, info.Size)) return Refused("bad size");
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const RawComponent& c = raw[i];
        const std::string which = "component " + std::to_string(i + 1) + ": ";
        // A slot that no known key filled was created by a higher number or an unknown suffix, and
        // is reported as a gap.
        if (!c.named) return Refused(which + (c.other ? "no name" : "numbers have a gap"));
        TUpdateComponent comp;
        comp.Name = c.name;
        if (comp.Name.empty()) return Refused(which + "empty name");
        comp.FileUrl = c.file;
        if (!IsAllowedUpdateUrl(comp.FileUrl)) return Refused(which + "bad or missing file address");
        comp.Sha256 = c.sha;
        if (comp.Sha256.size() != 64 || !IsHex(comp.Sha256)) return Refused(which + "bad or missing SHA-256");
        if (!c.size.empty() && !ValidSize(c.size, comp.Size)) return Refused(which + "bad size");
        if (c.required == "1") comp.Required = true;
        else if (!c.required.empty() && c.required != "0") return Refused(which + "Required is not 0 or 1");
        // Slots are visited by number, so the components come out in number order even if the file
        // lists them differently.
        info.Components.push_back(std::move(comp));
    }
    TControlFileResult r;
    r.Ok = true;
    r.Info = std::move(info);
    return r;
}

const char* UpdateOutcomeName(TUpdateOutcome outcome) {
    switch (outcome) {
        case TUpdateOutcome::NewVersion: return "new";
        case TUpdateOutcome::NoNewVersion: return "none";
        case TUpdateOutcome::CannotConnect: return "cannot-connect";
        case TUpdateOutcome::Broken: return "broken";
        case TUpdateOutcome::NotConfigured: return "not-configured";
    }
    // Reached only for a value outside the enumeration.
    return "broken";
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
    // Parsing comes before the look at our own version, so an unreadable file is reported as
    // Broken even when that version is unknown.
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
    // Strictly greater: the same version or an older one on the server gives NoNewVersion.
    const bool newer = CompareVersions(r.Info.Version, current) > 0;
    r.Outcome = newer ? TUpdateOutcome::NewVersion : TUpdateOutcome::NoNewVersion;
    r.Detail = (newer ? "new version " : "no new version, server has ") + VersionText(r.Info.Version);
    return r;
}

}  // namespace quillon::update
