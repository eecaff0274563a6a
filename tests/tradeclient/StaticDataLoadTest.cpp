// The initial load against the test server: the lists read across portions cut
// at every record, what the cache then holds, the lists that stop the load,
// records cut short, the failed first time request, and the board event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "model/ReferenceRecords.h"
#include "tradeclient/LoadTestServer.h"
#include "tradeclient/poll/StartupLists.h"
#include "tradeclient/poll/StaticDataLoad.h"
#include "tradeclient/session/ServerTime.h"

using namespace qxa;
using namespace tstest;

namespace {

bool Has(const std::string& log, const char* text) { return log.find(text) != std::string::npos; }

struct Loaded {
    LoadServer s;
    Harness h;
    int32_t Load(std::vector<Bytes> portions) {
        s.Serve(std::move(portions));
        if (h.Login(s.Port()) != 0) return -1;
        return LoadStaticData(*h.client);
    }
    std::string Log() {
        h.client->Close(0, nullptr);
        return h.LogText();
    }
};

void ExpectSampleLists(CTSCache& cache) {
    const std::vector<CMarket> markets = cache.Read([&](const CacheStores& stores) { return stores.lists.Markets(); });
    ASSERT_EQ(markets.size(), 5u);
    EXPECT_EQ(markets[0].id, kNoMarket);  // the empty slot 0
    EXPECT_EQ(markets[0].keyColumn, 255);
    EXPECT_STREQ(markets[1].code.data(), "MOEX");
    EXPECT_STREQ(markets[1].name.data(), "Moscow Exchange");
    EXPECT_EQ(markets[1].pipeFlag, 1);
    EXPECT_EQ(markets[1].keyColumn, 9);
    EXPECT_EQ(markets[1].currency, 1);
    EXPECT_EQ(markets[4].id, 4);
    EXPECT_EQ(markets[4].thirdByte, 7);

    const std::vector<CBoard> boards = cache.Read([&](const CacheStores& stores) { return stores.lists.Boards(); });
    ASSERT_EQ(boards.size(), 8u);
    EXPECT_STREQ(boards[1].code.data(), "TQBR");
    EXPECT_EQ(boards[7].market, 4);
    EXPECT_STREQ(boards[7].code.data(), "FUTURES");  // seven characters, kept whole
    EXPECT_STREQ(boards[7].name.data(), "Futures");
    EXPECT_EQ(boards[7].kindBits, 5);
    EXPECT_EQ(boards[7].kind, 2);
    EXPECT_STREQ(boards[7].secondCode.data(), "F");
    EXPECT_EQ(boards[7].flag, 1);
    EXPECT_EQ(boards[7].boardType, 1);

    const std::vector<CSecType> types = cache.Read([&](const CacheStores& stores) { return stores.lists.SecTypes(); });
    ASSERT_EQ(types.size(), 5u);
    EXPECT_STREQ(types[4].code.data(), "FUT");
    EXPECT_EQ(types[0].lastByte, 1);
    EXPECT_EQ(types[0].orderOptions, 2);
    EXPECT_EQ(types[0].flag, 'S');
    EXPECT_EQ(cache.Read([&](const CacheStores& stores) { return stores.lists.GetSecTypeFlagById(4); }), -3);

    const std::vector<CCandleKind> kinds =
        cache.Read([&](const CacheStores& stores) { return stores.lists.CandleKinds(); });
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[2].period, 86400);
    EXPECT_EQ(kinds[2].shift, 10800);

    // The 13 built-in columns, then the server's.
    const std::vector<CSymbolColumn> columns =
        cache.Read([&](const CacheStores& stores) { return stores.lists.SymbolColumns(); });
    ASSERT_EQ(columns.size(), 15u);
    const uint8_t builtIn[] = {254, 241, 247, 252, 251, 250, 249, 248, 246, 245, 244, 242, 243};
    for (size_t i = 0; i < 13; ++i) EXPECT_EQ(columns[i].id, builtIn[i]) << i;
    EXPECT_EQ(columns[13].id, 9);
    EXPECT_STREQ(columns[13].caption.data(), "Last price");  // the asterisk marks it
    EXPECT_EQ(columns[13].starred, 1);
    EXPECT_STREQ(columns[14].caption.data(), "Bid");
    EXPECT_EQ(columns[14].starred, 0);
    EXPECT_EQ(cache.Read([&](const CacheStores& stores) { return stores.lists.GetSymbolColumnIndex(30); }), 1);
}

