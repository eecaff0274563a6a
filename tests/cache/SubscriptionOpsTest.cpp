// The pending subscription changes on a plain CacheStores: how a change is
// completed against the held securities and merged, the step each entry leads
// to, what a sent pass leaves in the counts and the boards, and the candle
// block of a history request.
#include "cache/ops/SubscriptionOps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cache/ops/SecurityOps.h"

using namespace qxa;

namespace {

// A nonzero primary marks the security's main board. snprintf cuts a code that is too long and
// still terminates it.
CPit Pit(uint16_t id, const char* code, uint8_t primary) {
    CPit p;
    p.m_BoardID = id;
    std::snprintf(p.boardCode.data(), p.boardCode.size(), "%s", code);
    p.primary = primary;
    return p;
}

// ALFA (7, market 1) on SMAL (2) and TQBR (1, primary); candle kind 5.
struct Fixture {
    CacheStores s;
    Fixture() {
        CCandleKind kind;
        kind.id = 5;
        kind.period = 300;
        s.lists.PutCandleKind(kind);
        CSecurityData alfa;
        alfa.m_wSymbol = 7;
        alfa.m_byMarket = 1;
        SetFixedChars(alfa.m_code, "ALFA");
        // The primary board is placed second, so a test that expects TQBR for board 65535 depends
        // on the mark and not on which board was placed first.
        alfa.PlacePit(Pit(2, "SMAL", 0));
        alfa.PlacePit(Pit(1, "TQBR", 1));
        PutSecurity(s, alfa);
    }
    // The pending entries as "secid market:code board/boardcode q b t".
    std::vector<std::string> Pending() const {
        std::vector<std::string> out;
        // The entries are listed in the store's own order, so the expected lists below check the
        // order as well as the content.
        for (const CUniSec& e : s.pendingSubscriptions.Entries()) {
            out.push_back(std::to_string(e.secId) + " " + std::to_string(e.market) + ":" + std::string(e.Code()) + " " +
                          std::to_string(e.boardId) + "/" + std::string(FixedCharsView(e.boardCode)) + " " +
                          std::to_string(e.quotations) + " " + std::to_string(e.quotes) + " " +
                          std::to_string(e.allTrades));
        }
        return out;
    }
};

// q, b and t are the changes for quotations, quotes and all trades: positive switches on, negative
// off, 0 leaves as is. Secid 65535 means that market and code name the security; board 65535
// leaves the choice to the board code or, without one, to the primary board.
CUniSec Item(uint16_t secid, uint8_t market, const char* code, uint16_t board, int32_t q, int32_t b, int32_t t,
             const char* boardCode = "") {
    CUniSec u(market, code, secid, board);
    SetFixedChars(u.boardCode, boardCode, CUniSec::kBoardCodeMax);
    u.quotations = q;
    u.quotes = b;
    u.allTrades = t;
    return u;
}

}  // namespace

