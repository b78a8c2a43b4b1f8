#pragma once
// Web addresses as the program's HTTP client uses them. An address is taken apart once, here,
// and the client connects to exactly the scheme, host and port found (it never parses the text
// again), so a check of the parts is a check of where the request goes. Anything a parser could
// read two ways is refused: a user part ("user@host") or an "@" anywhere before the path,
// blanks, control characters, backslashes, a host of other characters than letters, digits,
// "." and "-", a port that is no decimal number 1..65535.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

struct THttpAddress {
    bool Https = false;
    std::string Host;         // as written (letter case kept)
    std::uint16_t Port = 0;   // the scheme's port when none is written
    std::string PathAndQuery; // from the first "/" or "?" on, without a "#" part; "/" when empty
};

// "http://" or "https://" (letter case ignored), a host, an optional ":port", then "/", "?",
// "#" or the end.
std::optional<THttpAddress> ParseHttpAddress(std::string_view url);

// https to any host, or plain http to the loopback test address 127.0.0.1 only.
bool IsHttpsOrLoopbackAddress(std::string_view url);

}  // namespace quillon