TEST(StaticDataLoad, EveryListIsReadWholeWhereverTheDataIsCut) {
    const StartupData data = SampleLists();
    for (size_t cut = 0; cut <= data.Chunks(); ++cut) {
        SCOPED_TRACE(cut);
        Loaded l;
        const std::vector<Bytes> portions = data.Portions({cut});
        ASSERT_EQ(l.Load(portions), 1);
        EXPECT_TRUE(l.h.client->IsReferenceDataLoaded());
        ExpectSampleLists(l.h.client->GetCache());
        EXPECT_EQ(l.h.client->GetStartupFlags(), 0x14);
        // The next portion is asked for only when the one before is used up.
        EXPECT_EQ(l.s.server.ProcessedCount(RQ_STARTUP), portions.size());
        EXPECT_EQ(l.s.server.ProcessedCount(RQ_TIME), 2u);
    }
}

TEST(StaticDataLoad, APortionPerRecordIsReadToo) {
    const StartupData data = SampleLists();
    std::vector<size_t> everyRecord;
    for (size_t i = 0; i < data.Chunks(); ++i) everyRecord.push_back(i);
    Loaded l;
    ASSERT_EQ(l.Load(data.Portions(everyRecord)), 1);
    ExpectSampleLists(l.h.client->GetCache());
    EXPECT_EQ(l.s.server.ProcessedCount(RQ_STARTUP), data.Chunks());
}

TEST(StaticDataLoad, AnEmptyMarketListStopsTheLoad) {
    StartupData data;
    data.EndOfMarkets(0);
    Loaded l;
    EXPECT_EQ(l.Load({data.All()}), 0);
    EXPECT_FALSE(l.h.client->IsReferenceDataLoaded());
    EXPECT_TRUE(l.h.client->IsSessionEstablished());  // a list that is not there is no broken session
    EXPECT_EQ(l.s.server.ProcessedCount(RQ_STARTUP), 1u);
    EXPECT_EQ(l.s.server.ProcessedCount(RQ_TIME), 1u);
    EXPECT_TRUE(Has(l.Log(), " MarketsRequest: Empty data."));
}

TEST(StaticDataLoad, AnEmptyBoardListIsLoggedAndTheLoadGoesOn) {
    StartupData data;
    data.Market(1, "M", "Market", 0, 0, 0, 0).EndOfMarkets(0).BoardType(0, "Main", "MAIN", 0).End().EndOfBoards();
    data.SecType(0, "SHARE", "Shares", 0, 0, 'S').End().CandleKind(1, "1 min", 60, 0).End();
    data.Column(9, 2, "Last", "LAST").End();
    Loaded l;
    EXPECT_EQ(l.Load({data.All()}), 1);
    EXPECT_TRUE(l.h.client->GetCache().Read([&](const CacheStores& stores) { return stores.lists.Boards(); }).empty());
    EXPECT_TRUE(Has(l.Log(), " BoardsRequest: Empty data."));
}

TEST(StaticDataLoad, AListThatNoPortionBringsStopsTheLoadBeforeTheNextList) {
    StartupData data;
    data.Market(1, "M", "Market", 0, 0, 0, 0).EndOfMarkets(0).BoardType(0, "Main", "MAIN", 0).End().EndOfBoards();
    data.SecType(0, "SHARE", "Shares", 0, 0, 'S').End();
    Loaded l;
    // The candle kinds never come: the next reply is empty.
    EXPECT_EQ(l.Load({data.All()}), 0);
    EXPECT_FALSE(l.h.client->IsReferenceDataLoaded());
    EXPECT_EQ(l.s.server.ProcessedCount(RQ_STARTUP), 2u);
    EXPECT_EQ(l.h.client->GetCache().Read(
                  [&](const CacheStores& stores) { return stores.lists.GetSymbolColumnCount(false); }),
              0);  // the columns were not read
    EXPECT_EQ(l.s.server.ProcessedCount(RQ_TIME), 1u);
    EXPECT_TRUE(Has(l.Log(), " CandleKindRequest: Invalid data."));
}

