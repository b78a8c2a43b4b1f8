/*
 * Reads a service answer into records in three stages: a nesting check on the raw text, the parse,
 * then a Fill overload chosen by record type. The small readers Str, Int and Bool tolerate missing
 * or wrongly typed members by returning an empty or zero value, so one odd field doesn't discard
 * the answer. Text that is nested too deeply, isn't JSON or is neither object nor array raises
 * BadAnswer. The nesting check has to come first, since it protects the parse itself.
 */
#include "virus/VirusTotalJson.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "virus/VirusServiceError.h"

namespace quillon::virus {
namespace {

// ordered_json keeps the members in answer order (the scanners of "scans").
using json = nlohmann::ordered_json;

// Nesting depth of the JSON text (strings skipped), so that a hostile answer of a million '['
// is refused before a parser or destructor recurses into it.
bool NestingWithin(std::string_view text, int limit) {
    // With limit 2, "[[1]]" passes and "[[[" fails at its third bracket. Whether brackets match is
    // left to the parser.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote doesn't end the
            // string and brackets behind it stay uncounted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') --depth;
    }
    return true;
}

// The pointer refers into `obj` and is valid only while that lives unchanged. A member holding
// JSON null is found, not reported as missing; the typed readers then fall back to their defaults.
const json* Member(const json& obj, const char* name) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(name);
    return it == obj.end() ? nullptr : &*it;
}

std::string Str(const json& obj, const char* name) {
    const json* v = Member(obj, name);
    if (!v) return {};
    if (v->is_string()) return v->get<std::string>();
    // Numbers and booleans are kept as their JSON text, so 17 becomes "17" and true becomes
    // "true"; null, arrays and objects give "".
    if (v->is_number() || v->is_boolean()) return v->dump();
    return {};
}

std::int32_t Int(const json& obj, const char* name) {
    const json* v = Member(obj, name);
    if (!v) return 0;
    constexpr long long lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    // Unsigned comes first because is_number_integer is also true for unsigned values, and one
    // above the int64 range would change its value in the signed branch. Out of range means 0, not
    // the nearest limit: 3000000000 gives 0. Fractions and numeric strings give 0 too.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        return u <= static_cast<std::uint64_t>(hi) ? static_cast<std::int32_t>(u) : 0;
    }
    if (v->is_number_integer()) {
        const auto i = v->get<std::int64_t>();
        return i >= lo && i <= hi ? static_cast<std::int32_t>(i) : 0;
    }
    return 0;
}

bool Bool(const json& obj, const char* name) {
    const json* v = Member(obj, name);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    // Any non-zero integer counts as true; strings, even "true", count as false.
    if (v->is_number_integer() || v->is_number_unsigned()) return v->get<std::int64_t>() != 0;
    return false;
}

void Fill(const json& j, TvtFileSend& r) {
    r.verbose_msg = Str(j, "verbose_msg");
    r.resource = Str(j, "resource");
    r.scan_id = Str(j, "scan_id");
    r.permalink = Str(j, "permalink");
    r.sha256 = Str(j, "sha256");
    r.sha1 = Str(j, "sha1");
    r.md5 = Str(j, "md5");
}

void Fill(const json& j, TvtURLSend& r) {
    r.verbose_msg = Str(j, "verbose_msg");
    r.resource = Str(j, "resource");
    r.url = Str(j, "url");
    r.scan_id = Str(j, "scan_id");
    r.permalink = Str(j, "permalink");
    r.scan_date = Str(j, "scan_date");
}

// Turns the "scans" object into a list, one item per member, with the member's key as the name. An
// entry that isn't an object still yields a named item with default values, because Member finds
// nothing in it.
template <typename Item, typename ReadItem>
std::vector<Item> Scans(const json& j, ReadItem read) {
    std::vector<Item> items;
    const json* scans = Member(j, "scans");
    if (!scans || !scans->is_object()) return items;
    for (auto it = scans->begin(); it != scans->end(); ++it) {
        Item item = read(it.value());
        item.name = it.key();
        items.push_back(std::move(item));
    }
    return items;
}

