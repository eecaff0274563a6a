// Record and store operations without a caller in the library: the record
// lists, trades by number, short records, special securities, underlyings and
// option series, subscribed boards, report flags and the small functions.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Securities.h"
#include "cache/stores/CacheFunctions.h"
#include "cache/ops/ClientOps.h"
#include "cache/queries/RecordKeys.h"
#include "cache/stores/RecordLists.h"
#include "cache/ops/MarketDataOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/queries/SymbolDataCopy.h"
#include "cache/ops/TradeOps.h"
#include "model/PackedDate.h"
#include "model/SecRef.h"
#include "model/TradeStop.h"

namespace qxa::test {
namespace {

// Indexes run from 0 in the order of adding, and AddListRecord returns the index it gave.
TEST(ListRecords, IndexesOutsideTheListLeaveTheOutputAlone) {
    CListRecords list;
    CListRecord record{};
    record[0] = 7;
    EXPECT_EQ(list.AddListRecord(record), 0);
    record[0] = 8;
    EXPECT_EQ(list.AddListRecord(record), 1);
    EXPECT_EQ(list.GetListRecordCount(), 2);
    CListRecord out{};
    // The 99 is a marker: a refused read must not write to the output. The indexes -1 and 2 lie
    // just outside the two held records, 0 and 1.
    out[5] = 99;
    for (const int32_t index : {-1, 2}) {
        EXPECT_FALSE(list.GetListRecord(index, out)) << index;
        EXPECT_EQ(out[5], 99);
    }
    ASSERT_TRUE(list.GetListRecord(1, out));
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(list.CopyListRecords().size(), 2u);
    list.Clear();
    EXPECT_EQ(list.GetListRecordCount(), 0);

    CIndexValueList values;
    values.AddIndexValue(CIndexValue{});
    EXPECT_EQ(values.Count(), 1u);
}

TEST(CacheRecords, TradesByNumberReportFlagsShortRecords) {
    CacheStores s;
    FillLists(s);
    // The trade below names security 7, board 1 and client 1, so the security and the client are
    // put before it.
    ASSERT_TRUE(PutSecurity(s, Record(7, 1, "SBER")));
    CClient c;
    c.m_id = 1;
    PutClient(s, c);
    CTradeTrade t;
    t.secId = 7;
    t.boardId = 1;
    t.client = 1;
    t.tradeNo = 500;
    t.side = 'S';
    PutTrade(s, t, nullptr);
    EXPECT_EQ(s.trades.GetByNumber(500)->side, 'S');
    EXPECT_FALSE(s.trades.GetByNumber(501));

    CTradeReport report;
    report.transactionId = 4;
    s.reports.PutReport(report);
    s.reports.SetReportFlag(4, 3);
    // No report has transaction 5, so this flag must go nowhere. Report 4 keeps its 3.
    s.reports.SetReportFlag(5, 9);
    EXPECT_EQ(s.reports.GetReport(4)->flag, 3);

    s.lists.AddShortRecord({});
    EXPECT_EQ(s.lists.ShortRecordCount(), 1u);
    // Clearing the stores must reach both the short records and the list records, which are
    // separate members.
    s.Clear();
    EXPECT_EQ(s.lists.ShortRecordCount(), 0u);
    EXPECT_EQ(s.listRecords.GetListRecordCount(), 0);
    EXPECT_EQ(CheckMultilegOrderForAssets(CMultilegOrder{}), 1);
    EXPECT_EQ(CheckMultilegTradeForAssets(CMultilegTrade{}), 1);
    EXPECT_EQ(QueryOrderRecord(), 0);
}

// Builds a security with a single pit, on board 4. An option's base code is the code of its
// future, and that text is the link the underlying and series look-ups follow; series and option
// kind stay empty for a future.
CSecurityData Derivative(uint16_t id, uint8_t market, uint8_t kind, const char* code, const char* base,
                         const char* series = "", char optionKind = 0) {
    CSecurityData d = Record(id, market, code, "Name", {4});
    d.m_bySecType = kind;
    SetFixedChars(d.m_baseCode, base);
    SetFixedChars(d.m_further2, series);
    d.m_putCall = optionKind;
    return d;
}

// Holds one future (1), two options on it (2 and 3), an option whose future SIZ6 is not held (4)
// and a special share on another market (5). Option 4 shares series A with option 2, so a search
// that ignored the base code would find it by mistake.
class DerivativeSecurities : public ::testing::Test {
protected:
    void SetUp() override {
        FillLists(s);
        ASSERT_TRUE(PutSecurity(s, Derivative(1, 4, 4, "RIZ6", "RTS")));
        ASSERT_TRUE(PutSecurity(s, Derivative(2, 4, 5, "RI100C", "RIZ6", "A", 'C')));
        ASSERT_TRUE(PutSecurity(s, Derivative(3, 4, 5, "RI100P", "RIZ6", "B", 'P')));
        ASSERT_TRUE(PutSecurity(s, Derivative(4, 4, 5, "SI100C", "SIZ6", "A", 'C')));
        CSecurityData share = Record(5, 1, "SBER");
        share.m_special = 1;
        ASSERT_TRUE(PutSecurity(s, share));
    }
    CacheStores s;
};

TEST_F(DerivativeSecurities, UnderlyingsAndSeries) {
    // Starts at a non-zero marker, so the final check for 0 shows that the calls write to it.
    // After the two failed look-ups it must hold 0, not the 77.
    uint32_t value = 77;
    EXPECT_EQ(FixedCharsView(s.securities.GetUnderlyingSecurity(2, &value)->m_code), "RIZ6");
    EXPECT_FALSE(s.securities.GetUnderlyingSecurity(1, &value));  // a future has none
    EXPECT_FALSE(s.securities.GetUnderlyingSecurity(99, &value));
    EXPECT_EQ(value, 0u);

    COptionFamily family;
    EXPECT_TRUE(s.securities.GetOptionSeries(1, &family));
    // Options 2 and 3 are in series A and B, which makes two.
    EXPECT_EQ(family.series.size(), 2u);
    EXPECT_EQ(family.complete, 1);
    EXPECT_FALSE(s.securities.GetOptionSeries(2, nullptr));  // not a future

    struct Case {
        const char* series;
        uint32_t kind;
        std::set<uint16_t> found;
    };
    // An empty series text and a kind of 0 each mean no restriction: with both, options 2 and 3
    // are found, with "A" only 2, with 'P' only 3. Option 4 must stay out of the "A" result
    // because its base is SIZ6.
    for (const Case& c : {Case{"", 0, {2, 3}}, Case{"A", 0, {2}}, Case{"", 'P', {3}}, Case{"Z", 0, {}}}) {
        std::set<uint16_t> out;
        // The result is true exactly when at least one option matched, so the unknown series "Z"
        // gives false and an empty set.
        EXPECT_EQ(s.securities.FindOptionSeries(1, c.series, c.kind, &out), !c.found.empty()) << c.series;
        EXPECT_EQ(out, c.found) << c.series;
    }
    // The output set may be null when only the yes or no matters.
    EXPECT_TRUE(s.securities.FindOptionSeries(1, "", 0, nullptr));
    EXPECT_TRUE(IsFortsFuture(*s.securities.Get(1)));
    EXPECT_TRUE(IsFortsOption(*s.securities.Get(2)));
    EXPECT_FALSE(IsFortsOption(*s.securities.Get(5)));
}

TEST_F(DerivativeSecurities, MarketsSpecialsAndBoards) {
    EXPECT_EQ(s.securities.GetSecurityMarket(5), 1);
    // 255 is the answer for a security that is not held, so it cannot be taken for a real market
    // here.
    EXPECT_EQ(s.securities.GetSecurityMarket(99), 255);
    EXPECT_TRUE(s.securities.IsSecuritySpecial(5));
    EXPECT_FALSE(s.securities.IsSecuritySpecial(1));
    EXPECT_FALSE(s.securities.IsSecuritySpecial(99));
    // The board check passes for a security that is not held, unlike the market and special
    // look-ups above, which report its absence.
    EXPECT_TRUE(s.securities.CheckSecurityBoard(99, 1));

    // Board data is made only for a held security that has a pit on that board. The share has a
    // pit on board 1 but not on 3, and the later steps rely on the data made for board 1.
    EXPECT_FALSE(EnsureSymbolData(s, 5, 3));  // no pit of board 3
    EXPECT_FALSE(EnsureSymbolData(s, 99, 1));
    ASSERT_TRUE(EnsureSymbolData(s, 5, 1));
    EXPECT_TRUE(s.securities.Get(5)->Symbols().Contains(1));

    // Each entry packs the security id in the low 16 bits and the board in the high 16: share 5 on
    // board 1 is 5 + 65536 = 65541. The entry for security 99, which is not held, is passed over.
    SetSubscribedBoards(s, {5u | (1u << 16), 1u | (4u << 16), 99u | (1u << 16)});
    EXPECT_EQ(s.securities.Get(5)->Symbols().IsSubscribed(1), 1);
    EXPECT_EQ(s.securities.Get(1)->Symbols().IsSubscribed(4), 1);
    // The list replaces the earlier one instead of adding to it, so an empty list ends the
    // subscriptions.
    SetSubscribedBoards(s, {});
    EXPECT_EQ(s.securities.Get(5)->Symbols().IsSubscribed(1), 0);

    CSymbolMap& symbols = s.securities.Get(5)->Symbols();
    // Board 65534 stands for the security's only board, so the flag set through it is read back
    // under board 1. Board 9 has no data and gives 0.
    symbols.SetFlag2(65534, 4);
    EXPECT_EQ(symbols.GetFlag2(1), 4);
    EXPECT_EQ(symbols.GetFlag2(9), 0);
    EXPECT_TRUE(symbols.GetOwnTrades(1).empty());
    uint32_t first = 5;
    EXPECT_TRUE(symbols.GetFirstCandleTime(9, 1, &first));  // no data
    EXPECT_TRUE(s.securities.Get(5)->GetSymbolValues(1).has_value());
    EXPECT_FALSE(s.securities.Get(5)->GetSymbolValues(9).has_value());
    EXPECT_EQ(s.securities.Get(5)->GetVolatility(CValueColumns{}), 0);
    EXPECT_EQ(s.securities.Get(5)->GetSlotState(9, 1), 0);
    std::map<uint32_t, CQuoteEntry> quotes;
    EXPECT_EQ(s.securities.Get(5)->UpdateSymbolData(quotes, 1, kQuotesFromTable), 0);
    s.securities.ClearSecurityQuotes(99);  // not held: nothing to do
}

// A share of one board with market data there: quotes, parameter values, an
// own trade and a minute series with history. The security's forwards and the
// cache's copy give that data, and clearing the quotes leaves the rest.
class HeldMarketData : public ::testing::Test {
protected:
    static constexpr uint16_t kShare = 5;
    static constexpr uint16_t kOther = 6;
    static constexpr uint8_t kMinute = 1;
    static constexpr int32_t kVolatilityAt = 7;  // the position of column id 24

