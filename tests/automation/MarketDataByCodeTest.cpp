// The market-data operations of the automation interface against the test
// server: tick subscriptions kept by use count and sent again after a
// recovered connection, candle subscriptions by use count, and quotations and
// quotes by board and security code, as the server saw the requests.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/SubscriptionsByCode.h"
#include "automation/TickSubscriptions.h"
#include "testserver/MarketFile.h"
#include "tradeclient/Harness.h"
#include "tradeclient/MarketEventBytes.h"
#include "tradeclient/poll/MainDataSink.h"
#include "tradeclient/poll/MainRequest.h"
#include "tradeclient/poll/StaticDataLoad.h"
#include "tradeclient/requests/SubscriptionRequests.h"
#include "tradeclient/requests/TickTableRequests.h"

using namespace qxa;
using mdtest::J;
using mdtest::P;
using mdtest::W;
using testserver::Fault;
using testserver::Misbehaviour;

namespace {

using Bytes = std::vector<uint8_t>;

// ALFA trades on TQBR (primary) and SMAL, with two trades on TQBR's tape.
constexpr const char* kMarket = R"(<test-market>
  <markets>
    <market id="1" code="STOCK" name="Equities" key-column="30" currency="1"/>
  </markets>
  <board-types><board-type id="1" code="MAIN" name="Main"/></board-types>
  <boards>
    <board id="1" market="1" code="TQBR" name="Shares" kinds="0x0001" type="1"/>
    <board id="2" market="1" code="SMAL" name="Odd lots" kinds="0x0001" type="1"/>
  </boards>
  <security-types><security-type id="0" code="SHARE" name="Shares" char="S"/></security-types>
  <candle-kinds><candle-kind id="5" name="5 min" period="300"/></candle-kinds>
  <columns><column id="30" format="31" caption="*Code" short-name="SECCODE"/></columns>
  <securities>
    <security id="7" code="ALFA" name="Alfa" type="0" decimals="2" boards="1 2"/>
  </securities>
  <market-data>
    <trade security="7" board="1" no="10" time="1000" price="100" quantity="1"/>
    <trade security="7" board="1" no="11" time="1001" price="101" quantity="2" side="B"/>
  </market-data>
</test-market>)";

// The same, but TQBR is a board of the second type (its pits carry the flag a
// quote table by code needs) and has a book of one level each side.
constexpr const char* kBookMarket = R"(<test-market>
  <markets>
    <market id="1" code="STOCK" name="Equities" key-column="30" currency="1"/>
  </markets>
  <board-types><board-type id="1" code="MAIN" name="Main"/><board-type id="2" code="BOOK" name="Book"/></board-types>
  <boards>
    <board id="1" market="1" code="TQBR" name="Shares" kinds="0x0001" type="2"/>
    <board id="2" market="1" code="SMAL" name="Odd lots" kinds="0x0001" type="1"/>
  </boards>
  <security-types><security-type id="0" code="SHARE" name="Shares" char="S"/></security-types>
  <candle-kinds><candle-kind id="5" name="5 min" period="300"/></candle-kinds>
  <columns><column id="30" format="31" caption="*Code" short-name="SECCODE"/></columns>
  <securities>
    <security id="7" code="ALFA" name="Alfa" type="0" decimals="2" boards="1 2"/>
  </securities>
  <market-data>
    <book security="7" board="1"><bid price="10000" quantity="5"/><ask price="10100" quantity="3"/></book>
  </market-data>
</test-market>)";

struct NoSink final : IMainDataSink {
    void OnCallbackAtom(CMainData&, bool) override {}
    void OnSnapshotDone() override {}
    void SendMarketOrderPermit(uint16_t, bool) override {}
};

struct Session {
    tstest::Server s;
    tstest::Harness h;
    NoSink sink;
    testserver::MarketModel model;
    std::map<uint8_t, size_t> seen;

