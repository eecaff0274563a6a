// Position events, membership and the changes that wait for their securities,
// on a plain CacheStores.
#include <gtest/gtest.h>

#include <vector>

#include "Securities.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/PositionOps.h"
#include "cache/queries/ClientRights.h"

namespace qxa::test {
namespace {

constexpr uint16_t kShare = 7;
constexpr uint16_t kFuture = 20;
constexpr uint16_t kLater = 30;  // a security that arrives after its positions
const CurrencyIndex kRub(0);

// Account type 3 is the special case in these tests: a change that is passed on skips the client's
// own figures, and removing such a client treats its aggregates differently.
CClient Client(uint32_t id, uint8_t accountType = 0) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, ("C" + std::to_string(id)).c_str());
    c.m_tradingFlag = 1;
    c.m_accountType = accountType;
    return c;
}

// Fills the figures from index 0: the opening balance, two turnovers, then the resulting balance.
// Figures not listed must stay zero, because tests compare whole blocks. The index is not checked,
// so the list must not be longer than the block.
CAssetFigures Block(std::initializer_list<int64_t> figures) {
    CAssetFigures b;
    std::size_t i = 0;
    for (const int64_t f : figures) b[i++] = f;
    return b;
}

// The server's figures of one register.
CAsset Values(uint32_t reg, CAssetFigures figures, int64_t commission = 0) {
    CAsset a;
    a.SetFigures(reg, figures);
    a.commission = commission;
    return a;
}

// Clients 1, 2, 9 and 10 have account type 0 and client 3 has type 3; 9 and 10 serve as
// aggregates. kLater is left out of the securities on purpose, so tests can report positions for
// it before it is known.
class PositionOps : public ::testing::Test {
protected:
    void SetUp() override {
        FillLists(s);
        ASSERT_TRUE(PutSecurity(s, Record(kShare, 1, "SBER")));
        ASSERT_TRUE(PutSecurity(s, Record(kFuture, 4, "RIZ6", "Future", {4})));
        for (const uint32_t id : {1u, 2u, 9u, 10u}) PutClient(s, Client(id));
        PutClient(s, Client(3, 3));
    }
    // A missing position reads as all zeros, the same as a stored one with zero figures. Tests for
    // which the difference matters call GetAsset themselves.
    CAssetFigures Figures(uint32_t client, CAssetId id, uint32_t reg = 1) const {
        const auto position = GetAsset(s, client, id);
        return position ? position->GetFigures(reg) : CAssetFigures{};
    }
    static CAssetId Money() { return CAssetId::Money(kRub); }
    static CAssetId Share(uint16_t id = kShare) { return CAssetId::Security(id); }

    CacheStores s;
};

TEST_F(PositionOps, MoneyEventSetsFiguresAndARepeatChangesNothing) {
    // Entry 8 of a change list does not name a block of figures: it carries the flags of fields
    // that belong to the whole position, such as the commission here.
    const CChangeList changes = {{1, kChangeOpening | kChangeBought | kChangeSold}, {8, kChangeCommission}};
    ASSERT_TRUE(PutClientAsset(s, 1, Money(), Values(1, Block({1000, 300, 200}), 15), changes, true));
    // The fourth figure is worked out, not sent: 1000 - 300 + 200 = 900. The commission stays
    // outside the block and lowers only the saldo, to 885.
    EXPECT_EQ(Figures(1, Money()), Block({1000, 300, 200, 900}));
    EXPECT_EQ(GetAsset(s, 1, Money())->commission, 15);
    EXPECT_EQ(GetAsset(s, 1, Money())->GetSaldo(1), 1000 - 300 + 200 - 15);
    // A copy of the whole position, so that the comparison after the repeat covers every compared
    // field and not just the figures of register 1.
    const CAsset before = *GetAsset(s, 1, Money());
    ASSERT_TRUE(PutClientAsset(s, 1, Money(), Values(1, Block({1000, 300, 200}), 15), changes, true));
    EXPECT_EQ(*GetAsset(s, 1, Money()), before);
    // The next event moves the balance by the differences only.
    ASSERT_TRUE(PutClientAsset(s, 1, Money(), Values(1, Block({1100, 350, 200}), 15), changes, true));
    EXPECT_EQ(Figures(1, Money()), Block({1100, 350, 200, 1100 - 350 + 200}));
    // All three events count, the repeat included, although it changed no figure. The setup adds
    // nothing: client 9, created the same way, still has a counter of 0 in the membership test.
    EXPECT_EQ(s.idCounters.GetIdCounter(1), 3u);
}