    void SetUp() override {
        FillLists(s);
        CCandleKind minute;
        minute.id = kMinute;
        minute.period = 60;
        s.lists.PutCandleKind(minute);
        ASSERT_TRUE(PutSecurity(s, Record(kShare, 1, "SBER", "Sber", {1})));
        ASSERT_TRUE(PutSecurity(s, Record(kOther, 1, "GAZP", "Gazp", {1})));
        // Both securities get the same two quotes, so after one is cleared the other shows that
        // its book was left alone. Two puts also bring each book's version to 2.
        for (const uint16_t secid : {kShare, kOther}) {
            s.securities.PutQuote(secid, {100, 0, 5, -2}, 1);
            s.securities.PutQuote(secid, {101, 3, -2, 7}, 1);
        }
        // A row holds one value per entry of kColumnIds, addressed by position and not by column
        // id. Positions not set here stay kNoValue, which the tests tell apart from a stored
        // figure.
        std::vector<int32_t> values(kColumnIds.size(), kNoValue);
        values[kVolatilityAt] = 2750;
        values[0] = 11;
        UpdateSecParams(s, kShare, values, 1);
        CTradeTrade trade;
        trade.secId = kShare;
        trade.boardId = 1;
        trade.client = 1;
        trade.tradeNo = 500;
        trade.side = 'B';
        trade.price = 10100;
        PutTrade(s, trade, nullptr);
    }
    // Looks the share up anew on each call. It dereferences the result, so it may be used only
    // while the share is held.
    const CSecurity& Share() { return *s.securities.Get(kShare); }
    CacheStores s;
};

TEST_F(HeldMarketData, TheForwardsGiveTheBoardsData) {
    std::map<uint32_t, CQuoteEntry> quotes;
    // The return is the number of quotes copied, and the map is keyed by price, the first field of
    // each quote.
    ASSERT_EQ(Share().UpdateSymbolData(quotes, 1, kQuotesFromTable), 2);
    EXPECT_EQ(quotes[100], (CQuoteEntry{100, 0, 5, -2}));
    EXPECT_EQ(quotes[101], (CQuoteEntry{101, 3, -2, 7}));
    // The entry under 1 is a leftover that must disappear: the copy ends up equal to the two
    // quotes read above, not merged with them.
    std::map<uint32_t, CQuoteEntry> copy{{1, {}}};  // what the caller held goes
    EXPECT_EQ(UpdateSymbolData(s, kShare, 1, copy), 2);
    EXPECT_EQ(copy, quotes);
    EXPECT_EQ(UpdateSymbolData(s, 99, 1, copy), 0);

    const auto values = Share().GetSymbolValues(1);
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), kColumnIds.size());
    EXPECT_EQ((*values)[0], 11);
    EXPECT_EQ((*values)[kVolatilityAt], 2750);
    EXPECT_EQ((*values)[1], kNoValue);

