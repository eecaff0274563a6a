// Security values and market data applied to held records: attributes, status,
// deposits, rates, parameter columns with their change counters, quotes, the
// theoretical price and the rights the securities message reports.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include "cache/Securities.h"
#include "cache/rates/CurrencyRates.h"
#include "common/CurrencyDict.h"
#include "risk/OptionMath.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// A vector as wide as the column list with kNoValue in every slot. A test then sets the slots it
// means to send, and a slot left at kNoValue keeps the value the cache already holds for that
// column.
std::vector<int32_t> NoValues() { return std::vector<int32_t>(kColumnIds.size(), kNoValue); }

// GoogleTest builds a new fixture for each test, so changes to the cache never reach the next one.
// Security 1 is a share and security 2 a future on board 4; the tests rely on these kinds because
// deposits are kept for the future and not for the share.
class SecurityValues : public ::testing::Test {
protected:
    void SetUp() override {
        FillLists(cache);
        ASSERT_TRUE(PutSecurity(cache, Record(1, 1, "SBER")));
        CSecurityData future = Record(2, 4, "SiZ5", "Si", {4});
        future.m_bySecType = kKindFuture;
        ASSERT_TRUE(PutSecurity(cache, future));
    }
    // Returns a copy, so a test must call it again after a change to see the new values. The
    // lookup is dereferenced unchecked: the secid has to be held, which is why tests of unknown
    // ids ask the store instead.
    CSecurityData Held(uint16_t secid) { return *cache.securities.GetSecurityData(secid); }
    CacheStores cache;
};

// The steps build on one status byte, so their order matters. On/off 0 leaves 0x0C; on/off 5 then
// gives 0x0C | 0x05 = 0x0D; taking the market permit away clears 0x04 and leaves 0x09; the
// resident bit 0x40 makes it 0x49.
TEST_F(SecurityValues, AttributesSetTheirStatusBits) {
    SetSecAttribute(cache, 1, CSecurityStore::kAttrOnOff, 0);
    EXPECT_EQ(Held(1).m_status, 0x0C);
    SetSecAttribute(cache, 1, CSecurityStore::kAttrOnOff, 5);  // OR-ed in unmasked
    EXPECT_EQ(Held(1).m_status, 0x0D);
    SetSecAttribute(cache, 1, CSecurityStore::kAttrMarketPermit, 0);
    EXPECT_EQ(Held(1).m_status, 0x09);
    SetSecAttribute(cache, 1, CSecurityStore::kAttrResident, 0x40);
    EXPECT_EQ(Held(1).m_status, 0x49);
    // 0x1FF needs nine bits, and 0xFF is what the record keeps.
    SetSecAttribute(cache, 1, CSecurityStore::kAttrCollateral, 0x1FF);
    EXPECT_EQ(Held(1).m_collateralFlag, 0xFF);
    SetSecStatus(cache, 1, CSecurityStore::kStatusShortParam, 0);
    EXPECT_EQ(Held(1).m_status & kStatusShortSales, 0);
    // The margin parameter lands in the second status field, unlike the short sales parameter
    // above, which clears a bit of m_status.
    SetSecStatus(cache, 1, CSecurityStore::kStatusMarginParam, 1);
    EXPECT_EQ(Held(1).m_status2, kStatus2Margin);
    cache.securities.SetSecAttributeWord(1, CSecurityStore::kAttrDefSettleCode, "Y2-longer-than-twelve");
    EXPECT_EQ(FixedCharsView(Held(1).m_defaultSettleCode), "Y2-longer-th");
    SetSecAttribute(cache, 99, CSecurityStore::kAttrOnOff, 1);  // not held: nothing
    EXPECT_FALSE(cache.securities.HasSecurity(99));
}

