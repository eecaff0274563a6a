// The older subscription forms: the whole market at once (boards already
// subscribed left out) and the all-trades of one element's security, with the
// look-ups' texts.
#include "commands/OlderSubscriptionForms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "model/ConnectionData.h"
#include "platform/CodePage.h"

using namespace qxa;
using qxa::platform::Cp1251ToUtf8;

namespace {

CPit Pit(uint16_t id, const char* code, uint8_t primary) {
    CPit p;
    p.m_BoardID = id;
    std::snprintf(p.boardCode.data(), p.boardCode.size(), "%s", code);
    p.primary = primary;
    p.boardKinds = 1;
    return p;
}

// ALFA (7) on TQBR (primary) and SMAL; BETA (300) on TQBR, its quotes subscribed;
// GAMA (9) without a board.
struct Fixture {
    // Must stay above the cache, which takes its address: members are built in the order of their
    // declaration.
    CConnectionData record;
    CTSCache cache{&record};
    std::vector<std::string> calls;
    Fixture() {
        cache.Write([&](CacheStores& s) {
            CMarket market;
            market.id = 1;
            s.lists.PutMarket(market);
            for (const auto& [id, code] : {std::pair<uint16_t, const char*>{1, "TQBR"}, {2, "SMAL"}}) {
                CBoard board;
                board.id = id;
                SetFixedChars(board.code, code);
                s.lists.PutBoard(board);
            }
            return 0;
        });
        Put(7, "ALFA", {Pit(1, "TQBR", 1), Pit(2, "SMAL", 0)});
        Put(300, "BETA", {Pit(1, "TQBR", 1)});
        Put(9, "GAMA", {});
        cache.Write([](CacheStores& s) {
            return s.securities.UpdateSecurity(300, [](CSecurityData& d) { d.AddSubscriptions(0, 1, 0, 1); });
        });
    }
    // The market id 1 matches the one written in the constructor. An empty list of pits leaves the
    // security in the cache without a main board, which the look-up by secid must then report.
    void Put(uint16_t id, const char* code, const std::vector<CPit>& pits) {
        CSecurityData s;
        s.m_wSymbol = id;
        s.m_byMarket = 1;
        SetFixedChars(s.m_code, code);
        for (const CPit& p : pits) s.PlacePit(p);
        cache.Write([&](CacheStores& c) { return PutSecurity(c, s); });
    }
    // Writes each call down as text: "t1 7/1" adds all-trades for security 7 on board 1, "t-1"
    // takes them away. A "send" entry appears only if the send callback is called. The sink points
    // at this fixture, which must outlive it.
    SubscriptionSink Sink() {
        return {[this](const CUniSec& c) {
                    calls.push_back("t" + std::to_string(c.allTrades) + " " + std::to_string(c.secId) + "/" +
                                    std::to_string(c.boardId));
                },
                [this] {
                    calls.push_back("send");
                    return true;
                },
                [](std::string_view) {}};
    }
    // Shows each entry as security/board and the three kinds as digits, quotations, quotes and
    // all-trades, so "7/1 101" lacks quotes. The strings are built inside Read, so nothing that
    // points into the store leaves it.
    std::vector<std::string> Pending() {
        return cache.Read([](const CacheStores& s) {
            std::vector<std::string> out;
            for (const CUniSec& e : s.pendingSubscriptions.Entries())
                out.push_back(std::to_string(e.secId) + "/" + std::to_string(e.boardId) + " " +
                              std::to_string(e.quotations) + std::to_string(e.quotes) + std::to_string(e.allTrades));
            return out;
        });
    }
};

// Returns a copy, because the document and its nodes go away at the end of this function. The text
// must be well formed: without a root element a null pointer would be dereferenced.
TiXmlElement Parse(const std::string& xml) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    return *doc.RootElement();
}

// Flags that are absent count as asked for, so switching off quotes leaves 101. One send covers
// both new entries, and ALFA gets one on each of its boards, not just on the main one.
TEST(SubscribeAll, EveryBoardWithoutASubscriptionGetsTheKindsAsked) {
    Fixture f;
    std::string out;
    int sends = 0;
    const auto send = [&] { return ++sends, true; };
    EXPECT_TRUE(SubscribeAll(Parse("<command quotes=\"false\"/>"), f.cache, send, out));
    EXPECT_EQ(sends, 1);
    // BETA's TQBR has a subscription and is left out.
    EXPECT_EQ(f.Pending(), (std::vector<std::string>{"7/1 101", "7/2 101"}));
}

// A flag that is present must be readable: "yes", "1" and an empty text are refused, not taken as
// true. With the three kinds switched off there is nothing to ask for, and no refusal may leave a
// pending entry behind.
TEST(SubscribeAll, RefusesBadFlagsAndNothingAtAll) {
    Fixture f;
    std::string out;
    const auto send = [] { return true; };
    for (const auto& [xml, text] :
         {std::pair<const char*, const char*>{"<command quotes=\"yes\"/>", "Failed to read 'quotes' attribute"},
          {"<command quotation=\"1\"/>", "Failed to read 'quotation' attribute"},
          {"<command alltrades=\"\"/>", "Failed to read 'alltrades' attribute"},
          {"<command quotes=\"false\" quotation=\"false\" alltrades=\"false\"/>", "Nothing to subscribe"}}) {
        out.clear();
        EXPECT_FALSE(SubscribeAll(Parse(xml), f.cache, send, out)) << xml;
        EXPECT_EQ(out, text) << xml;
    }
    EXPECT_TRUE(f.Pending().empty());
}

TEST(ChangeAllTrades, BySecidOnTheMainBoardAndByCode) {
    Fixture f;
    std::string error;
    EXPECT_TRUE(ChangeAllTradesBySecId(Parse("<secid>7</secid>"), f.cache, f.Sink(), error, true));
    EXPECT_TRUE(ChangeAllTradesByCode(Parse("<security><board>TQBR</board><seccode>BETA</seccode></security>"), f.cache,
                                      f.Sink(), error, false));
    // ALFA has two boards, and the look-up by secid takes the primary one, 1. The last argument
    // picks the sign, 1 to subscribe and -1 to cancel. There is no "send" entry: these forms hand
    // over the change without calling the send callback.
    EXPECT_EQ(f.calls, (std::vector<std::string>{"t1 7/1", "t-1 300/1"}));

    EXPECT_FALSE(ChangeAllTradesBySecId(Parse("<secid>77</secid>"), f.cache, f.Sink(), error, true));
    EXPECT_EQ(error, "Cannot find security (secid=77)");
    EXPECT_FALSE(ChangeAllTradesBySecId(Parse("<secid>9</secid>"), f.cache, f.Sink(), error, true));
    EXPECT_EQ(Cp1251ToUtf8(error), "Не найден main-борд");
    EXPECT_FALSE(ChangeAllTradesByCode(Parse("<security><board>SMAL</board><seccode>NONE</seccode></security>"),
                                       f.cache, f.Sink(), error, true));
    EXPECT_EQ(Cp1251ToUtf8(error), "Не удалось получить инструмент ('seccode'=NONE, 'board='SMAL)");
    // The unknown board below leaves no text, so the text of the call before it must be gone
    // first.
    error.clear();
    EXPECT_FALSE(ChangeAllTradesByCode(Parse("<security><board>XXXX</board><seccode>ALFA</seccode></security>"),
                                       f.cache, f.Sink(), error, true));
    EXPECT_EQ(error, "");  // an unknown board code has no text of its own
    EXPECT_EQ(f.calls.size(), 2u);
}

}  // namespace
