// The reader context of a main data reply: taken from the cache at the first
// security of the reply and kept for the others, and taken anew after an event
// that changed one of its lists.
#include <gtest/gtest.h>

#include <vector>

#include "model/FixedChars.h"
#include "testserver/SecurityEvents.h"
#include "tradeclient/EventRun.h"

using namespace qxa;
using namespace evtest;

namespace {

// Market 1 keyed by column 14, security type 0, board 1 "TQBR".
void FillLists(EventRun& r) {
    CMarket market;
    market.id = 1;
    market.keyColumn = 14;
    r.host.cache.Write([&](CacheStores& s) { s.lists.PutMarket(market); });
    CSymbolColumn key;
    key.id = 14;
    r.host.cache.Write([&](CacheStores& s) { s.lists.PutSymbolColumn(key); });
    CSecType type;
    type.id = 0;
    r.host.cache.Write([&](CacheStores& s) { s.lists.PutSecType(type); });
    CBoard board;
    board.id = 1;
    SetFixedChars(board.code, "TQBR");
    r.host.cache.Write([&](CacheStores& s) { s.lists.PutBoard(board); });
}

// Builds the event bytes of one security. Market and currency are fixed, and code and short name
// follow from the id, so 7 gives "S7". The board is a parameter so that a test can name one that
// FillLists did not put in the lists.
Bytes Security(uint16_t secid, uint16_t board) {
    testserver::SecNewRecord r;
    r.secid = secid;
    r.market = 1;
    r.code = "S" + std::to_string(secid);
    r.shortName = r.code;
    r.boards = {testserver::SecNewBoard{board, 1, 1, 2, 0, 1.0, "T0", 1, 0, ""}};
    r.currencyCode = "RUB";
    return testserver::SecNewEvent(r, testserver::kServerSystemVersion);
}

}  // namespace

TEST(ReaderContext, IsBuiltOnceForAReplyHoweverManySecuritiesItBrings) {
    struct Case {
        uint16_t securities;
        uint32_t builds;
    };
    // The empty reply must build nothing, which shows that the context is taken on demand and not
    // at the start of every reply. With 50 securities the count stays at 1.
    const Case cases[] = {{0, 0}, {1, 1}, {50, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.securities);
        Bytes reply;
        for (uint16_t id = 100; id < 100 + c.securities; ++id) reply = Join({reply, Security(id, 1)});
        // The closing byte 17 is there in every case, so the run with no securities still has
        // input to read.
        const auto run = RunEvents(Join({reply, {17}}), FillLists);
        ASSERT_EQ(run->thrown, "");
        EXPECT_EQ(run->batch.m_NewSecurities.size(), c.securities);
        for (uint16_t id = 100; id < 100 + c.securities; ++id)
            EXPECT_TRUE(run->host.cache.Read([&](const CacheStores& s) { return s.securities.HasSecurity(id); })) << id;
        EXPECT_EQ(run->contextBuilds, c.builds);
    }
}

TEST(ReaderContext, ABoardEventBetweenTwoSecuritiesIsSeenByTheSecondOne) {
    // Board 2 is not in the lists until the event brings it.
    const auto without = RunEvents(Join({Security(7, 1), Security(8, 2)}), FillLists);
    // The exception does not undo what came before it: security 7 was stored when it was read, and
    // only 8 is lost.
    EXPECT_EQ(without->thrown, "RQ_GET_SECURITIES: m_BoardID not in list");
    EXPECT_TRUE(without->host.cache.Read([&](const CacheStores& s) { return s.securities.HasSecurity(7); }));
    EXPECT_FALSE(without->host.cache.Read([&](const CacheStores& s) { return s.securities.HasSecurity(8); }));

    const auto run =
        RunEvents(Join({Security(7, 1), BoardEvent(2, "SMAL", "Small"), Security(8, 2), Security(9, 2)}), FillLists);
    ASSERT_EQ(run->thrown, "");
    EXPECT_TRUE(run->host.cache.Read([&](const CacheStores& s) { return s.securities.HasSecurity(7); }));
    EXPECT_TRUE(run->host.cache.Read([&](const CacheStores& s) { return s.securities.HasSecurity(8); }));
    EXPECT_TRUE(run->host.cache.Read([&](const CacheStores& s) { return s.securities.HasSecurity(9); }));
    // Security 7 takes the first context and the board event makes it stale. Security 8 takes the
    // second, which knows board 2, and 9 uses that one again: two builds for three securities.
    EXPECT_EQ(run->contextBuilds, 2u);
}
