// The second step and the initial load against the test server's own market:
// the lists it serves, cut into RQ_STARTUP replies at every record, land in the
// cache with what the client adds; an empty market list stops the load; each
// RQ_LOGIN_EXT action gives its result and an unknown one is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "model/LoginExtParams.h"
#include "model/ReferenceRecords.h"
#include "testserver/MarketFile.h"
#include "testserver/StartupData.h"
#include "tradeclient/Harness.h"
#include "tradeclient/poll/StaticDataLoad.h"
#include "tradeclient/session/LoginExt.h"

using namespace qxa;
using namespace tstest;
using testserver::MarketModel;

namespace {

MarketModel Model() {
    MarketModel m;
    m.markets = {{1, "MOEX", "Moscow Exchange", 1, 9, 0, 1}, {3, "FX", "Currency", 0, 9, 2, 2}};
    m.startupFlags = 0x0004;
    m.boardTypes = {{0, "Main", "MAIN", 0}, {2, "Auction", "AUCT", 1}};
    m.boards = {{1, 1, "TQBR", "T+ shares", 3, 1, "TQ", 0, 0}, {4, 3, "CETS", "Currency", 1, 0, "CE", 1, 2}};
    m.secTypes = {{0, "SHARE", "Shares", 1, 2, 'S'}, {6, "CURR", "Currency", 0, 4, 'C'}};
    m.candleKinds = {{1, "1 min", 60, 0}, {3, "1 hour", 3600, 0}};
    m.columns = {{9, 2, "*Last", "LAST"}, {30, 6, "Bid", "BID"}, {28, 6, "Offer", "OFFER"}};
    return m;
}

void ExpectModelInCache(CTSCache& cache, const MarketModel& m) {
    const std::vector<CMarket> markets = cache.Read([&](const CacheStores& stores) { return stores.lists.Markets(); });
    size_t slots = 0;
    for (const auto& r : m.markets) slots = std::max<size_t>(slots, r.id + 1u);
    ASSERT_EQ(markets.size(), slots);
    EXPECT_EQ(markets[0].id, kNoMarket);  // slot 0 stays empty
    for (const auto& r : m.markets) {
        EXPECT_EQ(markets[r.id].id, r.id);
        EXPECT_EQ(markets[r.id].code.data(), r.code);
        EXPECT_EQ(markets[r.id].name.data(), r.name);
        EXPECT_EQ(markets[r.id].keyColumn, r.keyColumn);
        EXPECT_EQ(markets[r.id].currency, r.currency);
    }
    const std::vector<CBoardType> types =
        cache.Read([&](const CacheStores& stores) { return stores.lists.BoardTypes(); });
    for (const auto& r : m.boardTypes) {
        ASSERT_LT(r.id, types.size());
        EXPECT_EQ(types[r.id].code.data(), r.code);
    }
    const std::vector<CBoard> boards = cache.Read([&](const CacheStores& stores) { return stores.lists.Boards(); });
    for (const auto& r : m.boards) {
        ASSERT_LT(r.id, boards.size());
        EXPECT_EQ(boards[r.id].code.data(), r.code);
        EXPECT_EQ(boards[r.id].market, r.market);
        EXPECT_EQ(boards[r.id].boardType, r.type);
    }
    const std::vector<CSecType> secTypes =
        cache.Read([&](const CacheStores& stores) { return stores.lists.SecTypes(); });
    for (const auto& r : m.secTypes) {
        ASSERT_LT(r.id, secTypes.size());
        EXPECT_EQ(secTypes[r.id].name.data(), r.name);
        EXPECT_EQ(secTypes[r.id].orderOptions, r.orderOptions);
        EXPECT_EQ(secTypes[r.id].flag, r.character);
    }
    EXPECT_EQ(cache.Read([&](const CacheStores& stores) { return stores.lists.CandleKinds(); }).size(),
              m.candleKinds.size());
    for (const auto& r : m.candleKinds)
        EXPECT_EQ(cache.Read([&](const CacheStores& stores) { return stores.lists.GetCandlePeriod(r.id); }), r.period);
    // The 13 built-in columns, then the server's, an asterisk turned into the mark.
    const std::vector<CSymbolColumn> columns =
        cache.Read([&](const CacheStores& stores) { return stores.lists.SymbolColumns(); });
    ASSERT_EQ(columns.size(), 13 + m.columns.size());
    EXPECT_EQ(columns[0].id, 254);
    EXPECT_EQ(columns[12].id, 243);
    for (size_t i = 0; i < m.columns.size(); ++i) {
        const CSymbolColumn& c = columns[13 + i];
        const bool starred = !m.columns[i].caption.empty() && m.columns[i].caption[0] == '*';
        EXPECT_EQ(c.id, m.columns[i].id);
        EXPECT_EQ(c.starred, starred ? 1 : 0);
        EXPECT_EQ(c.caption.data(), m.columns[i].caption.substr(starred ? 1 : 0));
    }
}

TEST(LoadEndToEnd, TheServersListsLandInTheCacheWhereverAReplyEnds) {
    const MarketModel model = Model();
    Server s;
    s.server.SetMarket(model);
    const size_t units = s.server.StartupRecords().size();
    for (size_t cut = 1; cut < units; ++cut) {
        SCOPED_TRACE(cut);
        s.server.SetMarket(model);  // every session reads from the start
        s.server.SetStartupOptions({0, {cut}});
        Harness h;
        ASSERT_EQ(h.Login(s.Port()), 0);
        const uint32_t before = s.server.ProcessedCount(RQ_STARTUP);
        ASSERT_EQ(LoadStaticData(*h.client), 1);
        EXPECT_EQ(s.server.ProcessedCount(RQ_STARTUP) - before, 2u);
        EXPECT_TRUE(h.client->IsReferenceDataLoaded());
        EXPECT_EQ(h.client->GetStartupFlags(), model.startupFlags);
        ExpectModelInCache(h.client->GetCache(), model);
    }
}

TEST(LoadEndToEnd, ReplyByReplyOfAFewRecordsEach) {
    const MarketModel model = Model();
    for (uint32_t perReply : {1u, 2u, 3u, 5u}) {
        SCOPED_TRACE(perReply);
        Server s;
        s.server.SetMarket(model);
        s.server.SetStartupOptions({perReply, {}});
        Harness h;
        ASSERT_EQ(h.Login(s.Port()), 0);
        ASSERT_EQ(LoadStaticData(*h.client), 1);
        ExpectModelInCache(h.client->GetCache(), model);
    }
}

TEST(LoadEndToEnd, TheSampleMarketFileLoadsWithEachListSplitAcrossTwoReplies) {
    MarketModel model;
    std::string error;
    ASSERT_TRUE(testserver::LoadMarketFile(QXA_SOURCE_DIR "/testserver/market.xml", model, error)) << error;
    Server s;
    s.server.SetMarket(model);
    const std::vector<testserver::StartupRecord> units = s.server.StartupRecords();
    using testserver::StartupList;
    for (StartupList list : {StartupList::Markets, StartupList::BoardTypes, StartupList::Boards, StartupList::SecTypes,
                             StartupList::CandleKinds, StartupList::Columns}) {
        // Inside the list: after its first record.
        const size_t cut = testserver::FirstOfList(units, list) + 1;
        SCOPED_TRACE(cut);
        s.server.SetMarket(model);
        s.server.SetStartupOptions({0, {cut}});
        Harness h;
        ASSERT_EQ(h.Login(s.Port()), 0);
        ASSERT_EQ(LoadStaticData(*h.client), 1);
        ExpectModelInCache(h.client->GetCache(), model);
    }
}

TEST(LoadEndToEnd, AConnectionLostBetweenPortionsIsRecoveredAndTheListsReadOn) {
    const MarketModel model = Model();
    for (auto kind : {testserver::Misbehaviour::DropAfterProcessing, testserver::Misbehaviour::DropBeforeProcessing}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Server s;
        s.server.SetMarket(model);
        s.server.SetStartupOptions({3, {}});
        Harness h;
        ASSERT_EQ(h.Login(s.Port()), 0);
        s.server.Script(testserver::Fault{kind, RQ_STARTUP, 2});
        ASSERT_EQ(LoadStaticData(*h.client), 1);
        ExpectModelInCache(h.client->GetCache(), model);
        EXPECT_EQ(s.server.ConnectionsAccepted(), 2u);
    }
}

TEST(LoadEndToEnd, AnEmptyMarketListStopsTheLoad) {
    MarketModel model = Model();
    model.markets.clear();
    Server s;
    s.server.SetMarket(model);
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    EXPECT_EQ(LoadStaticData(*h.client), 0);
    EXPECT_FALSE(h.client->IsReferenceDataLoaded());
    EXPECT_TRUE(
        h.client->GetCache().Read([&](const CacheStores& stores) { return stores.lists.BoardTypes(); }).empty());
    h.client->Close(0, nullptr);
    EXPECT_NE(h.LogText().find(" MarketsRequest: Empty data."), std::string::npos);
}

TEST(LoadEndToEnd, EachSecondStepActionGivesItsResultAndAnUnknownOneIsRefused) {
    MarketModel model = Model();
    model.secondStep = 2;
    Server s;
    s.server.SetMarket(model);
    Harness h;
    CConnectParams p = h.Settings(s.Port());
    ASSERT_EQ(h.client->ConnectAndLogin(p), 0);
    EXPECT_EQ(p.authStatus, 2);  // the login asks for the second step
    for (int32_t action = 1; action <= 7; ++action) {
        SCOPED_TRACE(action);
        s.server.SetLoginExtReply(1, {action, 10 * action, "answer " + std::to_string(action), 555});
        CLoginExtParams r;
        r.kind = 1;
        r.SetPin("4321");
        ASSERT_EQ(LoginExt(*h.client, r), 1u);
        EXPECT_EQ(r.status, action);
        EXPECT_EQ(r.secondValue, 10 * action);
        EXPECT_EQ(std::string(r.message.data()), "answer " + std::to_string(action));
        EXPECT_EQ(r.value, action == 7 ? 555 : -1);
    }
    EXPECT_EQ(h.client->GetCache().Read([&](const CacheStores& stores) { return stores.session.loginExtValue; }), 555u);
    EXPECT_EQ(s.server.LoginExtRequests().back().code, "4321");

    s.server.SetLoginExtReply(1, {8, 0, "", 0});
    CLoginExtParams refused;
    refused.kind = 1;
    EXPECT_EQ(LoginExt(*h.client, refused), 0u);
    EXPECT_FALSE(h.client->IsSessionEstablished());
}

}  // namespace