TEST_F(SecurityValues, TheRateAttributeCountsWithoutAnEventOthersQueueOne) {
    // With a subscriber in place, the count of 0 after the rate change comes from the attribute
    // itself and not from the lack of a listener.
    cache.events.SubscribeEvents({kAllClients, int32_t(kEventSecurity), 1}, 5);
    SetSecAttribute(cache, 1, CSecurityStore::kAttrRate, 1234);
    EXPECT_EQ(Held(1).m_rateValue, 1234);
    EXPECT_EQ(cache.events.GetQueuedEventCount(), 0u);
    SetSecAttribute(cache, 1, 15, 1);  // no field, but an event
    EXPECT_EQ(cache.events.GetQueuedEventCount(), 1u);
    SetSecStatus(cache, 1, 77, 1);  // unknown parameter: nothing at all
    EXPECT_EQ(cache.events.GetQueuedEventCount(), 1u);
}

// The two setters treat negative numbers differently. SetSecurityGO takes -1 as "leave this side":
// after (100, 200) and (-1, 500) the deposits are 100 and 500. SetSecBoardParams goes by its mask
// and stores a negative value as it comes.
TEST_F(SecurityValues, DepositsByKindAndSign) {
    cache.securities.SetSecurityGO(2, CSecurityStore::kAttrGo, 100, 200);
    cache.securities.SetSecurityGO(2, CSecurityStore::kAttrGo, -1, 500);
    EXPECT_EQ(Held(2).m_futBuyDeposit, 100);
    EXPECT_EQ(Held(2).m_futSellDeposit, 500);
    cache.securities.SetSecurityGO(2, 77, 1, 1);  // not the deposit code
    EXPECT_EQ(Held(2).m_futBuyDeposit, 100);
    // Mask 1 selects the buy deposit alone, so -7 is stored while the 9 passed for the sell side
    // is ignored and 500 stays.
    cache.securities.SetSecBoardParams(2, 1, -7, 9, 33, 44);
    EXPECT_EQ(Held(2).m_futBuyDeposit, -7);
    EXPECT_EQ(Held(2).m_futSellDeposit, 500);
    cache.securities.SetSecurityGO(1, CSecurityStore::kAttrGo, 100, 200);  // a share keeps no deposits
    EXPECT_EQ(Held(1).m_futBuyDeposit, 0);
    cache.securities.UpdateSecClose(1, 777);
    EXPECT_EQ(Held(1).m_prevClose, 777);
}

