// The security record and its boards: board resolution, the pit order, the
// rules asked of a security, subscription counters and deep copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/FixedChars.h"
#include "model/SecurityData.h"

using namespace qxa;

namespace {

// Fills one pit with values the checks below can trace: a lot of 10, a point cost of 1.0 and,
// unless told otherwise, the order bit alone on a non-primary board. MakeSecurity hands such pits
// to PlacePit in the order given, and BoardOrder reads the ids back as stored, so a test compares
// arrival with placement by ids alone. Fields not set here keep the defaults of CPit, which is why
// a test needing decimals, a currency or a signed price sets it on the pit before placing it.
CPit MakePit(uint16_t id, uint16_t kinds = kBoardKindOrder, bool primary = false, const char* code = "") {
    CPit pit;
    pit.m_BoardID = id;
    pit.boardKinds = kinds;
    pit.primary = primary ? 1 : 0;
    pit.lotSize = 10;
    pit.pointCost = 1.0;
    SetFixedChars(pit.boardCode, code);
    return pit;
}

// The vector order is the arrival order, which PlacePit may change, so Pits() need not match the
// argument. A refused pit is reported with EXPECT rather than ASSERT, because a fatal gtest
// assertion can't be used in a function that returns a value; the security then comes back without
// that pit.
CSecurityData MakeSecurity(uint8_t market, uint8_t kind, std::vector<CPit> pits) {
    CSecurityData s;
    s.m_wSymbol = 7;
    s.m_byMarket = market;
    s.m_bySecType = kind;
    SetFixedChars(s.m_code, "SBER");
    for (const CPit& pit : pits) EXPECT_TRUE(s.PlacePit(pit));
    return s;
}

// Returns plain ids because a vector of integers compares with == and is printed by gtest when the
// check fails.
std::vector<uint16_t> BoardOrder(const CSecurityData& s) {
    std::vector<uint16_t> ids;
    for (const CPit& pit : s.Pits()) ids.push_back(pit.m_BoardID);
    return ids;
}

// The first row shows the whole order: pit 2 leads as primary, pit 4 has bit 0x1 and nothing else,
// pit 3 has 0x1 together with 0x8, and pit 1 lacks 0x1. In the second row pit 8 has no kind bits
// at all and still precedes pits 5 and 6, so the primary flag outranks the bits. In the third,
// 0x201 and 0x81 fall into one group and keep their arrival order.
TEST(SecurityPits, PlacedInThePitOrderWhateverTheArrival) {
    struct Case {
        std::vector<CPit> arrival;
        std::vector<uint16_t> order;
    } cases[] = {
        // non-primary without bit 1, primary, bit 1 with 0x8, bit 1 alone
        {{MakePit(1, 0x2), MakePit(2, 0x1, true), MakePit(3, 0x9), MakePit(4, 0x1)}, {2, 4, 3, 1}},
        // within a group, arrival order
        {{MakePit(5, 0x1), MakePit(6, 0x1), MakePit(7, 0x1, true), MakePit(8, 0x0, true)}, {7, 8, 5, 6}},
        {{MakePit(9, 0x201), MakePit(10, 0x81), MakePit(11, 0x4)}, {9, 10, 11}},
    };
    for (const Case& c : cases) {
        CSecurityData s;
        // A refused pit ends the test here, since comparing the order of an incomplete list would
        // only add a misleading second failure.
        for (const CPit& pit : c.arrival) ASSERT_TRUE(s.PlacePit(pit));
        EXPECT_EQ(BoardOrder(s), c.order);
    }
}

// The security's own m_settleCode is never written by the test, so the value can only have come
// from the pit during PlacePit.
TEST(SecurityPits, APrimaryPitGivesItsSettlementCode) {
    CSecurityData s;
    CPit pit = MakePit(3, 1, true);
    SetFixedChars(pit.settleCode, "Y2");
    ASSERT_TRUE(s.PlacePit(pit));
    EXPECT_EQ(FixedCharsView(s.m_settleCode), "Y2");
}

TEST(SecurityPits, ABoardWithMoreDecimalsThanTheTablesIsRefused) {
    CSecurityData s;
    CPit pit = MakePit(3);
    // The limit is inclusive: kMaxDecimals itself is accepted and one more is refused.
    pit.decimals = kMaxDecimals;
    EXPECT_TRUE(s.PlacePit(pit));
    pit.decimals = kMaxDecimals + 1;
    EXPECT_FALSE(s.PlacePit(pit));
    // Both calls use board 3, so the size alone would not reveal an overwrite. HasValidDecimals on
    // the next line does: it would fail if the refused decimals had reached the stored pit.
    EXPECT_EQ(s.Pits().size(), 1u);
    EXPECT_TRUE(s.HasValidDecimals());
    s.MutablePits().push_back(pit);  // a record built past PlacePit
    EXPECT_FALSE(s.HasValidDecimals());
}

TEST(SecurityBoards, SpecialIdsResolveByTheScanRule) {
    // With no pits, lookups answer with a null pointer, a zero count or kBoardNone, so callers
    // must test for these before using a pit or an id.
    CSecurityData none;
    EXPECT_EQ(none.FindPit(kBoardFirst), nullptr);
    EXPECT_EQ(none.GetQuotationsCount(kBoardFirst), 0);
    EXPECT_EQ(none.GetPrimaryBoardId(), kBoardNone);
    EXPECT_EQ(none.GetMainBoardId(), kBoardNone);

    CSecurityData noPrimary = MakeSecurity(1, 0, {MakePit(20), MakePit(21)});
    EXPECT_EQ(noPrimary.FindPit(kBoardPrimary), nullptr);
    EXPECT_EQ(noPrimary.FindPit(kBoardNone), nullptr);
    EXPECT_EQ(noPrimary.GetMainBoardId(), 20);
    // GetPrimaryBoardId falls back to the first pit when none is primary, while
    // FindPit(kBoardPrimary) above returns null for the same security. Code that must know whether
    // a primary pit exists has to ask FindPit.
    EXPECT_EQ(noPrimary.GetPrimaryBoardId(), 20);
    EXPECT_EQ(noPrimary.ResolveBoard(21), 21);
    // An id that no pit has gives kBoardNone; the fallback to the first pit does not apply to
    // ordinary ids.
    EXPECT_EQ(noPrimary.ResolveBoard(22), kBoardNone);

    // Pit 30 arrives first but is stored after 31 and 32. Of the two primary pits the one that
    // arrived first wins, so both special ids give 31.
    CSecurityData twoPrimary = MakeSecurity(1, 0, {MakePit(30), MakePit(31, 1, true), MakePit(32, 1, true)});
    EXPECT_EQ(twoPrimary.ResolveBoard(kBoardPrimary), 31);
    EXPECT_EQ(twoPrimary.ResolveBoard(kBoardFirst), 31);  // primary pits come first
    EXPECT_EQ(twoPrimary.GetMainBoardId(), 31);
}

TEST(SecurityBoards, CodesResolveOnMarketOneByTheirPrefix) {
    CSecurityData s =
        MakeSecurity(1, 0, {MakePit(1, 1, true, "TQBR"), MakePit(2, 1, false, "PSEQ"), MakePit(3, 1, false, "SMAL")});
    std::string out;
    EXPECT_TRUE(s.ResolveBoardCode("SMAL", out));
    EXPECT_EQ(out, "SMAL");
    // No pit has this code, so the one sharing its first two letters is taken: TQXX gives TQBR,
    // and below PSAU gives PSEQ. RPMO and ZZZZ share a prefix with no pit and fail.
    EXPECT_TRUE(s.ResolveBoardCode("TQXX", out));
    EXPECT_EQ(out, "TQBR");
    EXPECT_TRUE(s.ResolveBoardCode("PSAU", out));
    EXPECT_EQ(out, "PSEQ");
    EXPECT_FALSE(s.ResolveBoardCode("RPMO", out));
    EXPECT_FALSE(s.ResolveBoardCode("ZZZZ", out));
    // The pits are unchanged, so the different answer comes from the market alone: off market 1 an
    // unknown code yields the primary pit's code instead of a failure.
    s.m_byMarket = 4;
    EXPECT_TRUE(s.ResolveBoardCode("ZZZZ", out));
    EXPECT_EQ(out, "TQBR");
    EXPECT_EQ(s.FindBoardByCode(""), 1);  // an empty code finds the primary pit
    // Unlike ResolveBoardCode, this lookup has no fallback for an unknown code, even on market 4.
    EXPECT_EQ(s.FindBoardByCode("NONE"), kBoardNone);
}

TEST(SecurityBoards, TransactionKindsMapToBitsAndBack) {
    // The mapping is not one to one: 0x001, 0x080 and 0x200 all give kind 1. When several bits are
    // set one of them decides, as in 0x006, where 0x002 gives 4 and 0x004 alone would have given
    // 5. No bits give 0.
    struct Case {
        uint16_t kinds;
        uint16_t kind;
    } cases[] = {{0x001, 1},  {0x080, 1},  {0x200, 1},  {0x002, 4},  {0x004, 5}, {0x020, 12}, {0x040, 14},
                 {0x100, 21}, {0x400, 26}, {0x800, 27}, {0x008, 10}, {0x000, 0}, {0x006, 4}};
    for (const Case& c : cases) EXPECT_EQ(MakePit(1, c.kinds).GetTransactionKind(), c.kind) << c.kinds;
    // Kind 19 has the same mask as kind 1, so a mask turned back into a kind need not return the
    // kind it came from.
    EXPECT_EQ(BoardKindMaskOf(19), kBoardKindOrder);
    EXPECT_EQ(BoardKindMaskOf(13), kBoardKindExpiration);
    EXPECT_EQ(BoardKindMaskOf(25), 25);  // no row: its own mask

    // Placed as 3 (bit 1 alone), 2 (bit 1 with 0x80), 1 (no bit 1).
    CSecurityData s = MakeSecurity(1, 0, {MakePit(1, 0x2), MakePit(2, 0x81, false, "AUC1"), MakePit(3, 0x1)});
    EXPECT_EQ(BoardOrder(s), (std::vector<uint16_t>{3, 2, 1}));
    // Pits 3 and 2 both have bit 0x1; the scan follows the stored order, so 3 is found first
    // although it was placed last.
    EXPECT_EQ(s.FindBoardForKind(1, false, false), 3);
    EXPECT_EQ(s.FindBoardForKind(4, false, false), 1);
    EXPECT_EQ(s.FindBoardForKind(4, true, false), 3);      // fallback: the first pit whatever its bits
    EXPECT_EQ(s.FindBoardForKind(0x82, false, false), 2);  // no row: 0x82 is the mask, 0x80 matches pit 2 first
    EXPECT_EQ(s.FindBoardForKind(21, false, false), kBoardNone);
    // Both pits have bit 0x1, yet with the last argument set neither is taken as a direct match.
    // The fallback then returns the later one, 5, and without the fallback the result is
    // kBoardNone.
    CSecurityData auctions = MakeSecurity(1, 0, {MakePit(4, 0x201), MakePit(5, 0x81)});
    EXPECT_EQ(auctions.FindBoardForKind(1, true, true), 5);  // the last auction board remembered
    EXPECT_EQ(auctions.FindBoardForKind(1, false, true), kBoardNone);
}

TEST(SecurityRules, MarketSetsAndKindNames) {
    EXPECT_TRUE(IsForeignMarket(12));
    EXPECT_FALSE(IsForeignMarket(11));
    EXPECT_TRUE(IsSecuritiesMarket(3));
    EXPECT_FALSE(IsSecuritiesMarket(4));
    EXPECT_TRUE(IsPermissionMarket(15));
    EXPECT_FALSE(IsPermissionMarket(14));
    EXPECT_STREQ(CSecurityData::GetKindName(0), "SHARE");
    EXPECT_STREQ(CSecurityData::GetKindName(16), "SWAP");
    // A kind without a name yields a printable text, not a null pointer.
    EXPECT_STREQ(CSecurityData::GetKindName(17), "ERROR");
    CSecurityData s;
    // One record is reused with only m_byMarket changed, so the answer must follow the field at
    // each call and not a value kept from before.
    for (uint8_t m : {4, 5, 14}) {
        s.m_byMarket = m;
        EXPECT_TRUE(s.IsDerivativesMarket());
    }
    s.m_byMarket = 3;
    EXPECT_FALSE(s.IsDerivativesMarket());
}

TEST(SecurityRules, TradeableNeedsStatusAndNoBlock) {
    // Bit 0x1 of the status is enough for the loose check and the strict one also wants 0x2, so
    // 0x1 gives true and false, while 0x2 alone gives false twice. Three rows are blocked despite
    // a full status of 0x3: kind 7 on market 1, market 4 with flag 0x4, and market 14 with
    // m_market14Kind 7. Flag 0x8 lifts the block of 0x4, as 0xC shows.
    struct Case {
        uint8_t market, kind, status, derivFlags, m14kind;
        bool loose, strict;
    } cases[] = {
        {1, 0, 0x1, 0, 0, true, false},    {1, 0, 0x3, 0, 0, true, true},   {1, 7, 0x3, 0, 0, false, false},
        {4, 4, 0x3, 0x4, 0, false, false}, {4, 4, 0x3, 0xC, 0, true, true}, {14, 0, 0x3, 0, 7, false, false},
        {14, 0, 0x3, 0, 1, true, true},    {1, 0, 0x2, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        CSecurityData s;
        s.m_byMarket = c.market;
        s.m_bySecType = c.kind;
        s.m_status = c.status;
        s.m_derivFlags = c.derivFlags;
        s.m_market14Kind = c.m14kind;
        EXPECT_EQ(s.IsTradeable(false), c.loose) << int(c.market) << "/" << int(c.kind);
        EXPECT_EQ(s.IsTradeable(true), c.strict) << int(c.market) << "/" << int(c.kind);
    }
}

TEST(SecurityRules, QuotesTypeByMarketAndKind) {
    // Markets 1 and 12 answer 1 and 2 although the stored type is 0. On market 14 a stored 0 reads
    // as 2 unless the raw value is asked for, and a stored 1 passes through, except for kind 17,
    // which gives 0.
    struct Case {
        uint8_t market, kind, quotesType;
        bool raw;
        uint8_t result;
    } cases[] = {{1, 0, 0, false, 1},  {1, 7, 0, false, 0}, {12, 0, 0, false, 2}, {14, 17, 1, false, 0},
                 {14, 0, 0, false, 2}, {14, 0, 0, true, 0}, {14, 0, 1, false, 1}};
    for (const Case& c : cases) {
        CSecurityData s;
        s.m_byMarket = c.market;
        s.m_bySecType = c.kind;
        s.m_quotesType = c.quotesType;
        EXPECT_EQ(s.GetQuotesType(c.raw), c.result);
    }
}

TEST(SecurityRules, ClassFiltersOfAClientMarket) {
    // A filter opening with ( lists the letters let in, one opening with ) lists those kept out,
    // and one with neither, such as EB, refuses even a letter it contains. A security with no
    // letter therefore passes )B and fails (B. The market is checked too: client market 255 takes
    // a security of market 3, a security of market 0 passes for client market 1, and market 4
    // needs the derivatives flag.
    struct Case {
        uint8_t secMarket, kind, clientMarket, derivatives;
        char letter;
        const char* filter;
        bool allowed;
    } cases[] = {
        {1, 0, 1, 0, 'E', "", true},     {1, 0, 2, 0, 'E', "", false},   {0, 0, 1, 0, 'E', "", true},
        {3, 0, 255, 0, 'E', "", true},   {4, 4, 4, 1, 'F', "", true},    {4, 5, 4, 1, 'O', "", false},
        {4, 5, 1, 1, 'O', "", true},     {4, 4, 4, 0, 'F', "", false},   {1, 0, 1, 0, 'E', "(EB", true},
        {1, 0, 1, 0, 'I', "(EB", false}, {1, 0, 1, 0, 'B', ")B", false}, {1, 0, 1, 0, 'E', ")B", true},
        {1, 0, 1, 0, 0, ")B", true},     {1, 0, 1, 0, 0, "(B", false},   {1, 0, 1, 0, 'E', "EB", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSecurityAllowedOnMarket(c.secMarket, c.kind, c.clientMarket, c.derivatives, c.letter, c.filter),
                  c.allowed)
            << int(c.secMarket) << " " << c.letter << " " << c.filter;
    }
}

TEST(SecurityRules, SignedPricesByBoard) {
    CPit signedPit = MakePit(2);
    signedPit.signPrice = 1;
    CSecurityData s = MakeSecurity(1, 0, {MakePit(1, 1, true), signedPit});
    EXPECT_FALSE(s.IsSignPriceBoard(1));
    EXPECT_TRUE(s.IsSignPriceBoard(2));
    EXPECT_FALSE(s.IsSignPriceBoard(kBoardPrimary));
    // Here kBoardFirst asks whether some board has signed prices. The first pit is 1, which is
    // unsigned, and the answer is still true because of pit 2.
    EXPECT_TRUE(s.IsSignPriceBoard(kBoardFirst));
    EXPECT_FALSE(s.IsSignPriceBoard(9));
    s.m_bySecType = kKindSwap;
    // For a swap the kind decides before any pit is looked up, so even board 9, which has no pit,
    // answers true.
    EXPECT_TRUE(s.IsSignPriceBoard(9));
}

TEST(SecurityRules, OccSymbolsAndPairCurrencies) {
    CSecurityData s;
    s.m_byMarket = 14;
    // An OCC symbol is a root padded with spaces to six characters, six date digits, C or P, and
    // an eight-digit strike. The padding is stripped from the root, so GetOccRoot gives four
    // letters.
    SetFixedChars(s.m_code, "AAPL  250117C00150000");
    EXPECT_TRUE(s.IsOccOption());
    EXPECT_TRUE(s.IsOccCall());
    EXPECT_FALSE(s.IsOccPut());
    std::string root;
    EXPECT_TRUE(s.GetOccRoot(root));
    EXPECT_EQ(root, "AAPL");
    // One letter among the date digits is enough to reject the symbol, though its length and its C
    // are still right.
    SetFixedChars(s.m_code, "AAPL  2501X7C00150000");
    EXPECT_FALSE(s.IsOccOption());

    // Pair currencies are filled for market 14 with this kind; the code is cut into two halves of
    // three letters.
    s.m_market14Kind = 7;
    SetFixedChars(s.m_code, "EURUSD");
    s.InitPairCurrencies();
    EXPECT_EQ(s.m_pairCurrency1, 1);  // EUR
    EXPECT_EQ(s.m_pairCurrency2, 2);  // USD
    // The halves are now EU< and >SD. Neither is a currency code, and both indexes go back to -1
    // instead of keeping EUR and USD from the call before.
    SetFixedChars(s.m_code, "EU<>SD");
    s.InitPairCurrencies();
    EXPECT_EQ(s.m_pairCurrency1, -1);
    EXPECT_EQ(s.m_pairCurrency2, -1);
    s.m_market14Kind = 0;
    SetFixedChars(s.m_code, "EURUSD");
    s.InitPairCurrencies();
    EXPECT_EQ(s.m_pairCurrency1, -1);
}

TEST(SecurityRules, SecondNameAndDisplayCode) {
    CSecurityData s;
    SetFixedChars(s.m_shortName, "Sber");
    // The code is still empty, and the short name is not used in its place.
    EXPECT_EQ(s.DisplayCode(), "????????????");
    // The second name is asked for but empty, so the short name stands in for it.
    EXPECT_EQ(s.GetShortName(true), "Sber");
    SetFixedChars(s.m_secondName, "Sber Call");
    EXPECT_EQ(s.GetShortName(true), "Sber Call");
    EXPECT_EQ(s.GetShortName(false), "Sber");
    SetFixedChars(s.m_code, "SBER");
    EXPECT_EQ(s.GetDisplayName(true, false), "SBER");
}

TEST(SecurityCounters, CountsStayAtLeastOneOrLeave) {
    CSecurityData s = MakeSecurity(1, 0, {MakePit(1, 1, true), MakePit(2)});
    // The counters are created by the first subscription, so Counters() can be null and its users
    // must check; the count methods cope with that themselves.
    EXPECT_EQ(s.Counters(), nullptr);
    EXPECT_TRUE(s.HasNoSubscriptions(kBoardFirst));
    // The first three arguments are changes to the quotation, quotes and all-trades counts, in
    // that order.
    s.AddSubscriptions(1, 1, 1, kBoardPrimary);
    ASSERT_NE(s.Counters(), nullptr);
    EXPECT_EQ(s.GetQuotationsCount(1), 1);
    s.AddSubscriptions(0, 1, 0, 2);
    s.AddSubscriptions(0, 1, 0, 2);
    EXPECT_EQ(s.GetQuotesCount(2), 2);
    EXPECT_EQ(s.GetQuotesCount(kBoardFirst), 2);  // boards, not a sum
    s.AddSubscriptions(-1, -1, -1, kBoardPrimary);
    EXPECT_EQ(s.GetQuotationsCount(1), 0);
    EXPECT_EQ(s.GetAllTradesCount(1), 0);
    // A count that reaches zero is erased, not stored as 0, so the presence of a key means at
    // least one subscription.
    EXPECT_EQ(s.Counters()->quotations.count(1), 0u);
    s.AddSubscriptions(-1, -1, -1, kBoardPrimary);  // nothing to take from
    EXPECT_EQ(s.Counters()->quotations.size(), 0u);
    // Board 2 still has two subscriptions, but it is the only board left, so kBoardFirst gives 1.
    EXPECT_EQ(s.GetQuotesCount(kBoardFirst), 1);
    s.AddSubscriptions(1, 0, 0, kBoardNone);  // unresolved: nothing
    EXPECT_EQ(s.Counters()->quotations.size(), 0u);
    EXPECT_TRUE(s.HasSubscriptions(2));
}

TEST(SecurityCopies, ACopyOwnsItsPitsAndCounters) {
    CSecurityData source = MakeSecurity(1, 0, {MakePit(1, 1, true), MakePit(2)});
    source.AddSubscriptions(1, 0, 0, 1);
    CSecurityData copy = source;
    // The copy's pit and counter are both changed before Free. Shared storage would show in the
    // source as a lot of 99, a count of 2 or an empty list.
    copy.MutablePits()[0].lotSize = 99;
    copy.AddSubscriptions(1, 0, 0, 1);
    copy.Free();
    EXPECT_TRUE(copy.Pits().empty());
    EXPECT_EQ(copy.Counters(), nullptr);
    ASSERT_EQ(source.Pits().size(), 2u);
    EXPECT_EQ(source.Pits()[0].lotSize, 10u);
    EXPECT_EQ(source.GetQuotationsCount(1), 1);
    // MakeSecurity sets neither of these, so they are the values a new security starts with.
    EXPECT_EQ(source.m_baseCoefficient, 10000);
    EXPECT_EQ(source.m_basePercents[2], 100);
}

TEST(SecurityCurrencies, PitCurrenciesInheritTheSecuritys) {
    CPit own = MakePit(2);
    own.currency = 3;
    CPit inherit = MakePit(1, 1, true);
    inherit.currency = kPitCurrencyOfSecurity;
    CSecurityData s = MakeSecurity(1, 0, {inherit, own});
    // The security's currency has to be set before InheritPitCurrency, which resolves pits marked
    // kPitCurrencyOfSecurity against it. Pit 2 names its own currency and keeps 3.
    s.m_currency = 0;
    s.InheritPitCurrency();
    EXPECT_EQ(s.GetBoardCurrency(1), 0);
    EXPECT_EQ(s.GetBoardCurrency(2), 3);
    EXPECT_EQ(s.GetBoardCurrency(9), 0);  // no pit: the security's
    // Pit 2 is in currency 3 and the answer is still false, so one differing non-primary board is
    // not enough; changing the security's own currency below is.
    EXPECT_FALSE(s.HasOtherCurrency());
    s.m_currency = 3;
    EXPECT_TRUE(s.HasOtherCurrency());
}

}  // namespace
