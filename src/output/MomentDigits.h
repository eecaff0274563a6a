#pragma once
// The date and time texts of the server messages and news headers, written
// digit by digit: a batch may carry many thousands of them, and each one through
// the formatted-output functions costs more than the rest of its message. The
// texts are those of DateTimeText (every option off) and DateTimeToText.
#include <cstdint>
#include <optional>
#include <string>

namespace qxa {

// The machine's local date of now, which DateTimeText's texts leave out; taken
// once for a whole batch.
struct CLocalToday {
    std::optional<int64_t> dayNumber;  // days since 1970 of the local date
};
CLocalToday LocalToday();

// DateTimeText(time, 0, 0, 0, 0, 0): "5/03/2024 9:05:07", the date left out for
// a moment of `today` or of 1970; empty below 1 or past year 9999.
void AppendMessageDateText(std::string& out, int64_t time, const CLocalToday& today);
// DateTimeToText(time): "05.03.2024 09:05:07", or the number for a time the
// calendar does not break down (before 1970, after 9999).
void AppendDateTimeText(std::string& out, int64_t time);

}  // namespace qxa
