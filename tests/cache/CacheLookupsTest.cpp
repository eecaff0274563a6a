// Look-ups and copies of the cache's records: board types by id, a market's
// third flag, the markets the rules single out, the theoretical price, a
// board's quote table and the security keys by their subscriptions.
#include "cache/queries/CacheLookups.h"

#include <gtest/gtest.h>

#include "Securities.h"

using namespace qxa;

namespace {

CBoardType BoardType(uint8_t id, const char* name, const char* code) {
    CBoardType type;
    type.id = id;
    SetFixedChars(type.name, name);
    SetFixedChars(type.code, code);
    return type;
}

TEST(CacheLookups, BoardTypesById) {
    CacheStores s;
    s.lists.PutBoardType(BoardType(0, "Main market", "MAIN"));
    s.lists.PutBoardType(BoardType(3, "Negotiated deals", "NEG"));  // slots 1 and 2 are gaps
    const struct {
        uint8_t id;
        bool found;
        const char* name;
        const char* code;
    } cases[] = {
        {0, true, "Main market", "MAIN"}, {3, true, "Negotiated deals", "NEG"}, {1, false, "kept", "kept"},
        {2, false, "kept", "kept"},       {4, false, "kept", "kept"},           {255, false, "kept", "kept"},
    };
    for (const auto& c : cases) {
        std::string name = "kept", code = "kept";
        EXPECT_EQ(GetBoardTypeName(s, c.id, name), c.found) << int(c.id);
        EXPECT_EQ(GetBoardTypeCode(s, c.id, code), c.found) << int(c.id);
        EXPECT_EQ(name, c.name) << int(c.id);
        EXPECT_EQ(code, c.code) << int(c.id);
    }
}

TEST(CacheLookups, TheThirdFlagOfAMarket) {
    CacheStores s;
    CMarket market;
    market.id = 2;
    market.thirdByte = 7;
    s.lists.PutMarket(market);
    EXPECT_EQ(GetMarketFlag3(s, 2), 7);
    EXPECT_EQ(GetMarketFlag3(s, 1), 0);  // a gap
    EXPECT_EQ(GetMarketFlag3(s, 3), 0);  // beyond the list
}

TEST(CacheLookups, TheMarketsTheRulesSingleOut) {
    CacheStores s;
    s.session.SetServerFlagLetters("AK");
    const struct {
        uint8_t market;
        char letter;
        bool checked;
    } cases[] = {
        {1, 0, true},     {7, 'A', true},   {14, 0, true}, {14, 'B', true},
        {14, 'A', false}, {14, 'K', false}, {0, 0, false}, {4, 'B', false},
    };
    for (const auto& c : cases) {
        CSecurityData security;
        security.m_byMarket = c.market;
        security.m_classLetter = c.letter;
        EXPECT_EQ(CheckSecurityMarket(s, security), c.checked) << int(c.market) << " " << c.letter;
    }
}

TEST(CacheLookups, TheTheoreticalPriceOfASecurity) {
    CacheStores s;
    test::FillLists(s);
    CSecurityData share = test::Record(1, 1, "SBER");
    share.m_rateValue = 4321;
    PutSecurity(s, share);
    EXPECT_EQ(GetTheoreticalPrice(s, 1, kTimeNow, nullptr), 4321);
    EXPECT_EQ(GetTheoreticalPrice(s, 2, kTimeNow, nullptr), 100);
}

TEST(CacheLookups, ACopyOfTheQuoteTableOfABoard) {
    CacheStores s;
    test::FillLists(s);
    PutSecurity(s, test::Record(1, 1, "SBER", "Name", {1, 2}));
    s.securities.PutQuote(1, CQuoteEntry{1000, 0, 5, 0}, 1);
    s.securities.PutQuote(1, CQuoteEntry{1010, 0, 0, 7}, 1);
    const auto table = CopyQuoteTable(s, 1, 1);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 2u);
    EXPECT_EQ(table->at(1010).sell, 7);
    EXPECT_EQ(CopyQuoteTable(s, 1, kBoardPrimary), table);  // board 1 is the primary
    EXPECT_FALSE(CopyQuoteTable(s, 1, 2));                  // a pit without market data
    EXPECT_FALSE(CopyQuoteTable(s, 1, 3));                  // not a pit of the security
    EXPECT_FALSE(CopyQuoteTable(s, 2, 1));                  // a security not held
}

TEST(CacheLookups, SecurityKeysByTheirSubscriptions) {
    CacheStores s;
    test::FillLists(s);
    PutSecurity(s, test::Record(1, 1, "SBER"));
    PutSecurity(s, test::Record(2, 1, "GAZP"));
    PutSecurity(s, test::Record(3, 0, "ZZZ"));
    s.securities.Get(1)->AddSubscriptions(1, 0, 0, 2);  // quotations on its second board
    s.securities.Get(2)->AddSubscriptions(0, 1, 1, 1);  // quotes and all trades
    const struct {
        int32_t mask;
        std::vector<std::string> listed;  // market:code in key order
    } cases[] = {
        {0, {"0:ZZZ", "1:GAZP", "1:SBER"}},
        {kKeysQuotations, {"1:SBER"}},
        {-kKeysQuotations, {"0:ZZZ", "1:GAZP"}},
        {kKeysQuotes | kKeysAllTrades, {"1:GAZP"}},
        {kKeysQuotations | kKeysQuotes, {"1:GAZP", "1:SBER"}},
        // Without one of the kinds: SBER lacks quotes, GAZP quotations.
        {-(kKeysQuotations | kKeysQuotes), {"0:ZZZ", "1:GAZP", "1:SBER"}},
        {-kKeysAllTrades, {"0:ZZZ", "1:SBER"}},
        {8, {}},  // no kind the keys know
        {INT32_MIN, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> listed;
        for (const CSecurityKey& key : GetSecurityKeys(s, c.mask)) {
            listed.push_back(std::to_string(key.market) + ":" + std::string(FixedCharsView(key.code)));
        }
        EXPECT_EQ(listed, c.listed) << c.mask;
    }
}

}  // namespace
