/*
 * Turns a written date into a day count and shifts scripted market times by whole days onto the
 * session's day.
 */
#include "testserver/TradeDate.h"

#include <charconv>
#include <ctime>

namespace qxa {

namespace testserver {

namespace {

// The whole field must be digits read to its end, so "1-" fails; a minus sign passes here and is
// caught by the caller's checks.
bool Field(std::string_view text, size_t at, size_t length, int& out) {
    const char* begin = text.data() + at;
    const auto [end, ec] = std::from_chars(begin, begin + length, out);
    return ec == std::errc() && end == begin + length;
}

}  // namespace

std::optional<int32_t> ParseTradeDate(std::string_view text) {
    int year = 0, month = 0, day = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Field(text, 0, 4, year) ||
        !Field(text, 5, 2, month) || !Field(text, 8, 2, day) || year < 1970 || year > 2037)
        return std::nullopt;
    // timegm normalises tm in place: "2023-02-30" becomes 2 March, so the month no longer matches.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    const std::time_t t = timegm(&tm);
    // A day the month does not have comes back as another date.
    if (tm.tm_year != year - 1900 || tm.tm_mon != month - 1 || tm.tm_mday != day) return std::nullopt;
    return static_cast<int32_t>(t / kSecondsPerDay);
}

int32_t DayOf(int32_t serverTime) {
    // Rounds down below zero as well: -1 and -86400 both give day -1, -86401 gives day -2.
    return serverTime >= 0 ? serverTime / kSecondsPerDay : -((kSecondsPerDay - 1 - serverTime) / kSecondsPerDay);
}

MarketData OnSessionDay(const MarketData& data, int32_t serverTime) {
    MarketData moved = data;
    if (!data.tradeDate) return moved;
    // Data written for day 10 and served on day 12 moves by 172800 seconds.
    const int32_t shift = (DayOf(serverTime) - *data.tradeDate) * kSecondsPerDay;
    for (TradeRecord& t : moved.trades) t.time += shift;
    for (CandleRecord& c : moved.candles) c.time += shift;
    return moved;
}

}  // namespace testserver

}  // namespace qxa
