#pragma once
// Wire format of the mailslot messages and the names around them.
//
// One mailslot write per message: the text of a list of lines, each line followed by CR LF,
// as UTF-16 little-endian code units without byte-order mark:
//   line 1  "Message"
//   line 2  the sender's user name
//   line 3  the sender's computer name
//   line 4… the lines of the text
// A reader accepts the same layout written in the system's ANSI code page (older senders and
// other programs). Everything else is dropped.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::startup {

inline constexpr const char* kMailSlotHeaderLine = "Message";
inline constexpr const char* kDefaultMailBox = "MailBox";
// Longest mailbox name, in UTF-16 code units.
inline constexpr std::size_t kMailBoxMaxLength = 8;
inline constexpr const char* kMailBoxTooLongText = "MailBox name cannot be greater than 8 characters long.";
// Largest message a receiver takes, in bytes (the mailslot refuses larger writes). The
// single-instance hand-over needs well under a kilobyte.
inline constexpr std::uint32_t kMaxMailSlotMessageBytes = 64 * 1024;

// Splits text into lines as a string list takes a text: CR LF, CR or LF end a line; a line
// break at the very end adds no empty line; an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);
// Each line followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

// The bytes of one message from `userName` on `computer` carrying `text`.
std::string EncodeMailSlotMessage(std::string_view userName, std::string_view computer, std::string_view text);

struct TMailSlotMessage {
    std::string Computer;
    std::string UserName;
    std::string Text;  // the text's lines, each followed by CR LF
};

// Turns bytes in the system's ANSI code page into UTF-8.
using TAnsiDecoder = std::function<std::string(std::string_view bytes)>;

// Decodes received bytes: as UTF-16 LE first, then (if that does not start with the header
// line) through `ansi`. Nothing for bytes that start with the header line in neither; missing
// name lines read as empty. Any bytes are safe to pass.
std::optional<TMailSlotMessage> DecodeMailSlotMessage(std::string_view bytes, const TAnsiDecoder& ansi);

// A mailbox name fits when it has at most kMailBoxMaxLength UTF-16 code units.
bool MailBoxNameFits(std::string_view name);
// \\.\mailslot\<mailbox>: the path a receiver creates.
std::string ReceiverPath(std::string_view mailBox);
// \\<recipient>\mailslot\<mailbox>; recipient "." is this machine, "*" the primary domain.
std::string SenderPath(std::string_view recipient, std::string_view mailBox);

}  // namespace quillon::startup
