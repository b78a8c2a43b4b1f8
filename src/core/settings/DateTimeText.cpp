/*
 * Formats date-times as fixed-width German text and parses them back more leniently.
 * TextToDateTime moves one position through the trimmed text: ReadNumber and Expect advance it
 * past what they accept, and the first mismatch ends the parse with no value. Range checks follow
 * the reading of each part.
 */
#include "settings/DateTimeText.h"

#include <cstdio>

#include "util/Text.h"

namespace quillon {

namespace {

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

// Reads 1..maxDigits decimal digits at `pos`.
bool ReadNumber(std::string_view text, std::size_t& pos, int maxDigits, int& value) {
    int digits = 0;
    value = 0;
    // The cap leaves an excess digit unread, and the next separator check then fails on it: in
    // "123.1.2024" the day reads 12 and '3' is not the expected dot.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < maxDigits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::string DateTimeToText(const TDateTime& v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", v.Day, v.Month, v.Year, v.Hour, v.Minute,
                  v.Second);
    return buf;
}

std::optional<TDateTime> TextToDateTime(std::string_view text) {
    text = TrimWhite(text);
    TDateTime v;
    std::size_t pos = 0;
    if (!ReadNumber(text, pos, 2, v.Day) || !Expect(text, pos, '.') || !ReadNumber(text, pos, 2, v.Month) ||
        !Expect(text, pos, '.'))
        return std::nullopt;
    const std::size_t yearStart = pos;
    // ReadNumber is content with fewer digits, so the distance moved is what rejects a short year
    // such as "24".
    if (!ReadNumber(text, pos, 4, v.Year) || pos - yearStart != 4) return std::nullopt;
    // The month must be checked before DaysInMonth, which uses it as an array index; 29.02.2023
    // fails here because that February has 28 days.
    if (v.Year < 1 || v.Month < 1 || v.Month > 12 || v.Day < 1 || v.Day > DaysInMonth(v.Year, v.Month))
        return std::nullopt;
    // Without a time part the fields keep their defaults, which mean midnight.
    if (pos < text.size()) {
        if (!Expect(text, pos, ' ')) return std::nullopt;
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (!ReadNumber(text, pos, 2, v.Hour) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, v.Minute))
            return std::nullopt;
        if (pos < text.size() && (!Expect(text, pos, ':') || !ReadNumber(text, pos, 2, v.Second)))
            return std::nullopt;
        if (pos != text.size() || v.Hour > 23 || v.Minute > 59 || v.Second > 59) return std::nullopt;
    }
    return v;
}

}  // namespace quillon
