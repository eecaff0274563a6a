// The trade date a market file's scripted times are written for, and how a
// session's market data is moved to the day of the server's clock.
#include <gtest/gtest.h>

#include <optional>

#include "testserver/TradeDate.h"

using namespace qxa::testserver;

namespace {

TEST(TradeDate, ParsesADayOfTheCalendarOnly) {
    EXPECT_EQ(ParseTradeDate("1970-01-01"), 0);
    EXPECT_EQ(ParseTradeDate("2024-03-15"), 19797);
    EXPECT_EQ(ParseTradeDate("2024-02-29"), 19782);
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-3-15", "15.03.2024", "2024-03-15 ",
                            "1969-12-31", "", "2024-03-1x"})
        EXPECT_EQ(ParseTradeDate(bad), std::nullopt) << bad;
}

TEST(TradeDate, MovesTradesAndCandlesByWholeDays) {
    MarketData data;
    data.tradeDate = 19797;  // 15.03.2024
    data.trades.push_back(TradeRecord{});
    data.trades[0].time = 19797 * kSecondsPerDay + 36062;  // 10:01:02
    data.candles.push_back(CandleRecord{});
    data.candles[0].time = 19797 * kSecondsPerDay + 36000;
    const int32_t later = 20228 * kSecondsPerDay + 41400;  // 20.05.2025 11:30:00
    const MarketData moved = OnSessionDay(data, later);
    EXPECT_EQ(moved.trades[0].time, 20228 * kSecondsPerDay + 36062);
    EXPECT_EQ(moved.candles[0].time, 20228 * kSecondsPerDay + 36000);
    // On the day itself nothing moves; without a trade date nothing moves either.
    EXPECT_EQ(OnSessionDay(data, 19797 * kSecondsPerDay + 1).trades[0].time, data.trades[0].time);
    data.tradeDate.reset();
    EXPECT_EQ(OnSessionDay(data, later).trades[0].time, data.trades[0].time);
}

}  // namespace
