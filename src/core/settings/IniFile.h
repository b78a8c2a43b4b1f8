#pragma once
// Initialisation files: sections of key=value lines, as the settings, profile and placement
// files are kept.
//
//   [Section]\r\n
//   Key=Value\r\n
//   ...
//   \r\n                      one empty line between two sections
//   [Next Section]\r\n
//
// Written as UTF-8 without byte-order mark (plain ASCII for the values the program writes, so
// that the Windows private-profile functions read the file alike). Read leniently: a UTF-16LE or
// UTF-8 byte-order mark is honoured, text that is no valid UTF-8 is taken as Windows-1252, empty
// lines are dropped, section and key names match ignoring ASCII case, names and values are
// trimmed and a value in double quotes loses them. Lines that are no key=value (comments,
// garbage) are kept as they are so that writing the file back loses nothing. Duplicate sections
// and keys are kept; the first one is read and written.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// A settings file is a few kilobytes; a larger one is no file of ours.
inline constexpr std::size_t kIniFileMaxBytes = 4u << 20;  // 4 MiB

class TIniDocument {
public:
    // Replaces the content by the parsed `bytes`.
    void Parse(std::string_view bytes);
    [[nodiscard]] std::string Encode() const;

    bool SectionExists(std::string_view section) const;
    // The trimmed value (double quotes removed), or nothing when the key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Creates the section and key as needed. Line breaks and NULs in names and values become
    // spaces (a value can never start a line of its own).
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    void EraseSection(std::string_view section);
    bool Empty() const { return sections_.empty(); }

private:
    struct Line {
        std::string key;    // the whole line when !hasValue
        std::string value;
        bool hasValue = false;
    };
    struct Section {
        std::string name;
        bool headed = true;  // false: lines before the first section header
        std::vector<Line> lines;
    };
    Section* Find(std::string_view section);
    const Section* Find(std::string_view section) const;
    std::vector<Section> sections_;
};

// One initialisation file on disk: read once when opened, changed in memory, written back
// with UpdateFile (to a temporary file that then replaces the old one). UI thread only.
class TIniFile {
public:
    // Reads `path` (UTF-8). A missing file gives an empty document; a file that cannot be read
    // or is too large gives an empty document too, and is kept as path + ".bak" at the first
    // UpdateFile (which writes nothing while that copy cannot be made).
    explicit TIniFile(std::string path);

    const std::string& FileName() const { return path_; }
    bool SectionExists(std::string_view section) const { return doc_.SectionExists(section); }
    bool ValueExists(std::string_view section, std::string_view key) const {
        return doc_.Value(section, key).has_value();
    }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // A decimal integer (optional sign, 32-bit); a missing key or any other text gives `def`.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // True for any non-zero integer; a missing key or a value that is no integer gives `def`.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, long long value);
    void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"

    // Writes the document to disk when it changed since the last successful write; false when
    // writing failed (the document stays changed).
    bool UpdateFile();
    bool Modified() const { return modified_; }
    // The file could not be read, and it could not be kept as path + ".bak" either: it is left
    // as it is and nothing is written over it.
    bool UnreadableKept() const { return unreadableKept_; }
    const TIniDocument& Document() const { return doc_; }

private:
    std::string path_;
    TIniDocument doc_;
    bool modified_ = false;
    bool keepUnreadable_ = false;  // an unreadable file exists: keep it as .bak before writing
    bool unreadableKept_ = false;  // ... and that copy could not be made
};

// Decodes file bytes to UTF-8 by their byte-order mark, or as Windows-1252 when they are no
// valid UTF-8.
std::string IniBytesToUtf8(std::string_view bytes);

}  // namespace quillon
