// The candles message: one per series of the poll that holds candles, by security,
// board and the cache's candle kinds; its head, the candle lines with the board's
// decimals and open interest by kind, and the cases that send nothing or the error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache/events/MainData.h"
#include "output/BatchOutput.h"
#include "output/CandlesMessage.h"
#include "output/MarketFixture.h"
#include "output/Support.h"
#include "platform/Cp1251Literal.h"

using namespace qxa;
using namespace qxa::test;
using namespace qxa::platform::literals;

namespace {

CCandleKind Kind(uint8_t id, int32_t period) {
    CCandleKind k;
    k.id = id;
    k.period = period;
    return k;
}

const std::vector<CCandleKind> kKinds = {Kind(1, 60), Kind(2, 300)};

CCandle Candle(uint32_t time, int32_t price, int32_t openInterest) {
    return CCandle{time, price, price + 2, price + 5, price - 1, 4, 100, openInterest};
}

// A cache whose securities have series of both kinds on their boards; the
// history answer left the share's 1-minute series in state 3.
struct CandleCache : MarketCache {
    CandleCache() {
        cache.Write([](CacheStores& s) {
            for (const CCandleKind& k : kKinds) s.lists.PutCandleKind(k);
            s.securities.Get(kShare)->BoardData(1, kKinds).m_candles.MergeHistory(1, 0, 3, {}, 0);
            s.securities.Get(kFuture)->BoardData(2, kKinds).m_candles.MergeHistory(2, 0, 0, {}, 0);
        });
    }
};

// The poll's series: `candles` of the kind on the board.
void History(CMainData& batch, uint16_t secid, uint16_t board, uint8_t kind, const std::vector<CCandle>& candles) {
    CSymbolMap& symbols = batch.m_MarketData[secid];
    symbols.Add(0, board, kKinds);
    symbols.MergeHistory(board, kind, 0, 0, candles, 0);
}

}  // namespace

TEST(CandlesMessage, SeriesOfThePollInOrder) {
    CandleCache c;
    RecordingHost host;
    CBatchOutput output(host, c.cache);
    CMainData batch;
    History(batch, kFuture, 2, 2, {Candle(1709629500, 100, 0)});
    History(batch, kShare, 1, 1, {Candle(1709629440, 12345, 0), Candle(1709629500, 12350, 7)});
    batch.m_MarketData[kShare].Add(0, 3, kKinds);  // a board without history: nothing
    output.OnCallbackAtom(batch, 0);
    EXPECT_EQ(host.Texts(),
              (std::vector<std::string>{
                  "<candles secid=\"10\" board=\"B1\" seccode=\"SBER\" period=\"1\" status=\"3\">\n"
                  "<candle date=\"05.03.2024 09:04:00\" open=\"123.45\" close=\"123.47\" high=\"123.5\" "
                  "low=\"123.44\" volume=\"100\"/>\n"
                  "<candle date=\"05.03.2024 09:05:00\" open=\"123.5\" close=\"123.52\" high=\"123.55\" oi=\"7\" "
                  "low=\"123.49\" volume=\"100\"/>\n"
                  "</candles>",
                  "<candles secid=\"20\" board=\"B2\" seccode=\"SiH4\" period=\"2\" status=\"0\">\n"
                  "<candle date=\"05.03.2024 09:05:00\" open=\"100\" close=\"102\" high=\"105\" oi=\"0\" low=\"99\" "
                  "volume=\"100\"/>\n"
                  "</candles>",
              }));
    EXPECT_TRUE(host.logged.empty());
}

TEST(CandlesMessage, NothingOrTheErrorWhenTheCacheLacksTheSeries) {
    CandleCache c;
    const std::vector<CCandle> candles = {Candle(60, 1, 0)};
    RecordingHost host;
    SendCandles(host, c.cache, kUnknown, 1, 1, candles, false);  // unknown security: nothing
    SendCandles(host, c.cache, kShare, 9, 1, candles, false);    // no series of the kind: nothing
    EXPECT_TRUE(host.messages.empty());
    SendCandles(host, c.cache, kOption, 1, 2, candles, false);  // no market data on the board
    EXPECT_EQ(host.Texts(),
              std::vector<std::string>{"<error>" + std::string(u8"Ошибка при получении исторических данных"_w1251) +
                                       "</error>"});
}
