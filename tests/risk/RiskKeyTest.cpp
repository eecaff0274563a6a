#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "risk/RiskKey.h"

using namespace qxa;

namespace {

constexpr uint8_t kRur = 0;
constexpr uint8_t kEur = 1;
constexpr uint8_t kUsd = 2;

std::string Text(const CRiskKey& k) {
    return "(" + std::to_string(k.kind) + "," + std::to_string(k.currency) + "," + std::to_string(k.market) + "," +
           std::to_string(k.secid) + "," + std::to_string(k.id) + ")";
}

}  // namespace

TEST(RiskKey, TestsTellTheKindsOfEntryApart) {
    struct Case {
        const char* name;
        CRiskKey key;
        bool total, currencyTotal, bit6Clear, marketLevel, security, groupTotal;
    };
    const Case cases[] = {
        {"security holding", {64, kRur, 1, 12, 7}, false, false, false, false, true, false},
        {"money holding", {64, kUsd, 1, 65535, 3}, false, false, false, true, false, false},
        {"derivatives money part", {80, kRur, 4, 65535, 0}, false, false, false, true, false, false},
        {"asset total", {0, kRur, 255, 65535, 7}, false, false, true, false, false, true},
        {"currency total", {64, kUsd, 255, 65535, 0}, false, true, false, false, false, true},
        {"portfolio total", {128, 255, 255, 65535, 0}, true, false, true, false, false, true},
        // Not a currency total without a currency, nor with an asset id.
        {"no currency", {64, 255, 255, 65535, 0}, false, false, false, false, false, true},
        {"with an asset id", {64, kUsd, 255, 65535, 5}, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.key.KindBit7(), c.total);
        EXPECT_EQ(c.key.IsCurrencyTotal(), c.currencyTotal);
        EXPECT_EQ(c.key.KindBit6Clear(), c.bit6Clear);
        EXPECT_EQ(c.key.IsMarketLevel(), c.marketLevel);
        EXPECT_EQ(c.key.HasSecurity(), c.security);
        EXPECT_EQ(c.key.IsGroupTotal(), c.groupTotal);
    }
    const CRiskKey parts(96, kRur, 4, 65535, 0);
    EXPECT_TRUE(parts.KindBit5());
    EXPECT_FALSE(parts.KindBit4());
    EXPECT_TRUE(CRiskKey(80, kRur, 4, 65535, 0).KindBit4());
}

// Within one currency: the currency total, then per asset id its total, its
// money (plain, bit 4, bit 5) and its securities by market and secid; RUR
// before every other currency whatever the indexes; the portfolio total last.
TEST(RiskKey, OrderFilesEachCurrencyAndAssetTogether) {
    const std::vector<CRiskKey> expected = {
        {64, kRur, 255, 65535, 0},           // RUR total
        {0, kRur, 255, 65535, 0x80000000u},  // ids compare signed: 2^31 before 0 and 1
        {64, kRur, 1, 30, 0x80000000u},
        {64, kRur, 1, 65535, 0},   // RUR money without an asset
        {0, kRur, 255, 65535, 1},  // asset 1: its total first
        {64, kRur, 1, 65535, 1},   // then its money: plain, bit 4, bit 5
        {80, kRur, 1, 65535, 1},
        {96, kRur, 1, 65535, 1},
        {64, kRur, 4, 65535, 1},  // money of a later market
        {64, kRur, 1, 5, 1},      // then the securities by market and secid
        {64, kRur, 1, 9, 1},
        {64, kRur, 4, 2, 1},
        {0, kRur, 255, 65535, 2},
        {64, kEur, 255, 65535, 0},  // EUR (index 1) after every RUR key
        {64, kEur, 1, 3, 0},
        {64, kUsd, 255, 65535, 0},
        {0, kUsd, 255, 65535, 1},
        {64, kUsd, 7, 4, 1},
        {128, 255, 255, 65535, 0},  // the portfolio total last
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        for (std::size_t j = 0; j < expected.size(); ++j) {
            EXPECT_EQ(expected[i] < expected[j], i < j) << Text(expected[i]) << " < " << Text(expected[j]);
        }
    }
    // A map files them in that order whatever the order they come in.
    std::vector<CRiskKey> shuffled(expected.rbegin(), expected.rend());
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    std::map<CRiskKey, int> map;
    for (const CRiskKey& k : shuffled) map[k] = 0;
    ASSERT_EQ(map.size(), expected.size());
    std::size_t i = 0;
    for (const auto& [k, v] : map) EXPECT_EQ(k, expected[i++]) << i;
}

TEST(RiskKey, EqualityComparesAllFiveFields) {
    const CRiskKey k(64, kRur, 1, 12, 7);
    EXPECT_EQ(k, CRiskKey(64, kRur, 1, 12, 7));
    EXPECT_FALSE(k == CRiskKey(80, kRur, 1, 12, 7));
    EXPECT_FALSE(k == CRiskKey(64, kUsd, 1, 12, 7));
    EXPECT_FALSE(k == CRiskKey(64, kRur, 4, 12, 7));
    EXPECT_FALSE(k == CRiskKey(64, kRur, 1, 13, 7));
    EXPECT_FALSE(k == CRiskKey(64, kRur, 1, 12, 8));
    EXPECT_EQ(CRiskKey::PortfolioTotal(), CRiskKey(128, 255, 255, 65535, 0));
}
