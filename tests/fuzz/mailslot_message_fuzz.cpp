// libFuzzer target: any bytes a sender writes into the mailbox must decode without a crash, and
// what decodes must survive being sent on again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "startup/MailSlotMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Latin-1 as the ANSI code page.
    const auto ansi = [](std::string_view b) {
        std::string out;
        for (unsigned char c : b) {
            if (c < 0x80) out += static_cast<char>(c);
            else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    };
    const auto m = quillon::startup::DecodeMailSlotMessage(bytes, ansi);
    if (!m) return 0;
    // Names without line breaks and the text pass a second trip unchanged.
    if (m->UserName.find_first_of("\r\n") != std::string::npos || m->Computer.find_first_of("\r\n") != std::string::npos)
        __builtin_trap();
    const auto again = quillon::startup::DecodeMailSlotMessage(
        quillon::startup::EncodeMailSlotMessage(m->UserName, m->Computer, m->Text), nullptr);
    if (!again || again->Text != m->Text || again->UserName != m->UserName || again->Computer != m->Computer)
        __builtin_trap();
    return 0;
}
