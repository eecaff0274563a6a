// The portfolio commands' security list: what an item may be, what ends the
// list, and which item is reported when one cannot be used.
#include <gtest/gtest.h>

#include "cache/Securities.h"
#include "risk/SecurityList.h"

namespace qxa::test {
namespace {

class SecurityList : public ::testing::Test {
protected:
    void SetUp() override {
        FillLists(s);
        ASSERT_TRUE(PutSecurity(s, Record(10, 1, "SBER")));
        ASSERT_TRUE(PutSecurity(s, Record(11, 1, "GAZP")));
        ASSERT_TRUE(PutSecurity(s, Record(12, 14, "AAPL", "Name", {1})));
    }
    // The secids found, or "bad:" and the item refused.
    std::string Parse(const std::string& list, uint8_t market = 1) {
        std::vector<CSecurityData> found;
        std::string bad;
        const auto onMarket = [market](const CSecurityData& security) { return security.m_byMarket == market; };
        if (!ListedSecurities(s, list, onMarket, found, bad)) return "bad:" + bad;
        std::string ids;
        for (const CSecurityData& security : found) ids += std::to_string(security.m_wSymbol) + " ";
        return ids;
    }
    CacheStores s;
};

TEST_F(SecurityList, ItemsAreBoardAndCodeOfAnAllowedMarket) {
    const std::string longCode(256, 'A');
    const std::string longItem = "TQBR:" + std::string(507, 'A');
    struct Case {
        std::string list;
        std::string expected;
    };
    const Case cases[] = {
        {"TQBR:SBER", "10 "},
        {" TQBR : SBER , SMAL:GAZP", "10 11 "},        // blanks around items and fields
        {"TQBR:SBER\r,TQBR:NONE", "10 "},              // the list ends at a carriage return
        {"TQBR:SBER,TQBR:SBER", "10 10 "},             // named twice, listed twice
        {"TQBR:SBER,,TQBR:GAZP", "bad:"},              // an empty item
        {"", "bad:"},                                  // no item at all
        {"TQBR", "bad:TQBR"},                          // no code
        {"TQBR:SBER:X", "bad:TQBR:SBER:X"},            // a field too many
        {":SBER", "bad::SBER"},                        // no board
        {"TQBR:SBER,TQBR:NONE", "bad:TQBR:NONE"},      // no such security: the first bad item
        {"TQBR:AAPL", "bad:TQBR:AAPL"},                // a market the calculation does not value
        {"TQBR:" + longCode, "bad:TQBR:" + longCode},  // a code longer than any can be
        {longItem, "bad:" + longItem},                 // an item longer than any can be
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.substr(0, 40));
        EXPECT_EQ(Parse(c.list), c.expected);
    }
    EXPECT_EQ(Parse("TQBR:AAPL", 14), "12 ");
}

}  // namespace
}  // namespace qxa::test
