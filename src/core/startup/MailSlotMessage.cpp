/*
 * Packs a user name, a computer name and a text into message bytes, unpacks them again, and builds
 * the mailslot paths for both ends. A message is a list of lines (header, user, computer, text)
 * stored as UTF-16 with the low byte first. Decoding reverses this, and the header line decides
 * whether the bytes were read in the right encoding.
 */
#include "startup/MailSlotMessage.h"

#include "util/Utf.h"

namespace quillon::startup {

namespace {

std::optional<TMailSlotMessage> FromLines(std::vector<std::string> lines) {
    if (lines.empty() || lines[0] != kMailSlotHeaderLine) return std::nullopt;
    TMailSlotMessage m;
    if (lines.size() > 1) m.UserName = lines[1];
    if (lines.size() > 2) m.Computer = lines[2];
    // The last line gets a break too, so a text sent as "a" comes back as "a\r\n".
    for (std::size_t i = 3; i < lines.size(); ++i) m.Text += lines[i] + "\r\n";
    return m;
}

std::string DecodeUtf16Le(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');  // an odd last byte is no code unit
    // Where char is signed, a byte such as 0xE4 would be sign-extended and fill the high bits;
    // through unsigned char, E4 00 gives 0x00E4.
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return Utf16ToUtf8(units);
}

}  // namespace

// CR, LF and CR LF each end one line: "a\r\n\r\nb" gives a, an empty line and b, while a final
// break adds no extra line.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string EncodeMailSlotMessage(std::string_view userName, std::string_view computer, std::string_view text) {
    std::vector<std::string> lines = SplitLines(text);
    lines.insert(lines.begin(), {kMailSlotHeaderLine, std::string(userName), std::string(computer)});
    const std::u16string units = Utf8ToUtf16(JoinLines(lines));
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

std::optional<TMailSlotMessage> DecodeMailSlotMessage(std::string_view bytes, const TAnsiDecoder& ansi) {
    // Single-byte text misses the header here, as its characters are paired into other code units,
    // and goes on to the ANSI decoder.
    if (auto m = FromLines(SplitLines(DecodeUtf16Le(bytes)))) return m;
    if (!ansi) return std::nullopt;
    return FromLines(SplitLines(ansi(bytes)));
}

bool MailBoxNameFits(std::string_view name) { return Utf8ToUtf16(name).size() <= kMailBoxMaxLength; }

std::string ReceiverPath(std::string_view mailBox) { return "\\\\.\\mailslot\\" + std::string(mailBox); }

// With "." as recipient the result equals ReceiverPath, the slot on this machine.
std::string SenderPath(std::string_view recipient, std::string_view mailBox) {
    return "\\\\" + std::string(recipient) + "\\mailslot\\" + std::string(mailBox);
}

}  // namespace quillon::startup