// Each masked parameter lands in the field that the securities message and the
// order valuation read; unmasked fields and a share's deposits stay. The cases
// run in order on the same records.
TEST_F(SecurityValues, MaskedParametersLandInTheirFields) {
    // The deposit and both prices start at the distinct values 11, 12 and 13, so a parameter
    // written to the wrong field, or a field reset by accident, shows up in the first rows.
    CSecurityData option = Record(3, 4, "RI100C", "Opt", {4});
    option.m_bySecType = kKindOption;
    option.m_optBuyerDeposit = 11;
    option.m_minPrice = 12;
    option.m_maxPrice = 13;
    ASSERT_TRUE(PutSecurity(cache, option));
    // As an unsigned number -300 is 4294966996. The deposit is compared in this form, so a clamp
    // to zero or a widened sign would fail the row.
    constexpr uint32_t kMinus300 = static_cast<uint32_t>(-300);
    // The last four members are the whole expected state of the record after the case, including
    // the fields that the case must leave alone.
    struct Case {
        const char* what;
        uint16_t secid;
        bool prices;  // SetSecBoardValue, else SetSecBoardParams
        uint8_t mask;
        uint32_t first;   // buyer's deposit or minimum price
        uint32_t second;  // base coefficient or maximum price
        uint32_t buyerDeposit;
        uint16_t baseCoefficient;
        int32_t minPrice;
        int32_t maxPrice;
    };
    // Expected values carry over from row to row: the option's deposit stays at kMinus300 after
    // the second row, its coefficient at 7500 after the third, and the share's coefficient at 5000
    // after the fourth. A row that is moved or inserted changes what later rows must expect. Bit 4
    // selects the deposit, 128 the coefficient, 16 the minimum and 32 the maximum price.
    const Case cases[] = {
        {"option buyer's deposit", 3, false, 4, 2500, 1, 2500, 10000, 12, 13},
        {"a negative deposit keeps its bits", 3, false, 4, kMinus300, 1, kMinus300, 10000, 12, 13},
        {"base coefficient of an option", 3, false, 128, 5, 7500, kMinus300, 7500, 12, 13},
        {"base coefficient of a share", 1, false, 128, 5, 5000, 0, 5000, 0, 0},
        {"a share has no buyer's deposit", 1, false, 4, 777, 1, 0, 5000, 0, 0},
        {"minimum price", 3, true, 16, 900, 1, kMinus300, 7500, 900, 13},
        {"maximum price", 3, true, 32, 2, 1100, kMinus300, 7500, 900, 1100},
        {"both prices of a share, one negative", 1, true, 16 | 32, static_cast<uint32_t>(-40), 60, 0, 5000, -40, 60},
        {"no price bit", 1, true, 1, 3, 4, 0, 5000, -40, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two setters read the same mask and number pair differently. For SetSecBoardParams
        // the second number is narrowed to 16 bits, so a coefficient in the table must stay below
        // 65536; the two zeros are futures deposits that no row's mask selects.
        if (c.prices)
            cache.securities.SetSecBoardValue(c.secid, c.mask, c.first, c.second);
        else
            cache.securities.SetSecBoardParams(c.secid, c.mask, 0, 0, c.first, static_cast<uint16_t>(c.second));
        const CSecurityData held = Held(c.secid);
        EXPECT_EQ(held.m_optBuyerDeposit, c.buyerDeposit);
        EXPECT_EQ(held.m_baseCoefficient, c.baseCoefficient);
        EXPECT_EQ(held.m_minPrice, c.minPrice);
        EXPECT_EQ(held.m_maxPrice, c.maxPrice);
    }
}

// The return value is the direction of the key column alone: 1 up, -1 down, 0 when the key was not
// sent. The bid keeps its own direction in the record. The first key of 1000 counts as a rise from
// no value, and the close becomes 1000 - 50 = 950.
TEST_F(SecurityValues, ParameterUpdatesCountDirectionsAndTheCloseOnce) {
    auto values = NoValues();
    EXPECT_EQ(UpdateSecParams(cache, 1, values, 1), 0);  // nothing changes but the counter
    EXPECT_EQ(cache.securities.GetValuesVersion(1, 1), 1u);
    values[5] = 1000;  // key (id 14)
    values[6] = 50;    // change (id 15)
    values[3] = 990;   // bid (id 6)
    EXPECT_EQ(UpdateSecParams(cache, 1, values, 1), 1);
    EXPECT_EQ(Held(1).m_prevClose, 950);
    EXPECT_EQ(Held(1).m_keyDirection, 1);
    EXPECT_EQ(Held(1).m_bidDirection, 1);
    values = NoValues();
    values[3] = 980;
    // The primary board resolves to board 1 here. The bid falls from 990 to 980, so its direction
    // turns to -1, while the result is 0 and the key direction stays at 1 because no key was sent.
    EXPECT_EQ(UpdateSecParams(cache, 1, values, kBoardPrimary), 0);  // other columns only
    EXPECT_EQ(Held(1).m_keyDirection, 1);
    EXPECT_EQ(Held(1).m_bidDirection, -1);
    values[5] = 900;
    values[6] = 10;
    // The key falls from 1000 to 900. Deriving the close again would give 900 - 10 = 890, so the
    // 950 below shows that the first one is kept.
    EXPECT_EQ(UpdateSecParams(cache, 1, values, 1), -1);
    EXPECT_EQ(Held(1).m_prevClose, 950);  // derived once only
    std::vector<int32_t> held;
    ASSERT_TRUE(cache.securities.GetColumnValues(1, 1, held));
    EXPECT_EQ(held[5], 900);
    EXPECT_EQ(held[0], kNoValue);
    // Four updates reached board 1, counting the first one, which carried no values, and the one
    // addressed to the primary board.
    EXPECT_EQ(cache.securities.GetValuesVersion(1, 1), 4u);
    EXPECT_EQ(UpdateSecParams(cache, 1, values, 3), 0);  // not one of its boards
    EXPECT_EQ(UpdateSecParams(cache, 99, values, 1), 0);
}

// A last price and a change from the server whose difference leaves 32 bits
// give no close (and no overflow); one that fits is kept.
TEST_F(SecurityValues, ACloseOutsideThirtyTwoBitsIsNotKept) {
    // The close is last minus change. 2147483647 - (-1) is one above the 32-bit range and -5 -
    // 2147483647 = -2147483652 is below it, so both leave the close at 0; 2147483647 - 1 =
    // 2147483646 fits and is kept.
    constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
    const struct {
        int32_t last, change, close;
    } cases[] = {
        {kMax32, -1, 0}, {kNoValue + 1, 2, 0}, {kMax32, kNoValue + 1, 0}, {-5, kMax32, 0}, {kMax32, 1, kMax32 - 1}};
    // Every row gets a record of its own, with secids 10 to 14. A close is derived once per
    // security, so a shared record would carry one row's result into the next.
    uint16_t secid = 10;
    for (const auto& c : cases) {
        ASSERT_TRUE(PutSecurity(cache, Record(secid, 1, ("C" + std::to_string(secid)).c_str())));
        auto values = NoValues();
        values[5] = c.last;
        values[6] = c.change;
        UpdateSecParams(cache, secid, values, 1);
        EXPECT_EQ(Held(secid).m_prevClose, c.close) << c.last << " - " << c.change;
        ++secid;
    }
}

// The board's own column count sets the size of the held values, whatever the caller sends. Three
// values fill columns 0 to 2 and the rest stay at kNoValue; an empty list gives direction 0; five
// values too many are dropped.
TEST_F(SecurityValues, AValueListShorterThanTheBoardsColumnsIsNotReadPastItsEnd) {
    std::vector<int32_t> shortList = {7, 8, 9};
    UpdateSecParams(cache, 1, shortList, 1);
    std::vector<int32_t> held;
    ASSERT_TRUE(cache.securities.GetColumnValues(1, 1, held));
    ASSERT_EQ(held.size(), kColumnIds.size());
    EXPECT_EQ(held[0], 7);
    EXPECT_EQ(held[2], 9);
    for (size_t i = 3; i < held.size(); ++i) EXPECT_EQ(held[i], kNoValue) << i;
    EXPECT_EQ(UpdateSecParams(cache, 1, {}, 1), 0);
    std::vector<int32_t> longList(kColumnIds.size() + 5, 1);
    UpdateSecParams(cache, 1, longList, 1);  // the extra values have no columns
    ASSERT_TRUE(cache.securities.GetColumnValues(1, 1, held));
    EXPECT_EQ(held.size(), kColumnIds.size());
}

// The parameter update brings the counter to 1 and the first cost of 2.5 to 2. Sending 2.5 again
// must not raise it, or readers of the version would see a change where there is none.
TEST_F(SecurityValues, PointCostsCountOnlyWhenTheyChange) {
    UpdateSecParams(cache, 1, NoValues(), 2);
    cache.securities.SetSecBoardDouble(1, 2, 2.5);
    cache.securities.SetSecBoardDouble(1, 2, 2.5);
    EXPECT_EQ(cache.securities.GetValuesVersion(1, 2), 2u);
    EXPECT_DOUBLE_EQ(Held(1).GetPointCost(2, false), 2.5);
    cache.securities.SetSecBoardDouble(1, 9, 1.0);
}

// In a quote, -2 means that this side is unchanged. The entry at 100 is therefore stored with its
// 5, while the one at 101 has nothing to store on either side. Sending 0 for the side that held 5
// takes the whole price out of the table.
TEST_F(SecurityValues, QuotesUpdateTheTableAndTheBookVersion) {
    cache.securities.PutQuote(1, {100, 0, 5, -2}, 1);
    cache.securities.PutQuote(1, {101, 0, -2, -2}, 1);  // nothing stored, still counted
    EXPECT_EQ(cache.securities.GetBookVersion(1, 1), 2u);
    const CSecurity* s = cache.securities.Get(1);
    ASSERT_NE(s, nullptr);
    const CSymbolData* data = s->Symbols().GetData(1);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->m_quotes.size(), 1u);
    EXPECT_EQ(data->m_quotes.at(100), (CQuoteEntry{100, 0, 5, -2}));
    cache.securities.PutQuote(1, {100, 0, 0, -2}, 1);
    EXPECT_TRUE(s->Symbols().GetData(1)->m_quotes.empty());
}

