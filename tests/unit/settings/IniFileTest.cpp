/*
 * Checks the INI reader and writer at two levels. The document class is tested in memory: bytes
 * are parsed, values looked up or set, and the encoded result compared exactly, which fixes line
 * ends, blank lines and character encodings. The file class is tested on a real temporary folder,
 * where it reads at construction, keeps changes in memory and writes them only on UpdateFile. The
 * failure cases share one rule: content that could not be read is never lost by writing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "settings/IniFile.h"
#include "util/FileIO.h"

namespace quillon {
namespace {

// ASSERT macros need a void function, so a fixture that cannot be read is recorded with EXPECT and
// the test goes on with whatever bytes it has.
std::string Fixture(const char* name) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(std::string(QUILLON_TEST_DATA) + "/settings/" + name, bytes, 1 << 20)) << name;
    return bytes;
}

TEST(IniDocument, WrittenFileReadsBackByteForByte) {
    const std::string bytes = Fixture("Quillon.ini");
    TIniDocument doc;
    doc.Parse(bytes);
    // Encoding without a change must reproduce order, blank lines and line ends, or each save
    // would alter parts of the file nobody touched.
    EXPECT_EQ(doc.Encode(), bytes);
    EXPECT_EQ(doc.Value("Hotkeys", "Optimize"), "Strg+Alt+O");
    EXPECT_EQ(doc.Value("Hotkey Status", "Optimize"), "1");
    EXPECT_EQ(doc.Value("Access", "Last Used"), "14.12.2024 08:30:00");
    EXPECT_EQ(doc.Value("Messages", "99res"), "6");
}

TEST(IniDocument, LayoutOfNewSectionsAndKeys) {
    TIniDocument doc;
    doc.SetValue("Access", "Last Used", "14.12.2024 08:30:00");
    doc.SetValue("Access", "Crash", "1");
    doc.SetValue("General", "VadazoVovKey1", "0");
    // Crash is set again after General exists, yet keeps its place and spelling in Access; only
    // the value goes from 1 to 0. The blank line stands between sections and not after the last.
    doc.SetValue("access", "CRASH", "0");  // names match ignoring case: the first spelling stays
    EXPECT_EQ(doc.Encode(),
              "[Access]\r\nLast Used=14.12.2024 08:30:00\r\nCrash=0\r\n\r\n[General]\r\nVadazoVovKey1=0\r\n");
}

TEST(IniDocument, ReadsWhatOtherWritersLeave) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* section;
        const char* key;
        // nullopt means the key does not exist, which is a different answer from a key with an
        // empty value.
        std::optional<std::string> expected;
    };
    // Expected values are UTF-8 whatever the input was: the Windows-1252 byte FC becomes C3 BC and
    // 80 becomes E2 82 AC. Inputs with NUL bytes carry an explicit length (18 and 12), because
    // construction from a plain literal would stop at the first NUL.
    const Case cases[] = {
        {"LF line ends", "[S]\nk=v\n", "S", "k", "v"},
        {"CR line ends", "[S]\rk=v\r", "S", "k", "v"},
        {"no final line end", "[S]\r\nk=v", "S", "k", "v"},
        {"blanks around names and value", "  [ S ]  \r\n  k  =  v w  \r\n", "S", "k", "v w"},
        {"quoted value loses its quotes", "[S]\r\nk=\" v \"\r\n", "S", "k", " v "},
        {"lone quote stays", "[S]\r\nk=\"v\r\n", "S", "k", "\"v"},
        {"first of duplicate keys", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "1"},
        {"first of duplicate sections", "[S]\r\nk=1\r\n[S]\r\nk=2\r\n", "S", "k", "1"},
        {"value with equals sign", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        {"key before any section is not in a section", "k=v\r\n[S]\r\n", "S", "k", std::nullopt},
        {"comment line is no key", "[S]\r\n;k=v\r\n", "S", ";k", std::nullopt},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[S]\r\nk=\xC3\xBC\r\n", "S", "k", "\xC3\xBC"},
        {"UTF-16LE", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xFC\0", 18), "S", "k", "\xC3\xBC"},
        {"Windows-1252", "[S]\r\nk=Gr\xFC\xDF\x80\r\n", "S", "k", "Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC"},
        {"section header without end", "[S\r\nk=v\r\n", "S", "k", std::nullopt},
        {"NUL inside a value", std::string("[S]\r\nk=a\0b\r\n", 12), "S", "k", std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        TIniDocument doc;
        doc.Parse(c.bytes);
        EXPECT_EQ(doc.Value(c.section, c.key), c.expected) << c.name;
    }
}

TEST(IniDocument, GarbageIsKeptAndLosesNothingWhenWrittenBack) {
    TIniDocument doc;
    doc.Parse("junk line\r\n[S]\r\n; a comment\r\n}{ \xC3\xA4 \x01\r\nk=v\r\n");
    // Only k is changed, so the comment, the junk ahead of the first section and the unreadable
    // line must all come back in place. The writer adds the blank line before the section header.
    doc.SetValue("S", "k", "w");
    // Only blanks and control characters around a line are lost.
    EXPECT_EQ(doc.Encode(), "junk line\r\n\r\n[S]\r\n; a comment\r\n}{ \xC3\xA4\r\nk=w\r\n");
}

// A line of its own that is only a byte-order mark, ahead of a section: written first, the next
// read took it for the file's mark and read the section that the first read had not seen.
TEST(IniDocument, AByteOrderMarkInsideTheTextReadsTheSameAfterWriting) {
    // The mark sits in front of a header on the second line, then alone on a line and before a
    // key, then doubled at the start, where only the first one is the file's own mark.
    for (const char* text : {"\n\xEF\xBB\xBF[Settings]\nRookie=1\n", "\r\n\xEF\xBB\xBF\r\n\xEF\xBB\xBFRookie=2\r\n[Settings]\r\n",
                             "\xEF\xBB\xBF\xEF\xBB\xBF[Settings]\nRookie=3\n"}) {
        TIniDocument doc;
        doc.Parse(text);
        const std::string once = doc.Encode();
        TIniDocument again;
        again.Parse(once);
        // The first write may tidy the text, but a second read and write must change nothing more.
        EXPECT_EQ(again.Encode(), once);
        // Compared with the first read instead of a fixed value: what matters is that both reads
        // agree, even if both find no key.
        EXPECT_EQ(again.Value("Settings", "Rookie"), doc.Value("Settings", "Rookie"));
        EXPECT_NE(once.substr(0, 3), "\xEF\xBB\xBF");
    }
}

TEST(IniDocument, ValueCannotStartALineOfItsOwn) {
    TIniDocument doc;
    // Each CR and each LF turns into one blank, so a line end leaves two: "x\r\n[General]" is
    // stored as "x  [General]" and stays a value instead of opening a section. Section and key
    // names are treated the same way.
    doc.SetValue("Profile", "LastProfile", "x\r\n[General]\r\nVadazoVovKey1=1");
    doc.SetValue("Sec\ntion", "Ke\ry", "v");
    TIniDocument back;
    back.Parse(doc.Encode());
    EXPECT_FALSE(back.SectionExists("General"));
    EXPECT_EQ(back.Value("Profile", "LastProfile"), "x  [General]  VadazoVovKey1=1");
    EXPECT_EQ(back.Value("Sec tion", "Ke y"), "v");
}

// Gives each test a folder of its own, named after the test, so tests running side by side do not
// meet in the same file.
class IniFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("quillon_ini_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removes what an aborted earlier run may have left, since TearDown did not get to run
        // then.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "Quillon.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Binary mode keeps the bytes as given, without line end conversion. The temporary stream
    // closes at the end of the statement, so the file is complete before the test opens it.
    void Put(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string Get(const std::string& path) {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes, 1 << 24));
        return bytes;
    }
    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(IniFileOnDisk, TypedValuesReadTheirDefaultWhenTheyDoNotConvert) {
    Put("[S]\r\nint=42\r\nneg=-7\r\nplus=+3\r\nspaced= 12 \r\ntext=abc\r\nhex=0x10\r\nbig=99999999999\r\n"
        "empty=\r\nb0=0\r\nb1=1\r\nb5=5\r\nbtext=true\r\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadInteger("S", "int", 0), 42);
    EXPECT_EQ(ini.ReadInteger("S", "neg", 0), -7);
    EXPECT_EQ(ini.ReadInteger("S", "plus", 0), 3);
    EXPECT_EQ(ini.ReadInteger("S", "spaced", 0), 12);
    // 99999999999 does not fit a 32-bit int and gives the default, not a truncated number; 0x10 is
    // not taken as hexadecimal.
    for (const char* bad : {"text", "hex", "big", "empty", "missing"}) EXPECT_EQ(ini.ReadInteger("S", bad, 5), 5) << bad;
    EXPECT_FALSE(ini.ReadBool("S", "b0", true));
    EXPECT_TRUE(ini.ReadBool("S", "b1", false));
    EXPECT_TRUE(ini.ReadBool("S", "b5", false));  // any non-zero integer
    // Booleans are read through integers, so "true" does not convert. Asking with both defaults
    // shows that the answer is the default and not the text.
    EXPECT_FALSE(ini.ReadBool("S", "btext", false));
    EXPECT_TRUE(ini.ReadBool("S", "btext", true));
    EXPECT_EQ(ini.ReadString("Other", "k", "def"), "def");
}

TEST_F(IniFileOnDisk, WritesOnlyWhenChangedAndReplacesTheFileWhole) {
    TIniFile ini(path_);
    // Success here means there was nothing left to write; no file comes into being.
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(std::filesystem::exists(path_)) << "nothing changed, nothing written";
    ini.WriteBool("General", "VadazoVovKey1", false);
    ini.WriteInteger("Settings", "GUIMode", 2);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Get(path_), "[General]\r\nVadazoVovKey1=0\r\n\r\n[Settings]\r\nGUIMode=2\r\n");
    ini.WriteInteger("Settings", "GUIMode", 0);
    ASSERT_TRUE(ini.UpdateFile());  // over an existing file
    // Read through a new object, so the 0 comes from disk and not from memory; the default 9 would
    // show a missing key.
    EXPECT_EQ(TIniFile(path_).ReadInteger("Settings", "GUIMode", 9), 0);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));
}

TEST_F(IniFileOnDisk, FileTooLargeReadsEmptyAndIsKeptAsBackup) {
    // One byte over the limit is the smallest file that is refused.
    std::string huge(kIniFileMaxBytes + 1, 'x');
    Put(huge);
    TIniFile ini(path_);
    EXPECT_FALSE(ini.SectionExists("Settings"));
    ini.WriteInteger("Settings", "GUIMode", 1);
    ASSERT_TRUE(ini.UpdateFile());
    // The refused file is moved aside or copied whole before the new one is written, and the new
    // file holds only what was set since.
    EXPECT_EQ(Get(path_ + ".bak").size(), huge.size());
    EXPECT_EQ(TIniFile(path_).ReadInteger("Settings", "GUIMode", 9), 1);
}

// The copy's name is taken by a folder: the unreadable file must not be written over.
TEST_F(IniFileOnDisk, UnreadableFileStaysWhenItsCopyCannotBeMade) {
    const std::string huge(kIniFileMaxBytes + 1, 'x');
    Put(huge);
    // A folder already holds the backup name, so the backup cannot be made.
    std::filesystem::create_directories(path_ + ".bak");
    TIniFile ini(path_);
    ini.WriteInteger("Settings", "GUIMode", 1);
    // Without a backup the write is given up: the call fails, UnreadableKept tells why, and the
    // old bytes stay as they were.
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(ini.UnreadableKept());
    EXPECT_EQ(Get(path_), huge);
    EXPECT_TRUE(std::filesystem::is_directory(path_ + ".bak"));
    std::filesystem::remove_all(path_ + ".bak");
}

TEST_F(IniFileOnDisk, FolderThatDoesNotExistFailsToWriteAndStaysChanged) {
    TIniFile ini((dir_ / "missing" / "Quillon.ini").string());
    ini.WriteBool("Access", "Crash", true);
    EXPECT_FALSE(ini.UpdateFile());
    // The parent folder is not created. The change stays marked as unsaved, so a later UpdateFile
    // still has something to write.
    EXPECT_TRUE(ini.Modified());
}

}  // namespace
}  // namespace quillon
