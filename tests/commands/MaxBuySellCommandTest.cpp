// get_max_buy_sell_tplus: how the securities are read (by market and code,
// else by secid), the list the calculation gets, the refusals, and the answer
// matched from the calculation's security rows.
#include "commands/MaxBuySellCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeContext.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "model/ConnectionData.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"
#include "platform/CodePage.h"

using namespace qxa;

namespace {

CSecurityData Security(uint16_t secid, uint8_t market, const char* code, const char* board) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = market;
    SetFixedChars(s.m_code, code);
    CPit p;
    p.m_BoardID = static_cast<uint16_t>(secid + 100);
    SetFixedChars(p.boardCode, board);
    p.primary = 1;
    p.boardKinds = 1;
    s.PlacePit(p);
    return s;
}

CClient Client(uint32_t id, const char* code, uint8_t kind) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    c.m_kind = kind;
    return c;
}

CUnitedSecRow Row(uint8_t market, const char* code, int64_t maxBuy, int64_t maxSell) {
    CUnitedSecRow row;
    row.marketBit = MarketToBit(market, kSecTypeNone);
    row.secCode = code;
    row.maxBuy = maxBuy;
    row.maxSell = maxSell;
    return row;
}

struct Fixture {
    CConnectionData connection;
    CTSCache cache{&connection};
    cmdtest::FakeContext context;
    std::vector<UnitedPortfolioAsk> asks;
    int32_t code = 0;
    std::string calcError;
    CUnitedPortfolio record;

    Fixture() {
        context.cache = &cache;
        cache.Write([](CacheStores& s) {
            PutSecurity(s, Security(1, 1, "SBER", "TQBR"));
            PutSecurity(s, Security(2, 4, "RIZ6", "SPBFUT"));
            PutSecurity(s, Security(3, 0, "IDX", "INDX"));
            PutSecurity(s, Security(4, 15, "A&B", "B<1>"));
            PutSecurity(s, Security(5, 1, "", "TQBR"));
            PutClient(s, Client(1, "C1", 0));
            PutClient(s, Client(2, "MCT", 4));
            PutClient(s, Client(3, "C<\"&>", 0));
            return true;
        });
        record.securities = {Row(1, "SBER", 10, 20), Row(4, "RIZ6", 3, 3), Row(15, "A&B", 5, 6),
                             Row(1, "????????????", 7, 8)};
    }
    bool Run(const char* xml, std::string& message, std::string& output) {
        TiXmlDocument doc;
        doc.Parse(xml);
        return BuildMaxBuySell(
            context, *doc.RootElement(),
            [this](const UnitedPortfolioAsk& ask, std::string& error, std::unique_ptr<CUnitedPortfolio>& out) {
                asks.push_back(ask);
                error = calcError;
                if (code == 0) out = std::make_unique<CUnitedPortfolio>(record);
                return code;
            },
            message, output);
    }
};

std::string Sec(uint16_t secid, uint8_t market, const char* code, int64_t buy, int64_t sell) {
    return "<security secid=\"" + std::to_string(secid) + "\"><market>" + std::to_string(market) +
           "</market><seccode>" + code + "</seccode><maxbuy>" + std::to_string(buy) + "</maxbuy><maxsell>" +
           std::to_string(sell) + "</maxsell></security>";
}

}  // namespace

TEST(MaxBuySell, TheAskedSecuritiesAreListedAndAnsweredOnceEach) {
    const struct {
        const char* name;
        const char* command;
        const char* list;
        std::string answer;
        std::vector<std::string> calls;
    } cases[] = {
        {"no securities: no list, the root alone",
         "<command client=\"C1\"/>",
         "",
         "<max_buy_sell_tplus client=\"C1\"></max_buy_sell_tplus>",
         {}},
        {"a security twice is listed twice and answered once",
         "<command client=\"C1\"><security><market>1</market><seccode>SBER</seccode></security>"
         "<security><market>1x</market><seccode>SBER</seccode></security></command>",
         "TQBR:SBER,TQBR:SBER",
         "<max_buy_sell_tplus client=\"C1\">" + Sec(1, 1, "SBER", 10, 20) + "</max_buy_sell_tplus>",
         {}},
        {"a security found by code: the secid children are not read",
         "<command client=\"C1\"><security><market>15</market><seccode>A&amp;B</seccode></security>"
         "<secid>x</secid></command>",
         "B<1>:A&B",
         "<max_buy_sell_tplus client=\"C1\">" + Sec(4, 15, "A&amp;B", 5, 6) + "</max_buy_sell_tplus>",
         {}},
        {"none found by code: told, then the secids are read; market 4 gives 0 and 0; no code is ????????????",
         "<command client=\"C1\"><security><market>1</market><seccode>NONE</seccode></security>"
         "<security><market>x</market><seccode>SBER</seccode></security>"
         "<security><market>999</market><seccode>SBER</seccode></security>"
         "<security><market>1</market></security><secid>2</secid><secid>3</secid><secid>0005</secid></command>",
         "SPBFUT:RIZ6,TQBR:????????????",
         "<max_buy_sell_tplus client=\"C1\">" + Sec(2, 4, "RIZ6", 0, 0) + Sec(5, 1, "????????????", 7, 8) +
             "</max_buy_sell_tplus>",
         {"error Failed to get symbol. secoode(NONE), market(1)", "error Invalid market value",
          "error Market value is out of range"}},
        {"a hostile client code comes back escaped",
         "<command client=\"C&lt;&quot;&amp;&gt;\"/>",
         "",
         "<max_buy_sell_tplus client=\"C&lt;&quot;&amp;&gt;\"></max_buy_sell_tplus>",
         {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        std::string message, output;
        ASSERT_TRUE(f.Run(c.command, message, output)) << c.name << ": " << output;
        ASSERT_EQ(f.asks.size(), 1u) << c.name;
        EXPECT_EQ(f.asks[0].securityList, c.list) << c.name;
        EXPECT_EQ(f.asks[0].sections, 40u) << c.name;
        EXPECT_EQ(f.asks[0].unionCode, "") << c.name;
        EXPECT_EQ(message, c.answer) << c.name;
        EXPECT_EQ(f.context.calls, c.calls) << c.name;
    }
}

TEST(MaxBuySell, Refusals) {
    const struct {
        const char* command;
        int32_t code;
        const char* calcError;
        std::string refusal;
    } cases[] = {
        {"<command client=\"C1\"><secid>-5</secid></command>", 0, "", "Secid have to be a number."},
        {"<command client=\"C1\"><secid></secid></command>", 0, "", "Secid have to be a number."},
        {"<command client=\"C1\"><secid>9</secid></command>", 0, "", "Wrong secid precified."},
        // Never cut to 16 bits (70000 would be secid 4464).
        {"<command client=\"C1\"><secid>70000</secid></command>", 0, "", "Wrong secid precified."},
        {"<command/>", 0, "", "Client not specified."},
        {"<command client=\"NOBODY\"/>", 0, "", "Wrong client specifited."},
        {"<command client=\"MCT\"/>", 0, "",
         platform::Utf8ToCp1251("Данная команда не может быть выполнена для MCT клиента")},
        {"<command client=\"C1\"/>", -2005, "", "Wrong request parameters"},
        {"<command client=\"C1\"/>", -2000, "Bad list", "Bad list"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.code = c.code;
        f.calcError = c.calcError;
        std::string message, output;
        EXPECT_FALSE(f.Run(c.command, message, output)) << c.command;
        EXPECT_EQ(output, c.refusal) << c.command;
        EXPECT_TRUE(message.empty()) << c.command;
    }
}