// A result of true means that the change was accepted, not that an entry exists: a change of all
// zeros is accepted and adds nothing.
TEST(SubscriptionChanges, AreCompletedAgainstTheSecurityAndMergedPerBoard) {
    struct Case {
        const char* name;
        std::vector<CUniSec> items;
        std::vector<bool> recorded;
        std::vector<std::string> pending;
    };
    // In a merge a later sign replaces the earlier one and a 0 keeps it. Summing would turn on and
    // off into 0 and lose the unsubscription. An entry made by market and code keeps secid 65535,
    // but it still meets an entry for the same security made by secid.
    const Case cases[] = {
        {"no security named", {Item(65535, 0, "", 1, 1, 0, 0)}, {false}, {}},
        {"an unknown secid", {Item(8, 0, "", 1, 1, 0, 0)}, {false}, {}},
        {"changes become their signs", {Item(7, 0, "", 1, 5, 0, -3)}, {true}, {"7 1:ALFA 1/TQBR 1 0 -1"}},
        {"board 65535 without a code is the primary",
         {Item(7, 0, "", 65535, 1, 0, 0)},
         {true},
         {"7 1:ALFA 1/TQBR 1 0 0"}},
        {"a board code", {Item(7, 0, "", 65535, 0, 1, 0, "SMAL")}, {true}, {"7 1:ALFA 2/SMAL 0 1 0"}},
        {"a board code the security lacks", {Item(7, 0, "", 65535, 0, 1, 0, "PSEQ")}, {false}, {}},
        {"by market and code", {Item(65535, 1, "ALFA", 2, 0, 0, 1)}, {true}, {"65535 1:ALFA 2/SMAL 0 0 1"}},
        {"twice: one entry",
         {Item(7, 0, "", 1, 1, 0, 0), Item(7, 0, "", 1, 1, 0, 0)},
         {true, true},
         {"7 1:ALFA 1/TQBR 1 0 0"}},
        {"on then off: off, the other kinds kept",
         {Item(7, 0, "", 1, 1, 1, 0), Item(7, 0, "", 1, -1, 0, 0)},
         {true, true},
         {"7 1:ALFA 1/TQBR -1 1 0"}},
        {"by secid and by market and code: the same entry",
         {Item(7, 0, "", 1, 1, 0, 0), Item(65535, 1, "ALFA", 1, 0, 1, 0)},
         {true, true},
         {"7 1:ALFA 1/TQBR 1 1 0"}},
        {"no change: nothing added", {Item(7, 0, "", 1, 0, 0, 0)}, {true}, {}},
        {"other boards, other entries",
         {Item(7, 0, "", 1, 1, 0, 0), Item(7, 0, "", 2, 1, 0, 0)},
         {true, true},
         {"7 1:ALFA 1/TQBR 1 0 0", "7 1:ALFA 2/SMAL 1 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        std::vector<bool> recorded;
        for (const CUniSec& item : c.items) recorded.push_back(RecordSubscriptionChange(f.s, item));
        EXPECT_EQ(recorded, c.recorded);
        EXPECT_EQ(f.Pending(), c.pending);
    }
}

// The numbers before and after are bit masks: 1 for quotations, 2 for quotes, 4 for all trades.
// The first change asks for quotations and quotes, so the mask goes from 0 to 1 + 2 = 3.
TEST(SubscriptionChanges, ASentPassMovesTheCountsAndResetsTheChangedBoards) {
    Fixture f;
    RecordSubscriptionChange(f.s, Item(7, 0, "", 1, 1, 1, 0));
    RecordSubscriptionChange(f.s, Item(8, 0, "", 1, 1, 0, 0));  // dropped: not held
    std::vector<SubscriptionStep> plan = PlanSubscriptions(f.s);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_TRUE(plan[0].Sends());
    EXPECT_EQ(plan[0].before, 0);
    EXPECT_EQ(plan[0].after, 3);
    // The last argument is the number of steps of the plan that were sent. Counts move and entries
    // leave the pending list for those steps alone, and the result names the securities concerned.
    EXPECT_TRUE(ApplySubscriptions(f.s, plan, 1) == std::vector<uint16_t>{7});  // no details yet
    EXPECT_TRUE(f.s.pendingSubscriptions.Empty());
    EXPECT_EQ(CurrentSubscriptions(f.s), (std::vector<CurrentSubscription>{{7, 1, 3}}));
    EXPECT_TRUE(f.s.securities.Get(7)->Symbols().Contains(1));

    // Quotes again (no change) and all trades on: quotes keeps its count of 1.
    RecordSubscriptionChange(f.s, Item(7, 0, "", 1, 0, 1, 1));
    plan = PlanSubscriptions(f.s);
    // All trades adds 4 to the mask, 3 + 4 = 7. Had the repeated quotes raised their count to 2,
    // the single unsubscription below would not end them and the mask would not fall to 5.
    EXPECT_EQ(plan[0].before, 3);
    EXPECT_EQ(plan[0].after, 7);
    ApplySubscriptions(f.s, plan, 1);
    EXPECT_EQ(f.s.securities.Get(7)->GetQuotesCount(1), 1);
    // One unsubscription ends it.
    RecordSubscriptionChange(f.s, Item(7, 0, "", 1, 0, -1, 0));
    ApplySubscriptions(f.s, PlanSubscriptions(f.s), 1);
    EXPECT_EQ(CurrentSubscriptions(f.s), (std::vector<CurrentSubscription>{{7, 1, 5}}));

    // Entries a pass did not reach stay pending: the last entry goes first.
    RecordSubscriptionChange(f.s, Item(7, 0, "", 2, 1, 0, 0));
    RecordSubscriptionChange(f.s, Item(7, 0, "", 1, -1, 0, 0));
    plan = PlanSubscriptions(f.s);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].board, 1);
    // One of two steps was sent. Board 1 was recorded last and is planned first, so its quotations
    // end and its mask falls from 5 to 4, while the entry for board 2 waits for the next pass.
    ApplySubscriptions(f.s, plan, 1);
    EXPECT_EQ(f.Pending(), (std::vector<std::string>{"7 1:ALFA 2/SMAL 1 0 0"}));
    EXPECT_EQ(CurrentSubscriptions(f.s), (std::vector<CurrentSubscription>{{7, 1, 4}}));

    // Gone with the session.
    f.s.Clear();
    EXPECT_TRUE(f.s.pendingSubscriptions.Empty());
    EXPECT_TRUE(CurrentSubscriptions(f.s).empty());
}

