// The security-list queries of the automation interface on a plain
// CacheStores: the derivatives a list selects with their deposits, a client's
// rights on listed securities, and one security's trading values.
#include "cache/queries/SecurityListQueries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cache/ops/SecurityOps.h"
#include "model/MarketBits.h"

using namespace qxa;

namespace {

CPit Pit(uint16_t id, const char* code, uint8_t primary, uint8_t decimals = 0) {
    CPit p;
    p.m_BoardID = id;
    // Unlike a plain copy, snprintf cuts a code that is too long and still ends it with a zero
    // byte.
    std::snprintf(p.boardCode.data(), p.boardCode.size(), "%s", code);
    p.primary = primary;
    p.decimals = decimals;
    return p;
}

CSecurityData Security(uint16_t secid, uint8_t market, uint8_t type, const char* code, const CPit& pit) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = market;
    s.m_bySecType = type;
    SetFixedChars(s.m_code, code);
    s.PlacePit(pit);
    return s;
}

CMarket Market(uint8_t id, const char* name) {
    CMarket m;
    m.id = id;
    SetFixedChars(m.code, name);
    SetFixedChars(m.name, name);
    return m;
}

// ALFA, a share of STOCK; RIZ5, a future, and RI100C, an option, of FORTS.
struct Stores {
    // Each test builds its own instance, so nothing a query leaves behind reaches the next test.
    // Markets go in before the securities that refer to them by id.
    CacheStores s;
    Stores() {
        s.lists.PutMarket(Market(1, "STOCK"));
        s.lists.PutMarket(Market(4, "FORTS"));
        PutSecurity(s, Security(1, 1, 0, "ALFA", Pit(1, "TQBR", 1, 2)));
        CSecurityData future = Security(2, 4, 4, "RIZ5", Pit(10, "FUT", 1));
        // Deposits are held in hundredths, so 150000 is reported as 1500.0. The price limits of
        // this board with 0 decimals come out unchanged, 90000 as 90000.0.
        future.m_futBuyDeposit = 150000;
        future.m_futSellDeposit = 140000;
        future.m_minPrice = 90000;
        future.m_maxPrice = 110000;
        PutSecurity(s, future);
        CSecurityData option = Security(3, 4, 5, "RI100C", Pit(11, "OPT", 1));
        // For an option the sell deposit is reported first, then the buy one, then the buyer's:
        // 5000, 4000 and 300 become 50.0, 40.0 and 3.0. A future has buy before sell and 0 in the
        // third place.
        option.m_optSellDeposit = 5000;
        option.m_optBuyDeposit = 4000;
        option.m_optBuyerDeposit = 300;
        PutSecurity(s, option);
        CClient client;
        client.m_id = 5;
        SetFixedChars(client.m_code, "C1");
        client.m_tradingFlag = 1;
        s.clients.Put(client);
    }
};

std::vector<std::string> Codes(const std::vector<CDepositEntry>& entries) {
    std::vector<std::string> out;
    for (const CDepositEntry& e : entries) out.emplace_back(FixedCharsView(e.code));
    return out;
}

}  // namespace

TEST(DerivativesSelection, ByListText) {
    Stores t;
    struct Case {
        const char* list;
        int32_t result;
        std::vector<std::string> codes;
    };
    // An item is a board code and a security code joined by ':', with '*' matching anything on
    // either side and spaces around the parts ignored. The result does not follow the order of the
    // list: "OPT:*,FUT:*" still gives the future first. A null or empty list selects every
    // derivative.
    const Case cases[] = {
        {nullptr, 0, {"RIZ5", "RI100C"}},
        {"", 0, {"RIZ5", "RI100C"}},
        {"FUT:*", 0, {"RIZ5"}},
        {"OPT:*", 0, {"RI100C"}},
        {"OPT:*,FUT:*", 0, {"RIZ5", "RI100C"}},
        {"FUT:*, OPT : RI100C", 0, {"RIZ5", "RI100C"}},
        {"*:RI100C", 0, {"RI100C"}},
        {"RIZ5", -2005, {}},                              // no ':'
        {"FUT:RIZ5:X", -2005, {}},                        // three parts
        {"TQBR:ALFA", -2005, {}},                         // not of FORTS
        {"FUT:RIZ5,,OPT:RI100C", 0, {"RIZ5", "RI100C"}},  // an empty item is passed over
        {"*:RI100C,OPT:*", 0, {"RI100C"}},                // once in the selection
    };
    for (const Case& c : cases) {
        // The trace needs a text, so the null list is given a name of its own.
        SCOPED_TRACE(c.list ? c.list : "(none)");
        std::vector<CDepositEntry> out;
        std::string error;
        EXPECT_EQ(GetDerivativesDeposits(t.s, c.list, out, error), c.result);
        EXPECT_EQ(Codes(out), c.codes);
        // An error text must be there exactly when the result is not 0.
        EXPECT_EQ(error.empty(), c.result == 0);
    }
}

