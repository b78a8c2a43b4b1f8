#pragma once
// Date-time values of the settings file, written in the German form "14.12.2024 08:30:00".

#include <optional>
#include <string>
#include <string_view>

namespace quillon {

struct TDateTime {
    int Year = 1899, Month = 12, Day = 30;  // local time
    int Hour = 0, Minute = 0, Second = 0;
    friend bool operator==(const TDateTime&, const TDateTime&) = default;
};

// "dd.mm.yyyy hh:nn:ss"
std::string DateTimeToText(const TDateTime& value);
// Day.month.year (one or two digits for day and month, four for the year), optionally followed
// by hours:minutes and :seconds; nothing for any other text or an impossible date or time.
std::optional<TDateTime> TextToDateTime(std::string_view text);

}  // namespace quillon