// A rate set on a pair security is stored under the pair's two currencies, the first rate in
// rates1 and the second in rates2. The lookup takes an index for the source and a money id for the
// target, hence the CurrencyIdOf calls.
TEST_F(SecurityValues, PairRatesFillTheTablesOfThePairsCurrencies) {
    CSecurityData pair = Record(3, 14, "EURUSD");
    pair.m_market14Kind = 7;
    ASSERT_TRUE(PutSecurity(cache, pair));
    const CurrencyIndex eur(CurrencyDictionary().GetIndex("EUR", false));
    const CurrencyIndex usd(CurrencyDictionary().GetIndex("USD", false));
    cache.events.SubscribeEvents({kAllClients, int32_t(kEventRate), 1}, 5);
    SetSecurityRate(cache, 3, 1.08);
    SetSecurityRate2(cache, 3, 1.09);
    EXPECT_DOUBLE_EQ(Held(3).m_rate1, 1.08);
    EXPECT_EQ(cache.rates1.GetCrossRate(eur, CurrencyIdOf(usd)), 1.08);
    EXPECT_EQ(cache.rates2.GetCrossRate(eur, CurrencyIdOf(usd)), 1.09);
    // A pair never stored is missing, never 1:1; a currency to itself is 1.
    EXPECT_EQ(cache.rates1.GetCrossRate(usd, CurrencyIdOf(eur)), std::nullopt);
    EXPECT_EQ(cache.rates1.GetCrossRate(eur, CurrencyIdOf(eur)), 1.0);
    EXPECT_EQ(cache.rates1.GetCrossRate(eur, MoneyId(0)), std::nullopt);  // money id 0: no pair
    EXPECT_EQ(cache.rates1.GetCrossRate(eur, MoneyId(9)), std::nullopt);
    const auto& events = cache.events.GetQueuedEvents();
    // Two rates were set, yet one event is queued, and it carries the second rate, 1.09.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventRate);
    EXPECT_STREQ(events[0].Body<CRateEventBody>()->currency1.data(), "EUR");
    EXPECT_STREQ(events[0].Body<CRateEventBody>()->currency2.data(), "USD");
    EXPECT_DOUBLE_EQ(events[0].Body<CRateEventBody>()->rate, 1.09);

    SetSecurityRate(cache, 99, 5.0);  // not held: no table changes
    EXPECT_EQ(cache.rates1.Size(), 1u);
    // A security held in euro finds its rate through the pair stored above: its currency is the
    // source, the money id the target. m_currency takes the dictionary index, not the money id.
    CSecurityData euro = Record(4, 1, "EURB");
    euro.m_currency = eur.value;
    ASSERT_TRUE(PutSecurity(cache, euro));
    EXPECT_EQ(GetSecToMoneyRate(cache, 4, CurrencyIdOf(usd)), 1.08);
    EXPECT_EQ(GetSecToMoneyRate2(cache, 4, CurrencyIdOf(usd)), 1.09);
    EXPECT_EQ(GetSecToMoneyRate(cache, 99, CurrencyIdOf(usd)), std::nullopt);
    EXPECT_EQ(GetSecToMoneyRate(cache, 4, MoneyId(0)), std::nullopt);
    // A stored rate of 0.0 is a value and comes back as such; a missing pair is nullopt. Callers
    // have to tell the two apart before they multiply or divide.
    PutPairRate(cache, 1, eur, usd, 0.0);
    EXPECT_EQ(cache.rates1.GetCrossRate(eur, CurrencyIdOf(usd)), 0.0);

    // A new session starts without the last one's rates: after a reconnect the
    // dictionary may give these indexes to other currencies.
    cache.Clear();
    EXPECT_EQ(cache.rates1.GetCrossRate(eur, CurrencyIdOf(usd)), std::nullopt);
    EXPECT_EQ(cache.rates2.GetCrossRate(eur, CurrencyIdOf(usd)), std::nullopt);
}

