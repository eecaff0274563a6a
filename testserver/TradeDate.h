#pragma once
// The day a session trades on. A market file whose market data names the day
// its times were written for (`trade-date`) is served to each session on the
// day of the server's clock when the session's market data begins: every
// scripted time keeps its time of day and moves by whole days, so that the
// tape and the candles carry the date the session's own trades do (the
// ticker's trades are the books', at the server's clock).
#include <cstdint>
#include <optional>
#include <string_view>

#include "testserver/MarketData.h"

namespace qxa {

namespace testserver {

inline constexpr int32_t kSecondsPerDay = 86400;

// "YYYY-MM-DD" as a day count since 1970; none for anything else.
std::optional<int32_t> ParseTradeDate(std::string_view text);

// The day of a server time (seconds since 1970).
int32_t DayOf(int32_t serverTime);

// `data` as a session that begins at `serverTime` is served it: moved to that
// day when the data names its own day, else as it stands.
MarketData OnSessionDay(const MarketData& data, int32_t serverTime);

}  // namespace testserver

}  // namespace qxa