    explicit Session(const char* market = kMarket) {
        h.client->SetMainDataSink(&sink);
        std::string error;
        if (!testserver::ParseMarket(market, model, error)) throw std::runtime_error(error);
        s.server.SetMarket(model);
        if (h.Login(s.Port()) != 0) throw std::runtime_error("login failed");
        if (LoadStaticData(*h.client) != 1) throw std::runtime_error("load failed");
        Poll();
        if (!h.client->IsSnapshotAccepted()) throw std::runtime_error("no snapshot");
        Take(RQ_SUBSCRIBE);
    }
    CTSClient& Client() { return *h.client; }
    void Poll() {
        if (MainRequest(*h.client) < 0) throw std::runtime_error("poll failed");
    }
    // The bodies of the requests of the code the server saw since the last call.
    std::vector<Bytes> Take(uint8_t code) {
        const auto all = s.server.MarketData().Requests();
        std::vector<Bytes> out;
        for (size_t i = seen[code]; i < all.size(); ++i)
            if (all[i].code == code) out.push_back(all[i].bytes);
        seen[code] = all.size();
        return out;
    }
    std::vector<int64_t> Ticks() {
        std::vector<int64_t> out;
        for (const CTickListItem& t : automation::GetSymbolTicks(Client(), 7, 1)) out.push_back(t.tradeNo);
        return out;
    }
};

const Bytes kAlfaFromStart = J({{0x00}, W(7), W(1), P(0)});

}  // namespace

// The table is sent whole; the ticks it receives are kept, and after a
// recovered connection it goes again from the last tick received.
TEST(AutomationTicks, SentWithTheTableAndAgainAfterARecovery) {
    Session t;
    CTSClient& c = t.Client();
    EXPECT_EQ(automation::AddTickSubscription(c, 0, 7, 1, true, 0), automation::kTickEntered);
    EXPECT_EQ(t.Take(RQ_SUBSCRIBE_TICKS), std::vector<Bytes>{kAlfaFromStart});
    EXPECT_EQ(automation::AddTickSubscription(c, 0, 7, 1, false, 0), automation::kTickRaised);
    EXPECT_TRUE(t.Take(RQ_SUBSCRIBE_TICKS).empty());

    t.Poll();
    EXPECT_EQ(t.Ticks(), (std::vector<int64_t>{10, 11}));
    t.Poll();
    EXPECT_TRUE(t.Take(RQ_SUBSCRIBE_TICKS).empty());  // nothing again without a recovery

    t.s.server.Script(Fault{Misbehaviour::DropBeforeProcessing, RQ_MAIN});
    t.Poll();
    ASSERT_EQ(t.s.server.ConnectionsAccepted(), 2u);
    EXPECT_EQ(t.Take(RQ_SUBSCRIBE_TICKS), std::vector<Bytes>{J({{0x00}, W(7), W(1), P(11)})});
    EXPECT_NE(t.h.LogText().find("Tick subscriptions sent again"), std::string::npos);
    t.Poll();
    EXPECT_TRUE(t.Take(RQ_SUBSCRIBE_TICKS).empty());       // once per recovery
    EXPECT_EQ(t.Ticks(), (std::vector<int64_t>{10, 11}));  // nothing kept twice
}

// What subscribe_ticks sends is kept beside the table: after a recovered
// connection it goes again, with the command's filter, from the trade after
// the last tick received (the server sends from the number asked on).
TEST(CommandTicks, SentAgainAfterARecoveryFromTheTradeAfterTheLastSeen) {
    struct TickSink final : IMainDataSink {
        void OnCallbackAtom(CMainData& batch, bool) override {
            for (const CTickRecord& tick : batch.m_Ticks) numbers.push_back(tick.tradeNo);
        }
        void OnSnapshotDone() override {}
        void SendMarketOrderPermit(uint16_t, bool) override {}
        std::vector<int64_t> numbers;
    } sink;
    Session t;
    CTSClient& c = t.Client();
    c.SetMainDataSink(&sink);
    ASSERT_EQ(SubscribeCommandTicks(c, 1, {{7, 1, 0}}), 1u);
    EXPECT_EQ(t.Take(RQ_SUBSCRIBE_TICKS), std::vector<Bytes>{J({{0x01}, W(7), W(1), P(0)})});
    t.Poll();
    EXPECT_EQ(sink.numbers, (std::vector<int64_t>{10, 11}));
    EXPECT_TRUE(t.Ticks().empty());  // the table keeps nothing of them
    t.Poll();
    EXPECT_TRUE(t.Take(RQ_SUBSCRIBE_TICKS).empty());

    t.s.server.Script(Fault{Misbehaviour::DropBeforeProcessing, RQ_MAIN});
    t.Poll();
    ASSERT_EQ(t.s.server.ConnectionsAccepted(), 2u);
    EXPECT_EQ(t.Take(RQ_SUBSCRIBE_TICKS), std::vector<Bytes>{J({{0x01}, W(7), W(1), P(12)})});
    EXPECT_NE(t.h.LogText().find("subscribe_ticks pairs sent again: 1"), std::string::npos);
    t.Poll();
    EXPECT_TRUE(t.Take(RQ_SUBSCRIBE_TICKS).empty());          // once per recovery
    EXPECT_EQ(sink.numbers, (std::vector<int64_t>{10, 11}));  // none twice
    c.SetMainDataSink(&t.sink);
}