// A money id is the dictionary index plus one, so id 3 is index 2, USD. Valid ids run from 1 to 8.
// Ids 0 and 9 both map to index -1, but their codes differ: "N/A" for 0 and an empty text for 9.
TEST(CurrencyRates, IdsIndexesAndCodes) {
    struct Case {
        uint32_t id;
        int32_t index;
        const char* code;
    } cases[] = {{0, -1, "N/A"}, {1, 0, "RUB"}, {3, 2, "USD"}, {8, 7, "MET"}, {9, -1, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(CurrencyIndexOf(MoneyId(c.id)), CurrencyIndex(c.index));
        EXPECT_EQ(CurrencyCodeOfId(MoneyId(c.id)), c.code);
    }
    // On the way back, an index on either side of the range 0 to 7 becomes money id 0, which the
    // rate lookups treat as no pair.
    EXPECT_EQ(CurrencyIdOf(CurrencyIndex(-1)), MoneyId(0));
    EXPECT_EQ(CurrencyIdOf(CurrencyIndex(8)), MoneyId(0));
    EXPECT_EQ(CurrencyIdOf(CurrencyIndex(7)), MoneyId(8));
    EXPECT_EQ(CurrencyCodeOf(CurrencyIndex(0)), "RUB");
    EXPECT_EQ(CurrencyCodeOf(CurrencyIndex(-1)), "");
    EXPECT_EQ(CurrencyCodeOf(CurrencyIndex(-2)), "");
    // The two kinds of number are not interchangeable.
    static_assert(!std::is_convertible_v<MoneyId, CurrencyIndex>);
    // Mixing the two up would be off by one and still look like a valid currency, so the compiler
    // has to reject it, and plain integers need an explicit conversion too.
    static_assert(!std::is_convertible_v<CurrencyIndex, MoneyId>);
    static_assert(!std::is_convertible_v<int32_t, CurrencyIndex>);
    static_assert(!std::is_convertible_v<uint32_t, MoneyId>);
    CRateTable table;
    const CurrencyIndex rub(0), eur(1), usd(2);
    EXPECT_EQ(table.Find(rub, eur), std::nullopt);
    // A second Put for the same pair replaces the first, and both ways of asking, by index and by
    // money id, see 3.0.
    table.Put(rub, eur, 2.0);
    table.Put(rub, eur, 3.0);
    EXPECT_EQ(table.Find(rub, eur), 3.0);
    EXPECT_EQ(table.GetCrossRate(rub, CurrencyIdOf(eur)), 3.0);
    EXPECT_EQ(table.GetCrossRate(rub, CurrencyIdOf(usd)), std::nullopt);
}

// An unknown security answers kRightsUnknown, which is not the same as having no rights. The later
// steps keep the attributes set before them: the market permit is still off when the client is
// asked about.
TEST_F(SecurityValues, RightsOfTheSecurityAloneOrOfAClient) {
    EXPECT_EQ(GetSecurityRights(cache, 99), kRightsUnknown);
    EXPECT_EQ(GetSecurityRights(cache, 1), kRightTradeable | kRightMarketOrders | kRightShortSales);
    EXPECT_TRUE(IsSecurityTradeable(cache, 1));
    EXPECT_TRUE(HasMarketPermit(cache, 1));
    SetSecAttribute(cache, 1, CSecurityStore::kAttrMarketPermit, 0);
    EXPECT_FALSE(HasMarketPermit(cache, 1));
    SetSecAttribute(cache, 1, CSecurityStore::kAttrOnOff, 1);
    EXPECT_FALSE(IsSecurityTradeable(cache, 1));  // the strict test needs both trading bits
    CRightsClient spot;
    spot.tradingFlag = 1;
    SetSecAttribute(cache, 1, CSecurityStore::kAttrOnOff, 3);
    // For this client the tradeable right alone is left. Short sales, which the security reported
    // without a client, drop out, and the extra byte 0x10 below then removes the last right.
    EXPECT_EQ(GetSecurityRights(cache, 1, &spot), kRightTradeable);
    const uint8_t none = 0x10;
    EXPECT_EQ(GetSecurityRights(cache, 1, &spot, &none), 0u);
}

// newRate reports whether the call changed the rate: the new rate if it did, kNoValue if not. The
// first call gives 100, the second finds the same 100 and reports kNoValue, and only underlying
// and volatility together yield a real option price.
TEST_F(SecurityValues, TheTheoreticalPriceOfAKind17OptionRefreshesItsRate) {
    CSecurityData option = Record(5, 14, "OPT", "Opt", {4});
    option.m_bySecType = kKindOption17;
    option.m_strike = 100;
    option.m_status |= kStatusCall;
    option.m_expiryDate = 40000;  // far ahead
    ASSERT_TRUE(PutSecurity(cache, option));
    uint32_t newRate = 0;
    auto values = NoValues();
    UpdateSecParams(cache, 5, values, 4, &BlackOptionValue, &newRate);
    EXPECT_EQ(newRate, 100u);  // no underlying or volatility yet: the price 100 ...
    EXPECT_EQ(Held(5).m_rateValue, 100);
    UpdateSecParams(cache, 5, values, 4, &BlackOptionValue, &newRate);
    EXPECT_EQ(newRate, static_cast<uint32_t>(kNoValue));  // ... and then unchanged
    values[8] = 100;                                      // underlying (id 35)
    values[7] = 2000;                                     // volatility (id 24), 20 %
    UpdateSecParams(cache, 5, values, 4, &BlackOptionValue, &newRate);
    // Bounds are tested instead of an exact price: a call is worth more than nothing and less than
    // its underlying, here 100.
    EXPECT_GT(Held(5).m_rateValue, 0);  // an at-the-money call over decades
    EXPECT_LT(Held(5).m_rateValue, 100);
    EXPECT_EQ(uint32_t(Held(5).m_rateValue), newRate);
    // newRate still holds the option's rate here, so this also shows that the call overwrites it
    // for a security of another kind.
    UpdateSecParams(cache, 1, values, 1, &BlackOptionValue, &newRate);  // not kind 17
    EXPECT_EQ(newRate, static_cast<uint32_t>(kNoValue));
}

TEST(OptionPrice, TimeToExpiryIsAtLeastAnHour) {
    CSymbolMap symbols(kColumnIds.size(), 4);
    CValueColumns columns;
    // These are positions in the board's value vector, not column ids: position 8 holds id 35 and
    // position 7 holds id 24.
    columns.underlying = 8;
    columns.volatility = 7;
    EXPECT_EQ(GetOptionPrice(symbols, columns, 0, 0, true, 100, &BlackOptionValue), 100);
    symbols.GetData(4)->m_values[8] = 100;
    symbols.GetData(4)->m_values[7] = 2000;
    double seenYears = 0;
    // The lambda captures nothing, so it passes the years out through this static pointer, which
    // is set anew to the local variable on each run.
    static double* seen = nullptr;
    seen = &seenYears;
    const OptionPriceFn spy = [](uint8_t, int32_t, int32_t, int32_t, double years) {
        *seen = years;
        return int32_t(7);
    };
    const uint64_t expiryDay = 20000;
    // One minute before the end of the expiry day. The remaining 60 seconds are raised to 3600,
    // which gives 3600 / 86400 / 365 years; at the start of the day the full 86400 seconds count,
    // which is 1 / 365.
    const uint64_t lateOnTheDay = (expiryDay + 1) * 86400 - 60;
    EXPECT_EQ(GetOptionPrice(symbols, columns, lateOnTheDay, expiryDay, true, 100, spy), 7);
    EXPECT_DOUBLE_EQ(seenYears, 3600.0 / 365 / 86400);
    EXPECT_EQ(GetOptionPrice(symbols, columns, expiryDay * 86400, expiryDay, true, 100, spy), 7);
    EXPECT_DOUBLE_EQ(seenYears, 1.0 / 365);
}

// A map made with a special id starts without boards. Find resolves such an id while there is
// exactly one board and gives null once a second is added. GetData and the version counter take
// the id literally, so counting on kBoardFirst leaves board 7 at 0.
TEST(SymbolMap, SpecialIdsFindTheOnlyBoardExactAccessorsNever) {
    CSymbolMap symbols(3, kBoardFirst);
    EXPECT_EQ(symbols.Size(), 0u);
    symbols.Add(3, 7);
    EXPECT_NE(symbols.Find(kBoardFirst), nullptr);
    EXPECT_NE(symbols.Find(kBoardPrimary), nullptr);
    EXPECT_EQ(symbols.GetData(kBoardFirst), nullptr);
    symbols.IncValuesVersion(kBoardFirst);
    EXPECT_EQ(symbols.GetValuesVersion(7), 0u);
    symbols.Add(3, 8);
    EXPECT_EQ(symbols.Find(kBoardFirst), nullptr);
    int32_t value = 1;
    // With three columns the valid positions are 0 to 2. A valid column without a value succeeds
    // and hands out kNoValue, while the accessor of the board data below turns the same empty
    // column into 0.
    EXPECT_TRUE(symbols.GetColumnValue(2, &value, 7));
    EXPECT_EQ(value, kNoValue);
    EXPECT_FALSE(symbols.GetColumnValue(3, &value, 7));
    EXPECT_FALSE(symbols.GetColumnValue(-1, &value, 7));
    EXPECT_EQ(symbols.GetData(7)->GetColumnValue(2), 0);
}

// The two quotes at 102 merge into one entry with 2 and 4, because -2 keeps the other side. In the
// report a side that held an amount becomes -1 and an empty side stays 0, so 5 and 0 at price 100
// are reported as -1 and 0.
TEST(SymbolMap, ClearingQuotesReportsTheRemovals) {
    CSymbolMap symbols(1, 3);
    symbols.PutQuote({100, 1, 5, 0}, 3);
    symbols.PutQuote({102, 1, -2, 4}, 3);
    symbols.PutQuote({102, 1, 2, -2}, 3);
    std::vector<CQuoteEntry> removed;
    symbols.ClearQuotes(3, &removed);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0], (CQuoteEntry{100, 1, -1, 0}));
    EXPECT_EQ(removed[1], (CQuoteEntry{102, 1, -1, -1}));
    EXPECT_EQ(symbols.GetBookVersion(3), 0u);
    EXPECT_TRUE(symbols.GetData(3)->m_quotes.empty());
}

}  // namespace