void Fill(const json& j, TvtFileReport& r) {
    r.scan_id = Str(j, "scan_id");
    r.sha1 = Str(j, "sha1");
    r.resource = Str(j, "resource");
    r.scan_date = Str(j, "scan_date");
    r.permalink = Str(j, "permalink");
    r.verbose_msg = Str(j, "verbose_msg");
    r.sha256 = Str(j, "sha256");
    r.md5 = Str(j, "md5");
    r.response_code = Int(j, "response_code");
    r.total = Int(j, "total");
    r.positives = Int(j, "positives");
    r.scans = Scans<TvtAntiVirusItemFile>(j, [](const json& v) {
        TvtAntiVirusItemFile item;
        item.detected = Bool(v, "detected");
        item.version = Str(v, "version");
        item.result = Str(v, "result");
        item.update = Str(v, "update");
        return item;
    });
}

void Fill(const json& j, TvtURLReport& r) {
    r.verbose_msg = Str(j, "verbose_msg");
    r.url = Str(j, "url");
    r.scan_id = Str(j, "scan_id");
    r.scan_date = Str(j, "scan_date");
    r.permalink = Str(j, "permalink");
    r.filescan_id = Str(j, "filescan_id");
    r.response_code = Int(j, "response_code");
    r.total = Int(j, "total");
    r.positives = Int(j, "positives");
    r.scans = Scans<TvtAntiVirusItemURL>(j, [](const json& v) {
        TvtAntiVirusItemURL item;
        item.detected = Bool(v, "detected");
        item.result = Str(v, "result");
        return item;
    });
}

}  // namespace

// `shape` may be null and is written only once the answer has proved to be an object or array.
// Empty text counts as invalid JSON, so callers handle an empty body themselves.
template <typename Record>
std::vector<Record> ReadAnswer(std::string_view body, TAnswerShape* shape) {
    if (!NestingWithin(body, kMaxJsonDepth)) throw VirusServiceError("Die Antwort des Dienstes ist zu tief verschachtelt", TVirusFailure::BadAnswer);
    json j;
    try {
        j = json::parse(body.begin(), body.end());
    } catch (const nlohmann::json::exception& e) {
        // Library exceptions are translated here so that callers have one error type to catch.
        throw VirusServiceError(std::string("Die Antwort des Dienstes ist kein gültiges JSON: ") + e.what(), TVirusFailure::BadAnswer);
    }
    std::vector<Record> out;
    auto fill = [](const json& v) {
        Record r;
        // An array element that isn't an object becomes an empty record instead of being dropped,
        // which keeps record i matched to resource i: [{...}, null, {...}] gives three records.
        if (v.is_object()) Fill(v, r);
        return r;
    };
    if (j.is_object()) {
        if (shape) *shape = TAnswerShape::Object;
        out.push_back(fill(j));
    } else if (j.is_array()) {
        if (shape) *shape = TAnswerShape::Array;
        out.reserve(j.size());
        for (const auto& v : j) out.push_back(fill(v));
    } else {
        throw VirusServiceError("Die Antwort des Dienstes ist weder Objekt noch Liste", TVirusFailure::BadAnswer);
    }
    return out;
}

// The template body lives in this source file, so a further record type needs its own line here as
// well as a Fill overload, or its callers won't link.
template std::vector<TvtFileSend> ReadAnswer<TvtFileSend>(std::string_view, TAnswerShape*);
template std::vector<TvtURLSend> ReadAnswer<TvtURLSend>(std::string_view, TAnswerShape*);
template std::vector<TvtFileReport> ReadAnswer<TvtFileReport>(std::string_view, TAnswerShape*);
template std::vector<TvtURLReport> ReadAnswer<TvtURLReport>(std::string_view, TAnswerShape*);

}  // namespace quillon::virus