TEST(StaticDataLoad, ARecordCutShortFailsWithItsListsTextAndResetsTheSession) {
    struct Case {
        const char* name;
        size_t keep;  // bytes of the damaged record the portion keeps
        const char* text;
    };
    const Case cases[] = {
        {"market", 4, "ReadMarkets: incorrect buffer"},
        {"board id", 1, "ReadBoards: incorrect buffer"},
        {"board", 6, "ReadBoards: incorrect buffer"},
        {"candle kind", 3, "RQ_CANDLE_KIND: incorrect buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupData head;
        head.Market(1, "M", "Market", 0, 0, 0, 0);
        StartupData record;
        const std::string what = c.name;
        if (what == "market") {
            record.Market(2, "MARKET2", "Second", 0, 0, 0, 0);
        } else {
            head.EndOfMarkets(0).BoardType(0, "Main", "MAIN", 0).End();
            if (what == "candle kind") {
                head.Board(1, 1, "B", "Board", 0, 0, "", 0, 0).EndOfBoards().SecType(0, "S", "S", 0, 0, 'S').End();
                record.CandleKind(1, "1 min", 60, 0);
            } else {
                record.Board(1, 1, "TQBR", "Board", 0, 0, "", 0, 0);
            }
        }
        Bytes first = head.All();
        const Bytes damaged = record.All();
        first.insert(first.end(), damaged.begin(), damaged.begin() + c.keep);
        Loaded l;
        EXPECT_EQ(l.Load({first, Bytes(damaged.begin() + c.keep, damaged.end())}), 0);
        EXPECT_FALSE(l.h.client->IsSessionEstablished());
        EXPECT_EQ(l.s.server.ProcessedCount(RQ_STARTUP), 1u);
        EXPECT_TRUE(Has(l.Log(), c.text));
    }
}

TEST(StaticDataLoad, ABoardCodeLongerThanSevenCharactersFailsTheRecord) {
    StartupData data;
    data.Market(1, "M", "Market", 0, 0, 0, 0).EndOfMarkets(0).BoardType(0, "Main", "MAIN", 0).End();
    data.Board(1, 1, "TQBRXXXX", "Board", 0, 0, "", 0, 0).EndOfBoards();
    Loaded l;
    EXPECT_EQ(l.Load({data.All()}), 0);
    EXPECT_TRUE(l.h.client->GetCache().Read([&](const CacheStores& stores) { return stores.lists.Boards(); }).empty());
    EXPECT_TRUE(Has(l.Log(), "ReadBoards: incorrect buffer"));
}

TEST(StaticDataLoad, AFailedFirstTimeRequestStopsTheLoadBeforeAnyList) {
    Loaded l;
    l.s.EmptyTimeReplies(true);
    EXPECT_EQ(l.Load({SampleLists().All()}), 0);
    EXPECT_EQ(l.s.server.ProcessedCount(RQ_STARTUP), 0u);
    EXPECT_FALSE(l.h.client->IsReferenceDataLoaded());
    EXPECT_FALSE(l.h.client->IsSessionEstablished());
    const std::string log = l.Log();
    // No reply is no malformed reply.
    EXPECT_TRUE(Has(log, "RQ_TIME failed: 0"));
    EXPECT_FALSE(Has(log, "RQ_TIME incorrect buffer"));
}

// With every list in, the closing time request's failure, whether the reply
// answers nothing or the exchange fails, ends neither the load nor the session.
TEST(StaticDataLoad, AFailedClosingTimeRequestLeavesTheLoadDone) {
    for (const bool exchangeFails : {false, true}) {
        SCOPED_TRACE(exchangeFails ? "failed exchange" : "empty reply");
        Loaded l;
        if (exchangeFails)
            l.s.server.Script(testserver::Fault{testserver::Misbehaviour::Bye, RQ_TIME, 2});
        else
            l.s.EmptyTimeRepliesFrom(2);
        EXPECT_EQ(l.Load({SampleLists().All()}), 1);
        EXPECT_TRUE(l.h.client->IsReferenceDataLoaded());
        EXPECT_TRUE(l.h.client->IsSessionEstablished());
        EXPECT_FALSE(l.h.record.abortEvent.IsSet());
        ExpectSampleLists(l.h.client->GetCache());
        EXPECT_EQ(l.s.server.ProcessedCount(RQ_TIME), exchangeFails ? 1u : 2u);
        EXPECT_EQ(Has(l.Log(), "RQ_TIME failed: 0"), !exchangeFails);
    }
}

// One record of each list but the candle kinds, then `kinds` candle kinds in
// falling periods (the worst order for a sorted list), cut into full portions.
std::vector<Bytes> ManyCandleKinds(uint32_t kinds) {
    StartupData head;
    head.Market(1, "M", "Market", 0, 0, 0, 0).EndOfMarkets(0).BoardType(0, "Main", "MAIN", 0).End();
    head.Board(1, 1, "B", "Board", 0, 0, "", 0, 0).EndOfBoards().SecType(0, "S", "S", 0, 0, 'S').End();
    std::vector<Bytes> portions{head.All()};
    CSocketStream s;
    s.Reset(true);
    auto flush = [&] {
        portions.emplace_back(s.Body(), s.Body() + s.WrittenSize());
        s.Reset(true);
    };
    for (uint32_t i = 0; i < kinds; ++i) {
        s.WriteByte(static_cast<uint8_t>(i % 250));
        s.WriteString(12, "kind");
        s.WritePacked32(static_cast<int32_t>(kinds - i));
        s.WritePacked32(0);
        s.ResetWrite();
        if (s.WrittenSize() > CSocketStream::kMaxBody - 64) flush();
    }
    s.WriteByte(255);
    s.WriteByte(9);
    s.WriteByte(2);
    s.WriteString(32, "Last");
    s.WriteString(16, "LAST");
    s.WriteByte(255);
    s.ResetWrite();
    flush();
    return portions;
}

// A load takes records up to its bound, in any order and without a sort per
// record; one record more fails the load with a line that says so.
TEST(StaticDataLoad, TheRecordsOfALoadAreBounded) {
    // Besides the kinds: a market, a board type, a board and a security type before them, a column after.
    constexpr uint32_t kBefore = 4;
    struct Case {
        uint32_t kinds;
        bool loads;
        uint32_t held;  // the kinds the cache holds
    };
    const Case cases[] = {
        {kMaxStartupRecords - kBefore - 1, true, kMaxStartupRecords - kBefore - 1},  // the column is the last
        {kMaxStartupRecords - kBefore + 1, false, kMaxStartupRecords - kBefore},     // one kind too many
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds);
        Loaded l;
        EXPECT_EQ(l.Load(ManyCandleKinds(c.kinds)), c.loads ? 1 : 0);
        EXPECT_EQ(l.h.client->IsReferenceDataLoaded(), c.loads);
        const std::vector<CCandleKind> held =
            l.h.client->GetCache().Read([](const CacheStores& stores) { return stores.lists.CandleKinds(); });
        ASSERT_EQ(held.size(), c.held);
        EXPECT_TRUE(std::is_sorted(held.begin(), held.end(),
                                   [](const CCandleKind& a, const CCandleKind& b) { return a.period < b.period; }));
        EXPECT_EQ(Has(l.Log(), " CandleKindRequest: more than 262144 start-up records."), !c.loads);
    }
}

// A server that cuts its lists into ever more replies is stopped at the bound.
TEST(StaticDataLoad, TheRepliesOfALoadAreBounded) {
    StartupData data;
    for (uint32_t i = 0; i <= kMaxStartupReplies; ++i)
        data.Market(static_cast<uint8_t>(i % 250), "M", "Market", 0, 0, 0, 0);
    std::vector<size_t> everyRecord;
    for (size_t i = 0; i < data.Chunks(); ++i) everyRecord.push_back(i);
    Loaded l;
    EXPECT_EQ(l.Load(data.Portions(everyRecord)), 0);
    EXPECT_FALSE(l.h.client->IsReferenceDataLoaded());
    EXPECT_EQ(l.s.server.ProcessedCount(RQ_STARTUP), kMaxStartupReplies);
    EXPECT_TRUE(Has(l.Log(), " MarketsRequest: more than 4096 start-up replies."));
}

TEST(StaticDataLoad, BeforeTheLoginNothingIsAsked) {
    LoadServer s;
    Harness h;
    EXPECT_EQ(SyncServerTime(*h.client), 0);
    EXPECT_EQ(LoadStaticData(*h.client), 0);
    EXPECT_EQ(s.server.RequestsServed(), 0u);
}

}  // namespace