    CValueColumns columns;
    columns.volatility = kVolatilityAt;
    EXPECT_EQ(Share().GetVolatility(columns), 2750);  // board 65534: the only board
    // Position 1 was left at kNoValue in SetUp, so the column setting is plainly what chooses the
    // value read.
    columns.volatility = 1;
    EXPECT_EQ(Share().GetVolatility(columns), kNoValue);  // the stored value, "no value" included

    // Own trades are grouped under a key that includes client and side, and the single trade of
    // SetUp gives a single entry.
    const auto own = Share().Symbols().GetOwnTrades(1);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own.begin()->second.tradeNo, 500);
    EXPECT_EQ(own.begin()->second.price, 10100);
    EXPECT_EQ(own.begin()->first.client, 1);
    EXPECT_EQ(own.begin()->first.side, 'B');
}

TEST_F(HeldMarketData, TheFirstCandleTimeAndTheSlotStateOfASeriesWithHistory) {
    // The first field of each candle is its start time, so the series begins at 120. The 3 passed
    // to the merge becomes the slot state read back below.
    const std::vector<CCandle> block{{120, 1, 2, 3, 1, 4, 5, 0}, {180, 2, 2, 2, 2, 1, 1, 0}};
    ASSERT_TRUE(MergeHistory(s, kShare, 1, kMinute, 7, 3, block, 0));  // a request still running
    EXPECT_EQ(Share().GetSlotState(1, kMinute), 3);
    // 255 means the board has data but no slot of that kind, while 0 is given both for a board
    // without data and for a finished request.
    EXPECT_EQ(Share().GetSlotState(1, 9), 255);      // no slot of that kind
    EXPECT_EQ(Share().GetSlotState(2, kMinute), 0);  // no data on that board
    uint32_t first = 0;
    // The result is not a success flag: it is true while the slot state is 3, although the time is
    // filled in, and also when a board has no data. It turns false once the state is 0.
    EXPECT_TRUE(Share().Symbols().GetFirstCandleTime(1, kMinute, &first));
    EXPECT_EQ(first, 120u);

    // A candle older than the block already held goes in front of it, so the first time moves from
    // 120 back to 60.
    const std::vector<CCandle> older{{60, 9, 9, 9, 9, 1, 1, 0}};
    ASSERT_TRUE(MergeHistory(s, kShare, 1, kMinute, 7, 0, older, 0));  // the request done
    EXPECT_EQ(Share().GetSlotState(1, kMinute), 0);
    first = 0;
    EXPECT_FALSE(Share().Symbols().GetFirstCandleTime(1, kMinute, &first));
    EXPECT_EQ(first, 60u);
    EXPECT_FALSE(Share().Symbols().GetFirstCandleTime(kBoardFirst, kMinute, nullptr));  // the only board
}