// Each register of an event changes that register alone; the sums see it.
TEST_F(PositionOps, EveryRegisterOnItsOwn) {
    for (uint32_t reg = 0; reg <= 7; ++reg) {
        for (const CAssetId id : {Money(), Share()}) {
            // Without the clear, registers from earlier rounds would remain and the size check of
            // one register would fail.
            s.assets.Clear();
            ASSERT_TRUE(PutClientAsset(s, 1, id, Values(reg, Block({100 + reg})), {{reg, kChangeOpening}}, true));
            const CAsset position = *GetAsset(s, 1, id);
            ASSERT_EQ(position.Registers().size(), 1u) << reg;
            EXPECT_EQ(position.GetFigures(reg), Block({100 + reg, 0, 0, 100 + reg})) << reg;
            // The three sums differ in reach: kRegisterAll covers registers 0 to 7, kRegisterSum 0
            // to 5 and kRegisterSumToY0 0 to 2. For register 4 they give 104, 104 and 0.
            EXPECT_EQ(position.GetOpeningBalance(kRegisterAll), 100 + reg) << reg;
            EXPECT_EQ(position.GetOpeningBalance(kRegisterSum), reg <= 5 ? 100 + reg : 0) << reg;
            EXPECT_EQ(position.GetOpeningBalance(kRegisterSumToY0), reg <= 2 ? 100 + reg : 0) << reg;
        }
    }
}

// A zero report is a real value, not an absent one: the flag kChangeOpening makes it overwrite the
// 500. What happens to the emptied record then depends on whether it holds money or a security.
TEST_F(PositionOps, EventsThatBringEverythingToZero) {
    const CChangeList changes = {{1, kChangeOpening}};
    ASSERT_TRUE(PutClientAsset(s, 1, Money(), Values(1, Block({500})), changes, true));
    ASSERT_TRUE(PutClientAsset(s, 1, Money(), Values(1, Block({0})), changes, true));
    EXPECT_FALSE(GetAsset(s, 1, Money()));  // an empty money position goes
    ASSERT_TRUE(PutClientAsset(s, 1, Share(), Values(1, Block({500})), changes, true));
    ASSERT_TRUE(PutClientAsset(s, 1, Share(), Values(1, Block({0})), changes, true));
    EXPECT_TRUE(GetAsset(s, 1, Share()));  // a security position stays
}