TEST(DerivativesSelection, TheRefusedItemIsNamed) {
    Stores t;
    std::vector<uint16_t> ids;
    std::string error;
    // The first item is good and the second lacks its ':', so the whole call is refused and the
    // message must quote the second item, together with the name of the parameter.
    EXPECT_EQ(SelectDerivatives(t.s, "FUT:RIZ5,RIZ5", ids, error), -2005);
    EXPECT_NE(error.find("{27}"), std::string::npos);
    EXPECT_NE(error.find("szSecList"), std::string::npos);
    EXPECT_NE(error.find("'RIZ5'"), std::string::npos);
}

TEST(DerivativesSelection, DepositsOfFuturesAndOptions) {
    Stores t;
    std::vector<CDepositEntry> out;
    std::string error;
    ASSERT_EQ(GetDerivativesDeposits(t.s, nullptr, out, error), 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(FixedCharsView(out[0].board), "FUT");
    EXPECT_DOUBLE_EQ(out[0].first, 1500.0);
    EXPECT_DOUBLE_EQ(out[0].second, 1400.0);
    EXPECT_DOUBLE_EQ(out[0].third, 0.0);
    EXPECT_DOUBLE_EQ(out[0].minPrice, 90000.0);
    EXPECT_DOUBLE_EQ(out[1].first, 50.0);
    EXPECT_DOUBLE_EQ(out[1].second, 40.0);
    EXPECT_DOUBLE_EQ(out[1].third, 3.0);
    // Nothing of the kind held: nothing selected.
    CacheStores empty;
    // The list is well formed but matches nothing, which has its own code, -2000, apart from the
    // -2005 of an item that cannot be accepted.
    EXPECT_EQ(GetDerivativesDeposits(empty, "FUT:*", out, error), -2000);
}

TEST(ClientSecurityRights, ClientAndItems) {
    Stores t;
    std::vector<CRightsEntry> out;
    std::string error;
    // An unknown client is refused although the listed security exists, and the message names the
    // client parameter, not the list.
    EXPECT_EQ(GetClientSecurityRights(t.s, "NOBODY", "TQBR:ALFA", out, error), -2005);
    EXPECT_NE(error.find("szClient"), std::string::npos);
    // Emptied so that the later search for the list parameter cannot match text left by the
    // earlier failure.
    error.clear();
    EXPECT_EQ(GetClientSecurityRights(t.s, "C1", "TQBR:ALFA,FUT:RIZ5", out, error), 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(FixedCharsView(out[1].code), "RIZ5");
    // Rights may use the four lowest bits, values 0 to 15; a result of 16 or more would fail here.
    EXPECT_EQ(out[0].rights & ~15u, 0u);
    EXPECT_EQ(GetClientSecurityRights(t.s, "C1", "ALFA", out, error), -2005);
    EXPECT_NE(error.find("szSecList"), std::string::npos);
    // A list of no item names an empty one.
    EXPECT_EQ(GetClientSecurityRights(t.s, "C1", "", out, error), -2005);
    // The empty list is an error here, while the derivatives query takes it as a request for
    // everything. The message quotes the empty name as two apostrophes.
    EXPECT_NE(error.find("''"), std::string::npos);
}

TEST(SecurityTradingInfo, ByMarketBitAndCode) {
    Stores t;
    uint8_t decimals = 0;
    int32_t first = 0, second = 0;
    std::string error;
    // The market is passed as its bit, not its id. The 2 decimals expected are those of ALFA's
    // board, and the starting 0 makes sure that the call has written them.
    EXPECT_EQ(GetSecurityTradingInfo(t.s, "ALFA", MarketToBit(1, kSecTypeNone), decimals, first, second, error), 0);
    EXPECT_EQ(decimals, 2);
    // A bit value of 0 names no market, so the call fails on the market even though the code ALFA
    // exists.
    EXPECT_EQ(GetSecurityTradingInfo(t.s, "ALFA", 0, decimals, first, second, error), -2005);
    EXPECT_NE(error.find("Market"), std::string::npos);
    error.clear();
    // Now the market is good and the code unknown, so the message must name the code parameter
    // instead.
    EXPECT_EQ(GetSecurityTradingInfo(t.s, "NONE", MarketToBit(1, kSecTypeNone), decimals, first, second, error), -2005);
    EXPECT_NE(error.find("szSecCode"), std::string::npos);
    EXPECT_NE(error.find("{10}"), std::string::npos);
}