TEST_F(HeldMarketData, ClearingASecuritysQuotesEmptiesItsBoardAlone) {
    ASSERT_EQ(Share().Symbols().GetBookVersion(1), 2u);  // one per quote
    // Clearing drops the quotes and sets the book version from 2 back to 0. Code that compares
    // versions must allow for the number going down.
    s.securities.ClearSecurityQuotes(kShare);
    std::map<uint32_t, CQuoteEntry> quotes;
    EXPECT_EQ(Share().UpdateSymbolData(quotes, 1, kQuotesFromTable), 0);
    EXPECT_EQ(Share().Symbols().GetBookVersion(1), 0u);
    EXPECT_EQ(Share().Symbols().GetOwnTrades(1).size(), 1u);  // not market data
    EXPECT_EQ(UpdateSymbolData(s, kOther, 1, quotes), 2);
}

TEST(CacheFunctions, SmallFigures) {
    // Takes the low byte of each argument: 0x34 becomes the high byte and 0xCD the low byte, and
    // the upper bytes 0x12 and 0xAB are dropped.
    EXPECT_EQ(MakeWord16(0x1234, 0xABCD), 0x34CD);
    // A value very close to zero is replaced by 1, whatever its sign, while 0.5 passes unchanged.
    EXPECT_DOUBLE_EQ(NearOneValue(0.00000005), 1.0);
    EXPECT_DOUBLE_EQ(NearOneValue(-0.0000001), 1.0);
    EXPECT_DOUBLE_EQ(NearOneValue(0.5), 0.5);
    // The sign picks the coefficient and the result is positive either way: 10 x 0.2 = 2 for a
    // long amount, 10 x 0.3 = 3 for a short one.
    EXPECT_DOUBLE_EQ(OneCoefficientRisk(10, 0.2, 0.3), 2.0);
    EXPECT_DOUBLE_EQ(OneCoefficientRisk(-10, 0.2, 0.3), 3.0);
    EXPECT_STREQ(YesNoLetter(true), "Y");
    EXPECT_STREQ(YesNoLetter(false), "N");
    EXPECT_EQ(OppositeSide('B'), 'S');
    EXPECT_EQ(OppositeSide('S'), 'B');
    // Any side other than 'B' is answered with 'B', an unknown letter included.
    EXPECT_EQ(OppositeSide('x'), 'B');
    // The text is compared first and the number only decides between equal texts, so {9, "A"}
    // comes before {1, "B"}. Equal keys are not less than each other, as ordered containers
    // require.
    EXPECT_TRUE((CByteTextKey{9, "A"} < CByteTextKey{1, "B"}));
    EXPECT_TRUE((CByteTextKey{1, "A"} < CByteTextKey{2, "A"}));
    EXPECT_FALSE((CByteTextKey{2, "A"} < CByteTextKey{2, "A"}));

    const uint16_t day = PackDate(26, 12, 29);  // 2026-12-29: 20816 days since 1970
    EXPECT_EQ(MakeDateTime(day, 3600, 0), 20816LL * 86400 + 3600);
    // With no first date the third argument supplies the day. The time then loses its whole days:
    // 86460 seconds leaves 60.
    EXPECT_EQ(MakeDateTime(0, 86400 + 60, day), 20816LL * 86400 + 60);
    // With neither date given, the result is just the seconds.
    EXPECT_EQ(MakeDateTime(0, 90, 0), 90);

    CBookLine a;
    a.price = 100;
    a.yield = 1;
    a.quantity = 5;
    a.flags = 2;
    // Yield and quantity may differ and the lines still count as the same record, but a change of
    // flags makes them different.
    CBookLine b = a;
    b.yield = 9;
    b.quantity = 7;
    EXPECT_TRUE(IsSameKeyedRecord(a, b));
    b.flags = 0;
    EXPECT_FALSE(IsSameKeyedRecord(a, b));

    CAsset asset;
    CAssetFigures f;
    f[kFigCondBuy] = 40;
    asset.SetFigures(1, f);
    uint64_t out = 0;
    // Entries of zero bytes flag nothing, so the search fails. Once byte 4 of the second entry is
    // set to 8, the search reaches that entry and returns the 40 stored under kFigCondBuy.
    std::vector<std::array<uint8_t, 8>> entries(2);
    EXPECT_FALSE(FindFlaggedAssetFigure(entries, asset, out));
    entries[1][4] = 8;
    EXPECT_TRUE(FindFlaggedAssetFigure(entries, asset, out));
    EXPECT_EQ(out, 40u);
}