// Each case must be refused as a whole. In the case of register 9 the first entry is valid, yet it
// must not be applied before the second is found wrong. Entry 8 is accepted in other tests, so 9
// is the first one past the range.
TEST_F(PositionOps, RefusedEvents) {
    const CAsset values = Values(1, Block({100}));
    struct Case {
        const char* what;
        uint32_t client;
        CAssetId id;
        CChangeList changes;
    } cases[] = {
        {"unknown client, money", 77, Money(), {{1, 1}}},
        {"unknown client, security", 77, Share(), {{1, 1}}},
        {"no client", 0xFFFFFFFFu, Money(), {{1, 1}}},
        {"empty change list", 1, Money(), {}},
        {"register 9", 1, Money(), {{1, 1}, {9, 1}}},
        {"register 255", 1, Share(), {{255, 1}}},
        {"invalid currency index", 1, CAssetId::Money(CurrencyIndex(-1)), {{1, 1}}},
        {"money id 255", 1, CAssetId::OfStored(false, 255), {{1, 1}}},
        {"security id 65520", 1, CAssetId::Security(65520), {{1, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(PutClientAsset(s, c.client, c.id, values, c.changes, true)) << c.what;
        EXPECT_EQ(s.assets.Count(), 0u) << c.what;
        // A refused event must not be parked either. Waiting is for valid events whose security is
        // not known yet, not for unknown clients or ids out of range.
        EXPECT_EQ(s.assets.PendingCount(), 0u) << c.what;
    }
}

TEST_F(PositionOps, OperationsInitialPositionsAndDerivativesMoney) {
    // Unknown clients and securities, and markets other than 4 and 5, are refused.
    EXPECT_FALSE(PutOper(s, 77, kFuture, 5));
    // kShare is known but in market 1, so it is the market that is refused here. The unknown
    // security 999 is refused outright, where PutClientAsset would let the event wait.
    EXPECT_FALSE(PutOper(s, 1, kShare, 5));
    EXPECT_FALSE(PutOper(s, 1, 999, 5));
    EXPECT_FALSE(PutInitPos(s, 77, kFuture, 5, false, 0.0));
    EXPECT_FALSE(PutInitPos(s, 1, kShare, 5, false, 0.0));
    EXPECT_FALSE(PutFortsValues(s, 77, 1, 1, 2, 3));
    EXPECT_EQ(s.assets.Count(), 0u);

    EXPECT_TRUE(PutOper(s, 1, kFuture, 42));
    EXPECT_EQ(GetAsset(s, 1, Share(kFuture))->operationsValue, 42);
    // Zero operations leave the position empty and it is removed, although a security position
    // brought to zero by PutClientAsset stays.
    EXPECT_TRUE(PutOper(s, 1, kFuture, 0));
    EXPECT_FALSE(GetAsset(s, 1, Share(kFuture)));

    EXPECT_TRUE(PutInitPos(s, 1, kFuture, 12, true, 101.5));
    EXPECT_EQ(Figures(1, Share(kFuture)), Block({12, 0, 0, 12}));
    EXPECT_DOUBLE_EQ(GetAsset(s, 1, Share(kFuture))->averagePrice, 101.5);
    // The second opening position replaces the first: the result is 7, not 12 + 7 = 19, and the
    // balance is recomputed with it.
    EXPECT_TRUE(PutInitPos(s, 1, kFuture, 7, false, 0.0));
    EXPECT_EQ(Figures(1, Share(kFuture)), Block({7, 0, 0, 7}));

    // The mask chooses which values are taken: 1 the variation margin, 2 the margin requirement, 4
    // the financial result. With 1 | 2 the 300 is ignored and the result stays 0.
    EXPECT_TRUE(PutFortsValues(s, 1, 1 | 2, 100, 200, 300));
    CAsset money = *GetAsset(s, 1, CAssetId::Money(CurrencyIndexOf(MoneyId(1))));
    EXPECT_EQ(money.variationMargin, 100);
    EXPECT_EQ(money.marginRequirement, 200);
    EXPECT_EQ(money.financialResult, 0);
    // A value whose bit is missing is not simply left alone: the variation margin of 100 from the
    // call before is reset to 0.
    EXPECT_TRUE(PutFortsValues(s, 1, 4, 100, 200, 300));  // without bit 1 the margin goes
    money = *GetAsset(s, 1, CAssetId::Money(kRub));
    EXPECT_EQ(money.variationMargin, 0);
    EXPECT_EQ(money.financialResult, 300);
}

TEST_F(PositionOps, NewDerivativesSessionDropsEmptyDerivativesPositions) {
    PutOper(s, 1, kFuture, 1);
    PutOper(s, 1, kFuture, 0);
    // Written straight into the store, because PutOper has just removed the empty position and the
    // test needs one to be there.
    s.assets.Store(1, Share(kFuture), CAsset{});  // empty, kept by a removal
    s.assets.Store(2, Share(kFuture), Values(1, Block({3})));
    s.assets.Store(1, Share(kShare), CAsset{});
    // Only a change of session number does the clean-up: empty positions in derivatives go, while
    // client 2 keeps its 3. The same number again returns false.
    EXPECT_TRUE(SetFortsSession(s, 5));
    EXPECT_FALSE(GetAsset(s, 1, Share(kFuture)));
    EXPECT_TRUE(GetAsset(s, 2, Share(kFuture)));
    EXPECT_TRUE(GetAsset(s, 1, Share(kShare)));  // not a derivative
    EXPECT_EQ(s.session.fortsSession, 5u);
    EXPECT_FALSE(SetFortsSession(s, 5));
}

TEST_F(PositionOps, MembershipFoldsPositionsIntoTheAggregate) {
    ASSERT_TRUE(PutClientAsset(s, 1, Money(), Values(1, Block({100})), {{1, kChangeOpening}}, true));
    ASSERT_TRUE(PutClientAsset(s, 1, Share(), Values(1, Block({40})), {{1, kChangeOpening}}, true));
    ASSERT_TRUE(PutClientAsset(s, 2, Money(), Values(1, Block({5})), {{1, kChangeOpening}}, true));
    // A client cannot belong to itself, and both sides of the pair must be known. A refusal leaves
    // the id counter of the aggregate untouched.
    EXPECT_FALSE(PutClientBelongs(s, 1, 1, true));
    EXPECT_FALSE(PutClientBelongs(s, 1, 77, true));
    EXPECT_FALSE(PutClientBelongs(s, 77, 9, true));
    EXPECT_EQ(s.idCounters.GetIdCounter(9), 0u);

    // Removing a pair that was never added creates nothing.
    EXPECT_TRUE(PutClientBelongs(s, 1, 9, false));
    // The call succeeds, but client 1 already holds 100 in money and 40 shares. Subtracting them
    // from an aggregate that never received them would leave it with negative positions.
    EXPECT_EQ(s.assets.ClientPositions(9, false).size(), 0u);

    // Joining adds what the member already holds, so positions reported before the membership are
    // not lost: 100 + 5 = 105.
    ASSERT_TRUE(PutClientBelongs(s, 1, 9, true));
    ASSERT_TRUE(PutClientBelongs(s, 2, 9, true));
    EXPECT_EQ(Figures(9, Money()), Block({105, 0, 0, 105}));
    EXPECT_EQ(Figures(9, Share()), Block({40, 0, 0, 40}));

    // The member's changes reach the aggregate as differences.
    ASSERT_TRUE(PutClientAsset(s, 1, Money(), Values(1, Block({150})), {{1, kChangeOpening}}, true));
    // Only the difference 150 - 100 = 50 is passed on, giving 105 + 50 = 155. The repeat that
    // follows has a difference of 0.
    EXPECT_EQ(Figures(9, Money()), Block({155, 0, 0, 155}));
    ASSERT_TRUE(PutClientAsset(s, 1, Money(), Values(1, Block({150})), {{1, kChangeOpening}}, true));
    EXPECT_EQ(Figures(9, Money()), Block({155, 0, 0, 155}));

    // Leaving takes off the member's current figures, not those it joined with: 155 - 150 = 5.
    // Adding and removing must use the same basis or the aggregate drifts.
    ASSERT_TRUE(PutClientBelongs(s, 1, 9, false));
    EXPECT_EQ(Figures(9, Money()), Block({5, 0, 0, 5}));
    EXPECT_EQ(Figures(9, Share()), CAssetFigures{});
}

TEST_F(PositionOps, AccountType3KeepsItsFiguresButPassesTheChangeOn) {
    // A chain of 1 into 3 into 10. Client 3 stores nothing for itself, yet the 80 must still
    // travel through it to client 10.
    ASSERT_TRUE(PutClientBelongs(s, 1, 3, true));
    ASSERT_TRUE(PutClientBelongs(s, 3, 10, true));
    ASSERT_TRUE(PutClientAsset(s, 1, Money(), Values(1, Block({80})), {{1, kChangeOpening}}, true));
    EXPECT_EQ(Figures(1, Money()), Block({80, 0, 0, 80}));
    EXPECT_FALSE(GetAsset(s, 3, Money()));
    EXPECT_EQ(Figures(10, Money()), Block({80, 0, 0, 80}));
    // Without fan-out the client's own event is applied to it.
    ASSERT_TRUE(PutClientAsset(s, 3, Money(), Values(1, Block({7})), {{1, kChangeOpening}}, false));
    EXPECT_EQ(Figures(3, Money()), Block({7, 0, 0, 7}));
}

// Each client is an aggregate of the other. A change must reach each of them once: were it passed
// back to client 1, its 10 would be counted again, and the walk might not end.
TEST_F(PositionOps, MembershipRingsDoNotLoop) {
    ASSERT_TRUE(PutClientBelongs(s, 1, 2, true));
    ASSERT_TRUE(PutClientBelongs(s, 2, 1, true));
    ASSERT_TRUE(PutClientAsset(s, 1, Money(), Values(1, Block({10})), {{1, kChangeOpening}}, true));
    EXPECT_EQ(Figures(1, Money()), Block({10, 0, 0, 10}));
    EXPECT_EQ(Figures(2, Money()), Block({10, 0, 0, 10}));
}

TEST_F(PositionOps, QueuedEventsForALaterSecurityApplyOnceItArrives) {
    const CChangeList changes = {{1, kChangeOpening}, {8, kChangeRegister7}};
    ASSERT_TRUE(PutClientBelongs(s, 1, 9, true));
    CAsset values = Values(1, Block({60}));
    values.register7Value = 60;
    // The same report twice, then a newer one, all before the security.
    ASSERT_TRUE(PutClientAsset(s, 1, Share(kLater), values, changes, true));
    ASSERT_TRUE(PutClientAsset(s, 1, Share(kLater), values, changes, true));
    // Both reports are accepted and kept as separate entries; equal ones are not merged.
    EXPECT_EQ(s.assets.PendingCount(), 2u);
    EXPECT_FALSE(GetAsset(s, 1, Share(kLater)));

    // A replay while the security is still unknown keeps them waiting.
    EXPECT_EQ(ReplayPendingPositions(s), 2u);
    EXPECT_EQ(s.assets.PendingCount(), 2u);

    ASSERT_TRUE(PutSecurity(s, Record(kLater, 1, "GAZP")));
    EXPECT_EQ(ReplayPendingPositions(s), 0u);
    // Applied against the figures of the moment: never added up.
    EXPECT_EQ(Figures(1, Share(kLater)), Block({60, 0, 0, 60}));
    EXPECT_EQ(Figures(9, Share(kLater)), Block({60, 0, 0, 60}));
    EXPECT_EQ(GetAssetValue(s, 1, kLater), 60);
    EXPECT_EQ(ReplayPendingPositions(s), 0u);
    EXPECT_EQ(Figures(1, Share(kLater)), Block({60, 0, 0, 60}));
}

TEST_F(PositionOps, AWaitingEventIsNotAppliedOverANewerOne) {
    const CChangeList changes = {{1, kChangeOpening}};
    ASSERT_TRUE(PutClientAsset(s, 1, Share(kLater), Values(1, Block({60})), changes, true));
    // From here on the security is known, so the next report is applied at once while the older
    // one of 60 is still waiting.
    ASSERT_TRUE(PutSecurity(s, Record(kLater, 1, "GAZP")));
    // The newer report comes before the replay.
    ASSERT_TRUE(PutClientAsset(s, 1, Share(kLater), Values(1, Block({25})), changes, true));
    // The waiting report leaves the queue without being applied. Otherwise the stale 60 would
    // overwrite the newer 25.
    EXPECT_EQ(ReplayPendingPositions(s), 0u);
    EXPECT_EQ(Figures(1, Share(kLater)), Block({25, 0, 0, 25}));
}

TEST_F(PositionOps, WaitingChangesAreBoundedAndClearedWithTheCache) {
    const CChangeList changes = {{1, kChangeOpening}};
    // Goes three past the limit. The results of the calls are not checked, only that the list
    // stops growing at kMaxPending.
    for (std::size_t n = 0; n < CAssets::kMaxPending + 3; ++n)
        PutClientAsset(s, 1, Share(kLater), Values(1, Block({1})), changes, false);
    EXPECT_EQ(s.assets.PendingCount(), CAssets::kMaxPending);
    s.Clear();
    EXPECT_EQ(s.assets.PendingCount(), 0u);
    EXPECT_EQ(s.assets.Count(), 0u);
}

TEST_F(PositionOps, ListingAClientsPositions) {
    // Stored directly and with gaps between the ids, so that the steps can start from an id that
    // is not held.
    for (const int32_t index : {1, 3, 7})
        s.assets.Store(2, CAssetId::Money(CurrencyIndex(index)), Values(1, Block({1})));
    s.assets.Store(1, CAssetId::Money(CurrencyIndex(4)), Values(1, Block({1})));
    // As a signed number this client id is -2147483647. The listing orders clients as signed
    // values, so it comes before client 1.
    s.assets.Store(0x80000001u, CAssetId::Money(CurrencyIndex(9)), Values(1, Block({1})));
    // One call each, with the cursor before and after. Id 255 starts a client's list from its
    // beginning, and client -1 starts from the first client of all. When nothing is found, both
    // cursor values stay as they were.
    struct Step {
        int32_t client;
        uint16_t id;
        bool found;
        int32_t clientAfter;
        uint16_t idAfter;
    } steps[] = {
        {2, 255, true, 2, 1},
        {2, 1, true, 2, 3},
        {2, 3, true, 2, 7},
        {2, 7, false, 2, 7},
        {2, 2, true, 2, 3},                        // an id not held gives the next one
        {-1, 255, true, int32_t(0x80000001u), 9},  // the first client: the negative ids sort first
        {1, 255, true, 1, 4},
        {5, 255, false, 5, 255},
    };
    for (const Step& step : steps) {
        // GetNextAsset moves the client and the id in place, so each step works on its own copies.
        int32_t client = step.client;
        uint16_t id = step.id;
        CAsset out;
        EXPECT_EQ(GetNextAsset(s, client, id, out, false), step.found) << step.client << " " << step.id;
        EXPECT_EQ(client, step.clientAfter) << step.client << " " << step.id;
        EXPECT_EQ(id, step.idAfter) << step.client << " " << step.id;
    }
    // As a client number, 0xFFFFFFFF means no client here and finds nothing.
    EXPECT_FALSE(GetAsset(s, 0xFFFFFFFFu, CAssetId::Money(CurrencyIndex(1))));
    s.assets.Store(1, CAssetId::OfStored(false, 255), Values(1, Block({1})));
    EXPECT_FALSE(GetAsset(s, 1, CAssetId::OfStored(false, 255)));  // out of the money range even when stored
    // The highest security id accepted; the next one, 65520, is among the refused events above.
    s.assets.Store(1, CAssetId::Security(65519), Values(1, Block({1})));
    EXPECT_TRUE(GetAsset(s, 1, CAssetId::Security(65519)));
    // Client 1 has no position in kShare, and -1 tells that apart from a value of 0.
    EXPECT_EQ(GetAssetValue(s, 1, kShare), -1);
}

TEST_F(PositionOps, RemovedClientLeavesItsAggregates) {
    ASSERT_TRUE(PutClientBelongs(s, 1, 9, true));
    ASSERT_TRUE(PutClientBelongs(s, 3, 9, true));
    ASSERT_TRUE(PutClientAsset(s, 1, Money(), Values(1, Block({500})), {{1, kChangeOpening}}, true));
    // With fan-out off, the 70 stays with client 3 and does not reach aggregate 9, which is why 9
    // still shows 500 below.
    ASSERT_TRUE(PutClientAsset(s, 3, Money(), Values(1, Block({70})), {{1, kChangeOpening}}, false));
    s.secMax.PutMax(1, kShare, 10);
    EXPECT_EQ(Figures(9, Money()), Block({500, 0, 0, 500}));
    // Removing a client takes its figures out of the aggregate, 500 - 500 = 0, and also drops its
    // positions, its memberships and its maximums in secMax.
    ASSERT_TRUE(DelClient(s, 1));
    EXPECT_EQ(Figures(9, Money()), CAssetFigures{});
    EXPECT_FALSE(GetAsset(s, 1, Money()));
    EXPECT_TRUE(s.belongs.GetAggregates(1).empty());
    int64_t max = 0;
    EXPECT_FALSE(s.secMax.Get(1, kShare, max));
    // Account type 3 keeps the aggregate's opening balance.
    s.assets.Store(9, Money(), Values(1, Block({70, 0, 0, 70})));
    ASSERT_TRUE(DelClient(s, 3));
    EXPECT_EQ(Figures(9, Money()), Block({70, 0, 0, 0}));
}

TEST_F(PositionOps, AGrantedPositionMaySellShort) {
    // A spot client has no short sales of its own.
    EXPECT_FALSE(IsShortable(s, kShare, 1));
    CAsset values;
    values.register7Value = 5;
    // Only register7Value is reported, through entry 8. The value of 5 is enough to allow short
    // sales for client 1, while client 2 has no such position and stays refused.
    ASSERT_TRUE(PutClientAsset(s, 1, Share(), values, {{8, kChangeRegister7}}, true));
    EXPECT_TRUE(IsShortable(s, kShare, 1));
    EXPECT_FALSE(IsShortable(s, kShare, 2));
}

TEST_F(PositionOps, UnknownSecuritiesOfPositionsAreAskedFor) {
    // Storing directly bypasses the check for a known security, so these positions are held rather
    // than waiting.
    s.assets.Store(1, Share(kLater), Values(1, Block({1})));
    s.assets.Store(2, Share(kLater + 1), Values(1, Block({1})));
    s.assets.Store(2, Share(kShare), Values(1, Block({1})));
    // Client 2 holds one unknown security, kLater + 1, and the known kShare, which is not asked
    // for.
    EXPECT_EQ(InquirePositionSecurities(s, 2), 1u);
    // Here 0xFFFFFFFF stands for all clients. The result counts kLater + 1 again although it has
    // just been asked for, while the pending list below holds it once.
    EXPECT_EQ(InquirePositionSecurities(s, 0xFFFFFFFFu), 2u);
    std::vector<uint16_t> pending;
    s.securities.GetPendingSecurities(&pending, 0);
    EXPECT_EQ(pending, (std::vector<uint16_t>{kLater, kLater + 1}));
}

// A position of a security not yet known waits as a change: it is asked for too.
TEST_F(PositionOps, TheSecurityOfAWaitingPositionIsAskedFor) {
    ASSERT_TRUE(PutClientAsset(s, 1, Share(kLater), Values(1, Block({7})), {{1, kChangeOpening}}, false));
    EXPECT_EQ(s.assets.PendingCount(), 1u);
    // The client filter applies to waiting changes too: the only one belongs to client 1, so
    // client 2 has nothing to ask for.
    EXPECT_EQ(InquirePositionSecurities(s, 2), 0u);
    EXPECT_EQ(InquirePositionSecurities(s, 1), 1u);
    std::vector<uint16_t> pending;
    s.securities.GetPendingSecurities(&pending, 0);
    EXPECT_EQ(pending, (std::vector<uint16_t>{kLater}));
}

}  // namespace
}  // namespace qxa::test
