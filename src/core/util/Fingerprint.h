#pragma once
// A cheap 64-bit fingerprint (FNV-1a) of what a picture or a grid row shows, to tell "changed"
// from "the same" without keeping the old values. Not for anything an attacker chooses to collide.

#include <cstdint>
#include <string_view>

namespace quillon {

class Fingerprint {
public:
    void Byte(unsigned char b) { value_ = (value_ ^ b) * kPrime; }
    // All eight bytes of `v`, lowest first.
    void Word(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) Byte(static_cast<unsigned char>(v >> (8 * i)));
    }
    // The text and a separator after it: "ab","c" differs from "a","bc".
    void Text(std::string_view s) {
        for (const unsigned char ch : s) Byte(ch);
        Byte(0xFF);
    }
    std::uint64_t Value() const { return value_; }

private:
    static constexpr std::uint64_t kOffset = 14695981039346656037ull;
    static constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t value_ = kOffset;
};

}  // namespace quillon