TEST(StopPrices, FromAPercentOfTheBase) {
    const CSecurityData security = Record(7, 1, "SBER");
    EXPECT_EQ(security.RoundToStep(1, 10150.0), 10200);  // the limit goes on the board's price step
    struct Case {
        char side;
        uint32_t base;
        int32_t percent;
        int32_t stop;
        int32_t takeProfit;
        uint8_t present;
    };
    // The percent is in hundredths, so 150 is 1.5%, or 150 on a base of 10000. A buy puts the stop
    // that far above, at 10150, and the take profit twice as far below, at 9700, by the factor
    // 2.0; a sell mirrors both. A percent of 0 leaves both at the base, and a base of 0 gives zero
    // prices and marks the stop as not present.
    for (const Case c : {Case{'B', 10000, 150, 10150, 9700, 1}, Case{'S', 10000, 150, 9850, 10300, 1},
                         Case{'B', 10000, 0, 10000, 10000, 1}, Case{'B', 0, 150, 0, 0, 0}}) {
        // Only the order price goes on the price step. The activation price stays as calculated,
        // so a stop of 10150 activates at 10150 but is ordered at 10200.
        const auto limit = static_cast<int32_t>(security.RoundToStep(1, c.base == 0 ? 0.0 : double(c.stop)));
        CTradeStop stop;
        stop.body.buySell = c.side;
        stop.body.boardId = 1;
        EXPECT_EQ(stop.SetPricesFromPercent(c.base, c.percent, 2.0, security), limit) << c.side << c.base;
        EXPECT_EQ(stop.body.slOrderPrice, limit);
        EXPECT_EQ(stop.body.slActivationPrice, c.stop);
        EXPECT_EQ(stop.body.tpActivationPrice, c.takeProfit);
        EXPECT_EQ(stop.body.slPresent, c.present);
        EXPECT_EQ(stop.level, int32_t(c.base));
    }
}