// A use count of 1 taken down sends the table with filter 1: empty now, the
// filter byte alone ends the server's tick subscriptions.
TEST(AutomationTicks, TheLastRemovalSendsTheEmptyTableWithFilterOne) {
    Session t;
    CTSClient& c = t.Client();
    automation::AddTickSubscription(c, 0, 7, 1, false, 0);
    automation::AddTickSubscription(c, 0, 7, 1, false, 0);
    EXPECT_FALSE(automation::RemoveTickSubscription(c, 7, 1, true));
    EXPECT_EQ(t.Take(RQ_SUBSCRIBE_TICKS), (std::vector<Bytes>{J({{0x01}, W(7), W(1), P(0)})}));
    EXPECT_TRUE(automation::RemoveTickSubscription(c, 7, 1, true));
    EXPECT_EQ(t.Take(RQ_SUBSCRIBE_TICKS), std::vector<Bytes>{Bytes{0x01}});
    EXPECT_FALSE(automation::RemoveTickSubscription(c, 7, 1, false));
    // An empty table is not sent after a recovery.
    t.s.server.Script(Fault{Misbehaviour::DropBeforeProcessing, RQ_MAIN});
    t.Poll();
    ASSERT_EQ(t.s.server.ConnectionsAccepted(), 2u);
    EXPECT_TRUE(t.Take(RQ_SUBSCRIBE_TICKS).empty());
}

TEST(AutomationTicks, NothingIsTakenBeforeTheSnapshot) {
    tstest::Server s;
    tstest::Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    EXPECT_EQ(automation::AddTickSubscription(*h.client, 0, 7, 1, true, 0), automation::kTickNotTaken);
    EXPECT_TRUE(h.client->GetCache().Read([](const CacheStores& st) { return st.ticks.Empty(); }));
}

// First use asks for the candles from the start; the last use taken down
// sends the stop (count 0) and leaves the use count 0.
TEST(AutomationHistory, UseCountsStartAndStopTheCandles) {
    Session t;
    CTSClient& c = t.Client();
    const auto uses = [&] {
        return c.GetCache().Read(
            [](const CacheStores& s) { return s.securities.Get(7)->Symbols().GetSubscriptionCount(1, 5); });
    };
    EXPECT_EQ(automation::ChangeHistorySubscription(c, 7, 1, 5, 1, nullptr, 0, 50, 0), 1);
    EXPECT_EQ(t.Take(RQ_HISTORY_EXT), std::vector<Bytes>{J({{0x01}, W(7), W(1), {5}, W(50), P(-1), P(0)})});
    EXPECT_EQ(uses(), 1);
    automation::HistoryData data;
    EXPECT_EQ(automation::ChangeHistorySubscription(c, 7, 1, 5, 1, &data, 0, 50, 0), 1);
    EXPECT_TRUE(t.Take(RQ_HISTORY_EXT).empty());  // a second use asks nothing
    EXPECT_EQ(uses(), 2);
    EXPECT_EQ(automation::ChangeHistorySubscription(c, 7, 1, 5, -1, nullptr, 0, 50, 0), 1);
    EXPECT_TRUE(t.Take(RQ_HISTORY_EXT).empty());
    EXPECT_EQ(automation::ChangeHistorySubscription(c, 7, 1, 5, -1, nullptr, 0, 50, 0), 1);
    EXPECT_EQ(t.Take(RQ_HISTORY_EXT), std::vector<Bytes>{J({{0x01}, W(7), W(1), {5}, W(0), P(-1), P(0)})});
    EXPECT_EQ(uses(), 0);
    // An unknown security or a board that is not one of its pits.
    EXPECT_EQ(automation::ChangeHistorySubscription(c, 8, 1, 5, 1, nullptr, 0, 50, 0), 0);
    EXPECT_EQ(automation::ChangeHistorySubscription(c, 7, 3, 5, 1, nullptr, 0, 50, 0), 0);
    EXPECT_TRUE(t.Take(RQ_HISTORY_EXT).empty());
}