// Only a board's quotations count rising from 0 marks the security as starting;
// the quotations output clears the mark.
TEST(SubscriptionChanges, AQuotationsStartMarksTheSecurity) {
    struct Case {
        const char* name;
        std::vector<CUniSec> before;  // applied, then the mark is cleared
        CUniSec change;
        bool marked;
    };
    // The count is kept per board but the mark per security, so starting a second board marks a
    // security that already has quotations elsewhere.
    const Case cases[] = {
        {"quotations on a board", {}, Item(7, 0, "", 1, 1, 0, 0), true},
        {"quotations on a second board", {Item(7, 0, "", 1, 1, 0, 0)}, Item(7, 0, "", 2, 1, 0, 0), true},
        {"quotations again on the board", {Item(7, 0, "", 1, 1, 0, 0)}, Item(7, 0, "", 1, 1, 0, 0), false},
        {"quotes and all trades only", {}, Item(7, 0, "", 1, 0, 1, 1), false},
        {"quotations off", {Item(7, 0, "", 1, 1, 0, 0)}, Item(7, 0, "", 1, -1, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (const CUniSec& item : c.before) {
            RecordSubscriptionChange(f.s, item);
            ApplySubscriptions(f.s, PlanSubscriptions(f.s), 1);
        }
        // The earlier changes may have set the mark themselves. Clearing it here makes the final
        // check speak for the tested change alone; a secid that is not held is passed over.
        ClearSubscriptionStart(f.s, {7, 8});  // 8 is not held
        EXPECT_EQ(f.s.securities.Get(7)->m_subscriptionStart, 0u);
        RecordSubscriptionChange(f.s, c.change);
        ApplySubscriptions(f.s, PlanSubscriptions(f.s), 1);
        EXPECT_EQ(f.s.securities.Get(7)->m_subscriptionStart != 0, c.marked);
    }
}

// A board id of 65535 does not stand for the primary board here, unlike in a subscription change.
// A refused request must also leave no market data behind for the board.
TEST(SubscriptionChanges, AHistoryRequestUsesAPitsBoardOnly) {
    Fixture f;
    EXPECT_FALSE(AddHistorySubscription(f.s, 7, 3));  // not a pit
    EXPECT_FALSE(AddHistorySubscription(f.s, 7, 65535));
    EXPECT_FALSE(AddHistorySubscription(f.s, 8, 1));
    EXPECT_FALSE(f.s.securities.Get(7)->Symbols().Contains(3));
    // The -1 begins a use of candle kind 5 on board 2 and 100 is the number of candles awaited. A
    // request with 0 in its place continues the same use: the awaited number becomes 50 and the
    // count stays at 1.
    NoteHistoryRequest(f.s, 7, 2, 5, -1, 100);
    // This reference stays valid over the calls below and shows their effect, since they change
    // the same held security.
    const CSymbolMap& symbols = f.s.securities.Get(7)->Symbols();
    EXPECT_EQ(symbols.GetSubscriptionCount(2, 5), 1);
    EXPECT_EQ(symbols.GetPending(2, 5), 100);
    NoteHistoryRequest(f.s, 7, 2, 5, 0, 50);  // continued: the same use
    EXPECT_EQ(symbols.GetSubscriptionCount(2, 5), 1);
    // A count of 0 ends a use and keeps the slot's value.
    NoteHistoryRequest(f.s, 7, 2, 5, -1, 0);
    EXPECT_EQ(symbols.GetSubscriptionCount(2, 5), 0);
    EXPECT_EQ(symbols.GetPending(2, 5), 50);
}
