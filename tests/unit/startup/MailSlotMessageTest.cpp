/*
 * Checks the message format used between instances: a header line, user name, computer name and
 * text, sent as UTF-16 little endian and also accepted in the ANSI code page. The helpers build
 * byte strings by hand so that encoding and decoding are tested against known bytes as well as
 * against each other. Malformed input must either be refused or be read with replacements, and the
 * last test covers mailbox names and paths.
 */
#include <gtest/gtest.h>

#include "startup/MailSlotMessage.h"

namespace quillon::startup {
namespace {

// Latin-1 stands in for the system's ANSI code page.
std::string Latin1(std::string_view bytes) {
    std::string out;
    // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and
    // pass the ASCII test below.
    for (unsigned char c : bytes) {
        if (c < 0x80) out += static_cast<char>(c);
        else {
            // Two UTF-8 bytes carry the value: 0xFC gives 0xC0 | 3 = 0xC3, then 0x80 | 0x3C =
            // 0xBC.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Utf16Bytes(std::u16string_view text) {
    std::string b;
    for (char16_t u : text) {
        // The low byte goes first: U+00E4 becomes E4 00.
        b += static_cast<char>(u & 0xFF);
        b += static_cast<char>(u >> 8);
    }
    return b;
}

TEST(MailSlotMessage, SplitsLinesAsAStringListDoes) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\n", {"one"}},  // a final break adds no empty line
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\n\r", {"a", ""}},  // LF then a lone CR: two breaks
    };
    for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(MailSlotMessage, EncodesUtf16LittleEndianLinesWithHeaderAndNames) {
    // The bare LF in the input comes out as CR LF, and the last line gets a break it did not have.
    const std::string bytes = EncodeMailSlotMessage("anna", "PC1", "Zeile 1\nZeile ä");
    EXPECT_EQ(bytes, Utf16Bytes(u"Message\r\nanna\r\nPC1\r\nZeile 1\r\nZeile ä\r\n"));
    EXPECT_EQ(bytes.size() % 2, 0u) << "twice the number of characters";
}

TEST(MailSlotMessage, DecodesWhatItEncodes) {
    const auto m = DecodeMailSlotMessage(EncodeMailSlotMessage("anna", "PC1", "Zwei\r\nZeilen"), Latin1);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->UserName, "anna");
    EXPECT_EQ(m->Computer, "PC1");
    EXPECT_EQ(m->Text, "Zwei\r\nZeilen\r\n") << "each line ends in CR LF";
}

TEST(MailSlotMessage, AcceptsAnsiMessagesThatStartWithTheHeader) {
    // The literal is split after \xDF because the following e would otherwise be read as another
    // hex digit.
    const auto m = DecodeMailSlotMessage("Message\r\nbob\r\nHOST\r\nGr\xFC\xDF" "e\r\n", Latin1);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->UserName, "bob");
    EXPECT_EQ(m->Computer, "HOST");
    EXPECT_EQ(m->Text, "Grüße\r\n");
    EXPECT_FALSE(DecodeMailSlotMessage("Hello\r\nbob\r\nHOST\r\nx\r\n", Latin1));
    EXPECT_FALSE(DecodeMailSlotMessage("Message\r\nbob\r\n", nullptr)) << "no ANSI decoder, no second try";
}

TEST(MailSlotMessage, GarbageIsDroppedOrReadWithoutCrashing) {
    // Short forms read missing names as empty.
    auto m = DecodeMailSlotMessage(Utf16Bytes(u"Message"), Latin1);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->UserName, "");
    EXPECT_EQ(m->Computer, "");
    EXPECT_EQ(m->Text, "");

    // Strings with zero bytes are built with an explicit length, since the plain constructor would
    // stop at the first zero.
    const struct {
        std::string bytes;
        bool delivered;
    } cases[] = {
        {"", false},
        {std::string(1, '\0'), false},
        {std::string("\x00\xDC\x00\xD8", 4), false},                            // surrogates out of order
        {Utf16Bytes(u"Message\r\n") + std::string("\x00", 1), true},             // odd byte count
        {Utf16Bytes(u"Mess") + std::string("\x00\xD8", 2) + Utf16Bytes(u"age\r\n"), false},  // lone surrogate
        {std::string(4096, '\xFF'), false},
        {"Message", true},                                                        // ANSI, header only
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeMailSlotMessage(c.bytes, Latin1).has_value(), c.delivered) << c.bytes.size();
    // Here the lone surrogate is in the text, after an intact header, so the message is kept. In
    // the table above it breaks the header word and the message is dropped.
    m = DecodeMailSlotMessage(Utf16Bytes(u"Message\r\nu\r\nc\r\n") + std::string("\x00\xD8", 2), Latin1);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Text, "\xEF\xBF\xBD\r\n") << "a lone surrogate becomes U+FFFD";
}

TEST(MailSlotMessage, MailBoxNamesAndPaths) {
    EXPECT_TRUE(MailBoxNameFits("REDAROD"));
    EXPECT_TRUE(MailBoxNameFits("ABCDEFGH"));  // eight still fits
    EXPECT_FALSE(MailBoxNameFits("ABCDEFGHI"));
    // Eight characters that take two bytes each in UTF-8: a byte count would give 16 and refuse
    // the name.
    EXPECT_TRUE(MailBoxNameFits("ÄÖÜäöüßé")) << "counted in characters, not bytes";
    EXPECT_EQ(ReceiverPath("REDAROD"), "\\\\.\\mailslot\\REDAROD");
    EXPECT_EQ(SenderPath(".", "REDAROD"), "\\\\.\\mailslot\\REDAROD");
    EXPECT_EQ(SenderPath("*", "MailBox"), "\\\\*\\mailslot\\MailBox");
    EXPECT_EQ(SenderPath("PC7", "X"), "\\\\PC7\\mailslot\\X");
}

}  // namespace
}  // namespace quillon::startup