// The pending candle changes go out with the next full subscription run.
TEST(AutomationHistory, PendingChangesGoWithTheNextRun) {
    Session t;
    CTSClient& c = t.Client();
    CPendingCandle item;
    item.secid = 7;
    item.board = 65280;
    item.kind = 5;
    item.change = 1;
    item.count = 20;
    bool zero = true;
    EXPECT_EQ(automation::UpdateHistorySubscription(c, item, &zero), 1);
    EXPECT_FALSE(zero);
    const CSecRef quotations("TQBR", "ALFA", 1, 0, 0);
    EXPECT_EQ(automation::ChangeSubscriptionByCode(c, &quotations), 0);
    EXPECT_EQ(Subscribe(c, false), 0);
    EXPECT_EQ(t.Take(RQ_HISTORY_EXT), std::vector<Bytes>{J({{0x01}, W(7), W(1), {5}, W(20), P(-1), P(0)})});
    EXPECT_EQ(t.Take(RQ_SUBSCRIBE), std::vector<Bytes>{J({W(7), W(1), {1}})});
}

TEST(AutomationByCode, QuotationsAreSubscribedOnTheFirstReading) {
    Session t;
    CTSClient& c = t.Client();
    SymbolValues values;
    uint32_t version = 12345;
    EXPECT_EQ(automation::GetQuotationsByCode(c, "SMAL", "ALFA", values, version), 1);
    EXPECT_EQ(t.Take(RQ_SUBSCRIBE), std::vector<Bytes>{J({W(7), W(2), {1}})});
    EXPECT_EQ(automation::GetQuotationsByCode(c, "SMAL", "ALFA", values, version), 1);
    EXPECT_TRUE(t.Take(RQ_SUBSCRIBE).empty());
    EXPECT_EQ(automation::GetQuotationsByCode(c, "SMAL", "NONE", values, version), 0);
    EXPECT_TRUE(t.Take(RQ_SUBSCRIBE).empty());
    // No reference: quotes for every board without a subscription (TQBR).
    EXPECT_EQ(automation::ChangeSubscriptionByCode(c, nullptr), 1);
    EXPECT_EQ(Subscribe(c, false), 0);
    EXPECT_EQ(t.Take(RQ_SUBSCRIBE), std::vector<Bytes>{J({W(7), W(1), {2}})});
    // Quotes by code need quotes type 1 and the board's flag.
    std::vector<CQuoteEntry> lines;
    uint8_t decimals = 0;
    EXPECT_EQ(automation::GetQuotesByCode(c, "TQBR", "NONE", lines, version, decimals), 0);
}

