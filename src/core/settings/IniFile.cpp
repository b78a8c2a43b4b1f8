/*
 * Holds an initialisation file as an ordered list of sections and lines. Bytes are decoded to
 * UTF-8, Parse splits them into that list, lookups and changes work on it in memory, and Encode
 * turns it back into text. TIniFile adds the disk side: its constructor loads the document once,
 * each write marks it modified, and UpdateFile stores it, first moving aside a file the
 * constructor could not read.
 */
#include "settings/IniFile.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include "util/FileIO.h"
#include "util/Text.h"
#include "util/Utf.h"

namespace quillon {

namespace {

// Windows-1252 code points of the bytes 0x80..0x9F (undefined ones map to U+FFFD).
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// DecodeUtf8 signals malformed input with U+FFFD, so that result counts as an error unless the
// text really holds the character, which is the three bytes EF BF BD.
bool ValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = DecodeUtf8(text, pos);
        if (c == 0xFFFD && !(pos - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) return false;
    }
    return true;
}

// Bytes below 0x80 are ASCII and those from 0xA0 up equal their Unicode code points; 0x80 to 0x9F
// need the table, for example 0x80 becomes U+20AC.
std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) out += ch;
        else if (b < 0xA0) AppendUtf8(out, kCp1252High[b - 0x80]);
        else AppendUtf8(out, b);
    }
    return out;
}

// Line breaks and NULs would split or cut a line of the file.
std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return out;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::string IniBytesToUtf8(std::string_view bytes) {
    // The mark FF FE selects UTF-16LE: the low byte comes first, so 41 00 becomes 0x0041, and an
    // odd byte at the end is dropped.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string units;
        units.reserve((bytes.size() - 2) / 2);
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return Utf16ToUtf8(units);
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // One malformed sequence anywhere makes the whole text count as Windows-1252; the two
    // encodings are not mixed within a file.
    if (ValidUtf8(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

// ---- TIniDocument ----

void TIniDocument::Parse(std::string_view bytes) {
    sections_.clear();
    const std::string text = IniBytesToUtf8(bytes);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view raw = std::string_view(text).substr(pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;

        std::string_view line = TrimWhite(raw);
        // A byte-order mark inside the text (files joined by an editor) counts as white space
        // at a line's start: kept, it would be written first and taken for the file's mark by
        // the next read, which then reads the line differently.
        while (line.substr(0, 3) == "\xEF\xBB\xBF") line = TrimWhite(line.substr(3));
        if (line.empty()) continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close != std::string_view::npos) {
                sections_.push_back(Section{std::string(TrimWhite(line.substr(1, close - 1))), true, {}});
                continue;
            }
        }
        // Lines before the first header go into a section marked unheaded: Encode writes them back
        // without a header and Find passes over them, so their keys cannot be looked up.
        if (sections_.empty()) sections_.push_back(Section{"", false, {}});
        Line entry;
        const std::size_t eq = line.find('=');
        // The ';' test keeps a disabled entry such as ";Key=1" whole and without a value, so Value
        // and SetValue do not match it.
        if (eq == std::string_view::npos || line.front() == ';') {
            entry.key = std::string(line);
        } else {
            // The first '=' divides the line: "a=b=c" gives the key "a" and the value "b=c".
            entry.key = std::string(TrimWhite(line.substr(0, eq)));
            entry.value = std::string(TrimWhite(line.substr(eq + 1)));
            entry.hasValue = true;
        }
        sections_.back().lines.push_back(std::move(entry));
    }
}

std::string TIniDocument::Encode() const {
    std::string out;
    bool first = true;
    for (const Section& s : sections_) {
        if (!first) out += "\r\n";
        first = false;
        if (s.headed) out += "[" + s.name + "]\r\n";
        for (const Line& l : s.lines) {
            out += l.key;
            if (l.hasValue) out += "=" + l.value;
            out += "\r\n";
        }
    }
    return out;
}

// The returned pointer refers into sections_ and may dangle once a section is added or erased.
TIniDocument::Section* TIniDocument::Find(std::string_view section) {
    for (Section& s : sections_)
        if (s.headed && EqualsNoCaseAscii(s.name, section)) return &s;
    return nullptr;
}

const TIniDocument::Section* TIniDocument::Find(std::string_view section) const {
    for (const Section& s : sections_)
        if (s.headed && EqualsNoCaseAscii(s.name, section)) return &s;
    return nullptr;
}

bool TIniDocument::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

std::optional<std::string> TIniDocument::Value(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    if (!s) return std::nullopt;
    for (const Line& l : s->lines)
        if (l.hasValue && EqualsNoCaseAscii(l.key, key)) return std::string(Unquote(l.value));
    return std::nullopt;
}

void TIniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    // Names are cleaned before the search, so that a name with stray blanks finds the section
    // already stored instead of adding a second one.
    const std::string name = OneLine(TrimWhite(section));
    const std::string k = OneLine(TrimWhite(key));
    Section* s = Find(name);
    if (!s) {
        sections_.push_back(Section{name, true, {}});
        s = &sections_.back();
    }
    for (Line& l : s->lines)
        if (l.hasValue && EqualsNoCaseAscii(l.key, k)) {
            l.value = OneLine(value);
            return;
        }
    s->lines.push_back(Line{k, OneLine(value), true});
}