// Has just the two name fields that GetNameOrSecondName reads.
struct Named {
    std::array<char, 8> name{'A'};
    std::array<char, 8> secondName{};
};

TEST(RecordKeys, SmallKeysAndTests) {
    Named n;
    // The second name is used only when it is asked for and not empty; otherwise the first name is
    // the answer.
    EXPECT_EQ(GetNameOrSecondName(n, true), "A");  // no second name
    n.secondName = {'B'};
    EXPECT_EQ(GetNameOrSecondName(n, true), "B");
    EXPECT_EQ(GetNameOrSecondName(n, false), "A");
    EXPECT_FALSE(IsNeverSet());
    // The board code field holds seven characters and a terminator, so the eighth letter is cut. A
    // null security code becomes an empty text, and the ids start as 65535 and 65280 because only
    // codes were given.
    const CSecRef ref("TQBRLONG", nullptr, 1, 2, 3);
    EXPECT_EQ(ref.secId, 65535);
    EXPECT_EQ(ref.boardId, 65280);
    EXPECT_STREQ(ref.boardCode.data(), "TQBRLON");
    EXPECT_STREQ(ref.secCode.data(), "");
    EXPECT_EQ(ref.value3, 3u);
    CSecBoardKey key;
    key.Fill(1, "SBER", "TQBRLONG");
    EXPECT_STREQ(key.boardCode.data(), "TQBRLON");
    // The second word ranks above the first, so {9, 1} comes before {1, 2}; the first word only
    // decides when the second words are equal.
    EXPECT_TRUE((CWordPairKey{9, 1} < CWordPairKey{1, 2}));
    EXPECT_TRUE((CWordPairKey{1, 2} < CWordPairKey{2, 2}));
    // With only the first count positive the third argument is returned, with both positive the
    // fourth, and with neither positive 0.
    EXPECT_EQ(PositiveCountMask(1, 0, 5, 7), 5);
    EXPECT_EQ(PositiveCountMask(1, 1, 1, 2), 2);
    EXPECT_EQ(PositiveCountMask(-1, 0, 0, 7), 0);

    CacheStores s;
    FillLists(s);
    ASSERT_TRUE(PutSecurity(s, Record(7, 1, "SBER")));
    // An identity can be completed from either end: the id gives the market, and market with code
    // gives the id.
    CSecIdentity byId;
    byId.secId = 7;
    ASSERT_TRUE(NormaliseSecIdentity(s, byId));
    EXPECT_EQ(byId.market, 1);
    CSecIdentity byCode;
    byCode.market = 1;
    SetFixedChars(byCode.code, "SBER");
    ASSERT_TRUE(NormaliseSecIdentity(s, byCode));
    EXPECT_EQ(byCode.secId, 7);
    // The call above filled in id 7, so 65535 is put back to make the look-up go by market and
    // code again. Market 2 has no SBER, hence the failure.
    byCode.secId = 65535;
    byCode.market = 2;
    EXPECT_FALSE(NormaliseSecIdentity(s, byCode));
}

}  // namespace
}  // namespace qxa::test