// The first reading of a board's quotes subscribes them; once the server's
// book has come, a reading copies the table and its version, and a reading at
// that version copies nothing and asks nothing again.
TEST(AutomationByCode, QuotesAreSubscribedThenCopied) {
    Session t(kBookMarket);
    CTSClient& c = t.Client();
    std::vector<CQuoteEntry> lines{CQuoteEntry{1, 1, 1, 1}};
    uint32_t version = 12345;
    uint8_t decimals = 0;
    EXPECT_EQ(automation::GetQuotesByCode(c, "TQBR", "ALFA", lines, version, decimals), 0);
    EXPECT_EQ(t.Take(RQ_SUBSCRIBE), std::vector<Bytes>{J({W(7), W(1), {2}})});
    EXPECT_EQ(automation::GetQuotesByCode(c, "SMAL", "ALFA", lines, version, decimals), 0);  // not its flag
    EXPECT_TRUE(t.Take(RQ_SUBSCRIBE).empty());

    t.Poll();  // the book
    ASSERT_EQ(automation::GetQuotesByCode(c, "TQBR", "ALFA", lines, version, decimals), 2);
    EXPECT_TRUE(t.Take(RQ_SUBSCRIBE).empty());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].price, 10000u);
    EXPECT_EQ(lines[0].buy, 5);
    EXPECT_EQ(lines[1].price, 10100u);
    EXPECT_EQ(lines[1].sell, 3);
    EXPECT_EQ(decimals, 2);
    const uint32_t seen = version;
    EXPECT_EQ(seen, c.GetCache().Read([](const CacheStores& s) { return s.securities.GetBookVersion(7, 1); }));
    EXPECT_NE(seen, 12345u);
    EXPECT_EQ(automation::GetQuotesByCode(c, "TQBR", "ALFA", lines, version, decimals), 0);
    EXPECT_EQ(version, seen);
    EXPECT_TRUE(t.Take(RQ_SUBSCRIBE).empty());
}

// A future's series are its options in the cache; any other security's are
// the family the server announced for it.
TEST(AutomationByCode, OptionSeriesOfAFutureAndOfAFamily) {
    Session t;
    CTSClient& c = t.Client();
    c.GetCache().Write([](CacheStores& s) {
        CMarket derivatives;
        derivatives.id = 4;
        s.lists.PutMarket(derivatives);
        CBoard futures;
        futures.id = 4;
        SetFixedChars(futures.code, "FUTS");
        s.lists.PutBoard(futures);
        const auto derivative = [](uint16_t id, uint8_t kind, const char* code, const char* base, const char* series,
                                   char side) {
            CSecurityData d = test::Record(id, 4, code, code, {4});
            d.m_bySecType = kind;
            SetFixedChars(d.m_baseCode, base);
            SetFixedChars(d.m_further2, series);
            d.m_putCall = side;
            return d;
        };
        PutSecurity(s, derivative(20, kKindFuture, "RIZ6", "RTS", "", 0));
        PutSecurity(s, derivative(21, kKindOption, "RI100C", "RIZ6", "A", 'C'));
        PutSecurity(s, derivative(22, kKindOption, "RI100P", "RIZ6", "B", 'P'));
        PutSecurity(s, derivative(23, kKindOption, "SI100C", "SIZ6", "Z", 'C'));
        CFamilyRecord member;
        SetFixedChars(member.code, "X1", CFamilyRecord::kCodeMax);
        member.first = 5;
        s.families.PutRecord(21, member);
        s.families.SetComplete(21, "all");
        return true;
    });
    const auto codes = [](const COptionFamily& family) {
        std::vector<std::string> out;
        for (const CFamilyRecord& r : family.series) out.push_back(std::string(r.code.data()) + char(r.flag));
        return out;
    };
    COptionFamily family;
    ASSERT_TRUE(automation::GetOptionSeries(c, 20, family));
    EXPECT_EQ(codes(family), (std::vector<std::string>{"AC", "BP"}));
    EXPECT_EQ(family.complete, 1);
    COptionFamily announced;
    ASSERT_TRUE(automation::GetOptionSeries(c, 21, announced));
    ASSERT_EQ(announced.series.size(), 1u);
    EXPECT_STREQ(announced.series.begin()->code.data(), "X1");
    EXPECT_EQ(announced.series.begin()->first, 5u);
    EXPECT_EQ(announced.text, "all");
    COptionFamily none;
    EXPECT_FALSE(automation::GetOptionSeries(c, 22, none));  // an option of no announced family
    EXPECT_FALSE(automation::GetOptionSeries(c, 7, none));
    EXPECT_FALSE(automation::GetOptionSeries(c, 99, none));
    EXPECT_TRUE(none.series.empty());
}