void TIniDocument::EraseSection(std::string_view section) {
    // Unlike Find, which stops at the first match, this removes every headed section of that name;
    // otherwise a duplicate would become the one being read.
    std::erase_if(sections_, [section](const Section& s) { return s.headed && EqualsNoCaseAscii(s.name, section); });
}

// ---- TIniFile ----

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    const auto p = PathFromUtf8(path_);
    // For a missing file keepUnreadable_ stays false, so the first UpdateFile creates it without
    // trying to make a copy.
    if (!std::filesystem::exists(p, ec)) return;
    std::string bytes;
    if (ReadWholeFile(path_, bytes, kIniFileMaxBytes)) doc_.Parse(bytes);
    else keepUnreadable_ = true;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    auto v = doc_.Value(section, key);
    return v ? std::move(*v) : std::string(def);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    const auto v = doc_.Value(section, key);
    long long n = 0;
    // Parsing in 64 bits lets the range test catch values an int cannot hold: "3000000000" gives
    // def instead of a wrapped number.
    if (!v || !ParseInt64(TrimWhite(*v), n) || n < INT_MIN || n > INT_MAX) return def;
    return static_cast<int>(n);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // Passing def as 1 or 0 lets it come through ReadInteger unchanged; the text "true" is no
    // integer and so gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    doc_.SetValue(section, key, value);
    modified_ = true;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, long long value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::UpdateFile() {
    if (!modified_) return true;
    if (keepUnreadable_) {
        // The unreadable file is replaced only once its copy exists: a copy name taken by a
        // folder (or a file that cannot be moved) keeps the file as it is, and nothing is written.
        std::error_code ec;
        const std::filesystem::path file = PathFromUtf8(path_);
        std::filesystem::path backup = file;
        backup += ".bak";
        if (std::filesystem::is_regular_file(backup, ec) || std::filesystem::is_symlink(backup, ec))
            std::filesystem::remove(backup, ec);
        ec.clear();
        std::filesystem::rename(file, backup, ec);
        // A failed rename matters only while the original is still there; modified_ and
        // keepUnreadable_ then stay set, so the next call tries the move again.
        if (ec && std::filesystem::exists(file, ec)) {
            unreadableKept_ = true;
            return false;
        }
        keepUnreadable_ = false;  // kept as the copy, or gone by other hands
    }
    // On failure modified_ stays true for a retry, which does not repeat the move to the .bak
    // name.
    if (!WriteWholeFile(path_, doc_.Encode())) return false;
    modified_ = false;
    return true;
}

}  // namespace quillon
