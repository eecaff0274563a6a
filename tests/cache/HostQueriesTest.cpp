// The cache's queries for an automation host: deposits and rights of listed
// securities, one security's trading values, the transaction results taken
// out, the client rows and the client-facing securities of chosen markets.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Securities.h"
#include "cache/ops/ClientOps.h"
#include "cache/queries/HostQueryRecords.h"
#include "cache/queries/HostRecordQueries.h"
#include "cache/queries/SecurityListQueries.h"
#include "cache/queries/WebSecurityList.h"
#include "model/FixedChars.h"

using namespace qxa;

namespace {

// Copies the characters out, so the string stays valid after the vector holding the entry is gone,
// as in DepositCodes.
std::string CodeOf(const std::array<char, 26>& code) { return std::string(FixedCharsView(code)); }

// The queries with an optional error text, as these cases use them.
int32_t GetDerivativesDeposits(const CacheStores& s, const char* list, std::string* error,
                               std::vector<CDepositEntry>& out) {
    // The cache's function needs a string to write to, so a local one takes the text and is copied
    // out only when the caller gave a pointer. The copy is made on success too, so an old message
    // does not survive in the caller's string. The qxa:: prefix selects the cache's function over
    // this one of the same name.
    std::string text;
    const int32_t result = qxa::GetDerivativesDeposits(s, list, out, text);
    if (error) *error = text;
    return result;
}

int32_t GetClientSecurityRights(const CacheStores& s, const char* client, const char* list, std::string* error,
                                std::vector<CRightsEntry>& out) {
    std::string text;
    const int32_t result = qxa::GetClientSecurityRights(s, client, list, out, text);
    if (error) *error = text;
    return result;
}

// Gathers the three output values so that a table row can state them as {2, 10150, 10100}. The
// zero defaults let a refused row write {}.
struct CSecurityTradingInfo {
    uint8_t decimals = 0;
    int32_t firstValue = 0;
    int32_t secondValue = 0;
};

int32_t GetSecurityTradingInfo(const CacheStores& s, const char* code, uint32_t bit, std::string* error,
                               CSecurityTradingInfo& out) {
    std::string text;
    const int32_t result =
        qxa::GetSecurityTradingInfo(s, code, bit, out.decimals, out.firstValue, out.secondValue, text);
    if (error) *error = text;
    return result;
}

// Market 4 is the derivatives market "FORTS": a future and an option on board
// FUTS; a share on market 1.
class HostQueries : public ::testing::Test {
protected:
    void SetUp() override {
        test::FillLists(s);
        CMarket forts;
        forts.id = 4;
        SetFixedChars(forts.name, "FORTS");
        s.lists.PutMarket(forts);

        CSecurityData future = test::Record(20, 4, "RIH7", "Future", {4});
        future.m_bySecType = kKindFuture;
        // Deposits are stored in hundredths: 150050 is expected back as 1500.50. For a future the
        // buy deposit becomes the entry's first value and the sell deposit its second.
        future.m_futBuyDeposit = 150050;
        future.m_futSellDeposit = 140025;
        future.m_optBuyerDeposit = 900;  // not a future's
        future.m_minPrice = 12345;
        future.m_maxPrice = 13000;
        PutSecurity(s, future);
        CSecurityData option = test::Record(21, 4, "RI100C", "Option", {4});
        option.m_bySecType = kKindOption;
        // An option's entry is laid out differently from a future's: the sell deposit comes first
        // (50.0), the buy deposit second (40.0), and the buyer's deposit fills the third value
        // (3.0), which stays 0 for a future.
        option.m_optSellDeposit = 5000;
        option.m_optBuyDeposit = 4000;
        option.m_optBuyerDeposit = 300;
        PutSecurity(s, option);
        CSecurityData share = test::Record(7, 1, "ALFA");
        // These two reach GetSecurityTradingInfo as its first and second value, in this order and
        // still as integers.
        share.m_priceValue = 10150;
        share.m_rateValue = 10100;
        PutSecurity(s, share);
        CSecurityData closed = test::Record(9, 1, "BETA");
        closed.m_status = kStatusTrading;  // not tradeable by the strict test
        PutSecurity(s, closed);

        CClient client;
        client.m_id = 3;
        client.m_kind = 1;
        client.m_tradingFlag = 1;
        SetFixedChars(client.m_code, "C3");
        PutClient(s, client);
    }
    // Checks the result code itself and returns the codes in the order the query gave them, so a
    // test line can state both at once. A refusal must leave the list empty even when an earlier
    // item was good.
    std::vector<std::string> DepositCodes(const char* list, int32_t expected) {
        std::vector<CDepositEntry> out;
        std::string error;
        EXPECT_EQ(GetDerivativesDeposits(s, list, &error, out), expected) << (list ? list : "null");
        std::vector<std::string> codes;
        for (const auto& e : out) codes.push_back(CodeOf(e.code));
        return codes;
    }
    // The framework builds a new fixture for every test, so a rate or reject put by one test is
    // not seen by another.
    CacheStores s;
};

using Codes = std::vector<std::string>;

TEST_F(HostQueries, DepositsSelectFuturesOptionsAndListedSecurities) {
    // No list at all means every derivative. ALFA and BETA are on market 1 and stay out.
    EXPECT_EQ(DepositCodes(nullptr, 0), (Codes{"RIH7", "RI100C"}));
    EXPECT_EQ(DepositCodes("", 0), (Codes{"RIH7", "RI100C"}));
    EXPECT_EQ(DepositCodes("FUT:*", 0), (Codes{"RIH7"}));
    // RI100C is selected twice, by its code on any board and by OPT:*, but is listed once.
    EXPECT_EQ(DepositCodes("*:RI100C,OPT:*", 0), (Codes{"RI100C"}));
    // The answer does not follow the list: RI100C is asked for first, yet RIH7, with the lower id,
    // comes first.
    EXPECT_EQ(DepositCodes("FUTS:RI100C,*:RIH7", 0), (Codes{"RIH7", "RI100C"}));
    EXPECT_EQ(DepositCodes(",,", kQueryNothingSelected), Codes{});
    // One wrong item refuses the whole list, even after a valid FUT:*. The items fail for having
    // no colon, a board the security is not on, a share where a derivative is needed, a second
    // colon, and no board before the colon.
    for (const char* bad : {"RIH7", "FUT:*,TQBR:RIH7", "*:ALFA", "FUTS:RIH7:X", ":RIH7"})
        EXPECT_EQ(DepositCodes(bad, kQueryBadParameter), Codes{}) << bad;
}

TEST_F(HostQueries, ADepositEntryInCurrencyAndPriceUnits) {
    std::vector<CDepositEntry> out;
    ASSERT_EQ(GetDerivativesDeposits(s, nullptr, nullptr, out), 0);
    ASSERT_EQ(out.size(), 2u);
    const CDepositEntry& future = out[0];
    EXPECT_EQ(std::string(FixedCharsView(future.board)), "FUTS");
    EXPECT_DOUBLE_EQ(future.first, 1500.50);
    EXPECT_DOUBLE_EQ(future.second, 1400.25);
    EXPECT_DOUBLE_EQ(future.third, 0.0);
    EXPECT_DOUBLE_EQ(future.minPrice, 123.45);
    EXPECT_DOUBLE_EQ(future.maxPrice, 130.0);
    const CDepositEntry& option = out[1];
    EXPECT_DOUBLE_EQ(option.first, 50.0);
    EXPECT_DOUBLE_EQ(option.second, 40.0);
    EXPECT_DOUBLE_EQ(option.third, 3.0);
}

TEST_F(HostQueries, ABadItemIsNamedInTheRefusal) {
    std::vector<CDepositEntry> deposits;
    std::string error;
    EXPECT_EQ(GetDerivativesDeposits(s, "FUT:*,RIH7", &error, deposits), kQueryBadParameter);
    // rfind with position 0 can only match at the start, so this tests the prefix, and the message
    // is printed if it differs.
    EXPECT_EQ(error.rfind("{27} ", 0), 0u) << error;
    EXPECT_NE(error.find("'szSecList'"), std::string::npos) << error;
    EXPECT_NE(error.find("'RIH7'"), std::string::npos) << error;

    std::vector<CRightsEntry> rights;
    // An empty item is an error in this query and is quoted as '' in the text, whereas
    // GetDerivativesDeposits skips empty items and answers kQueryNothingSelected for ",,".
    EXPECT_EQ(GetClientSecurityRights(s, "C3", ",", &error, rights), kQueryBadParameter);
    EXPECT_EQ(error.rfind("{27} ", 0), 0u) << error;
    EXPECT_NE(error.find("''"), std::string::npos) << error;
    EXPECT_EQ(GetClientSecurityRights(s, "NOBODY", "*:ALFA", &error, rights), kQueryBadParameter);
    EXPECT_EQ(error.rfind("{8} ", 0), 0u) << error;
    EXPECT_NE(error.find("'szClient'"), std::string::npos) << error;
    // Without a buffer the refusal is the code alone.
    EXPECT_EQ(GetClientSecurityRights(s, "C3", "PSEQ:ALFA", nullptr, rights), kQueryBadParameter);
}

TEST_F(HostQueries, RightsOfTheClientOnListedSecuritiesOfAnyMarket) {
    std::vector<CRightsEntry> out;
    // The rows come as ALFA, BETA, RIH7, ids 7, 9 and 20, although BETA is named first. Market 1
    // and market 4 mix freely, since this query is not limited to derivatives.
    ASSERT_EQ(GetClientSecurityRights(s, "C3", "*:BETA,TQBR:ALFA,FUTS:RIH7", nullptr, out), 0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(CodeOf(out[0].code), "ALFA");
    EXPECT_EQ(std::string(FixedCharsView(out[0].board)), "TQBR");
    EXPECT_EQ(out[0].rights, kRightTradeable | kRightMarketOrders | kRightShortSales);
    EXPECT_EQ(CodeOf(out[1].code), "BETA");
    // A listed security without any rights still gets its row, with 0; it is neither left out nor
    // refused. BETA has none because its status fails the strict trading test.
    EXPECT_EQ(out[1].rights, 0u);
    EXPECT_EQ(CodeOf(out[2].code), "RIH7");
}

TEST_F(HostQueries, TradingInfoOfASecurityOrTheDollarsRate) {
    CEdpRate usd;
    SetFixedChars(usd.code, "USD");
    usd.rate = 925000;
    usd.decimals = 4;
    struct Case {
        const char* code;
        uint32_t bit;
        int32_t result;
        CSecurityTradingInfo info;
        const char* errorStart;
        bool withUsd;
    };
    // Bit 2 stands for market 1 and bit 1 for market 0, while 3 has two bits set and so names no
    // single market. The row order matters: the cache is shared by all rows and a rate once put
    // stays there, so the dollar row that expects a refusal has to run before the one that puts
    // the rate. The last row shows that the rate alone is not enough; the market bit must fit too.
    const Case cases[] = {
        {"ALFA", 2, 0, {2, 10150, 10100}, "", false},
        {"ALFA", 1, kQueryBadParameter, {}, "{10} ", false},  // not on market 0
        {"ALFA", 3, kQueryBadParameter, {}, "{8} ", false},   // not one market's bit
        {"USD000UTSTOM", 16384, kQueryBadParameter, {}, "{10} ", false},
        {"USD000UTSTOM", 16384, 0, {4, 925000, 925000}, "", true},
        {"USD000UTSTOM", 2, kQueryBadParameter, {}, "{10} ", true},
    };
    for (const Case& c : cases) {
        if (c.withUsd) s.edpRates.PutEdpRate(usd);
        CSecurityTradingInfo info;
        std::string error;
        EXPECT_EQ(GetSecurityTradingInfo(s, c.code, c.bit, &error, info), c.result) << c.code << " " << c.bit;
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
        // For a refused row only the code and the start of the message count; the output values
        // are not compared.
        if (c.result != 0) continue;
        EXPECT_EQ(info.decimals, c.info.decimals);
        EXPECT_EQ(info.firstValue, c.info.firstValue);
        EXPECT_EQ(info.secondValue, c.info.secondValue);
    }
    std::string error;
    CSecurityTradingInfo info;
    // When a code is not found on the chosen market, either of the two may be the wrong one, so
    // the message names both parameters.
    GetSecurityTradingInfo(s, "NONE", 2, &error, info);
    EXPECT_NE(error.find("'szSecCode'"), std::string::npos) << error;
    EXPECT_NE(error.find("'Market'"), std::string::npos) << error;
}

TEST(HostRecordQueries, TransactionResultsAreTakenOutByTheirTransaction) {
    CacheStores s;
    // Results are keyed by transaction and kind, so transaction 5 can hold two. They are put as
    // 19, then 2, to show that the answer is sorted by kind and not by arrival.
    for (const auto& [id, kind, text] :
         {std::tuple{5, 19, "moved"}, std::tuple{5, 2, "cancelled"}, std::tuple{7, 1, "refused"}}) {
        CTransactionReject reject;
        reject.message = text;
        reject.quantity = 10;
        reject.securityName = "ALFA";
        s.orders.SetReject({id, static_cast<uint8_t>(kind)}, reject);
    }
    // Transaction 9 has no result, and 1 << 40 does not fit in 32 bits, so it must count as not
    // found and not be shortened to some other id.
    std::vector<uint64_t> ids{7, 9, 5, uint64_t{1} << 40};
    const auto taken = TakeTransactionResults(s, ids);
    ASSERT_TRUE(taken.has_value());
    // The rows follow the order of the ids asked for: 7 first, then the two results of 5, kind 2
    // before kind 19.
    ASSERT_EQ(taken->size(), 3u);
    EXPECT_EQ((*taken)[0].transactionId, 7u);
    EXPECT_EQ((*taken)[0].message, "refused");
    EXPECT_EQ((*taken)[1].kind, 2u);  // a transaction's results in kind order
    EXPECT_EQ((*taken)[2].message, "moved");
    EXPECT_EQ((*taken)[2].securityName, "ALFA");
    // Ids that were answered are removed from the caller's list, and those without a result
    // remain, so the same list can be used to ask again later.
    EXPECT_EQ(ids, (std::vector<uint64_t>{9, uint64_t{1} << 40}));
    EXPECT_TRUE(s.orders.Rejects().empty());
    // Taking also erased the results from the store. With nothing to find the answer is no value,
    // not an empty list, and the ids are left untouched.
    EXPECT_FALSE(TakeTransactionResults(s, ids).has_value());
    EXPECT_EQ(ids.size(), 2u);
}

TEST(HostRecordQueries, ClientRowsInTableOrder) {
    CacheStores s;
    std::vector<CClientInfoShort> rows;
    // The result is the number of rows, so an empty client table gives 0 and is not an error.
    EXPECT_EQ(GetClientRows(s, 0, rows), 0);
    EXPECT_TRUE(rows.empty());
    CUnionRecord u;
    SetFixedChars(u.code, "UNI");
    PutUnion(s, 40, u);
    // B8 goes in first although A2 has the lower id and the lower code, and the rows must keep
    // that order. Only B8 refers to union 40; the 0 of A2 means no union and gives an empty union
    // code.
    for (const auto& [id, code, market, unionId] :
         {std::tuple{8u, "B8", uint8_t{5}, 40u}, std::tuple{2u, "A2", uint8_t{1}, 0u}}) {
        CClient c;
        c.m_id = id;
        c.m_market = market;
        c.m_unionId = unionId;
        c.m_routingScheme = 6;
        SetFixedChars(c.m_code, code);
        PutClient(s, c);
    }
    ASSERT_EQ(GetClientRows(s, 99, rows), 2);
    EXPECT_EQ(std::string(FixedCharsView(rows[0].code)), "B8");
    EXPECT_EQ(rows[0].marketBits, 32u | 16u);  // market 5 trades market 4 too
    EXPECT_EQ(std::string(FixedCharsView(rows[0].unionCode)), "UNI");
    EXPECT_EQ(rows[0].routingScheme, 6);
    EXPECT_EQ(std::string(FixedCharsView(rows[1].code)), "A2");
    EXPECT_EQ(std::string(FixedCharsView(rows[1].unionCode)), "");
}

TEST(WebSecurityList, TheMaskChoosesMarketsAndKinds) {
    CacheStores s;
    test::FillLists(s);
    struct Sec {
        uint16_t id;
        uint8_t market;
        const char* code;
        uint8_t kind;
        uint8_t market14Kind;
    };
    // Each row tests one rule of the mask. FUT, OPT, M14 and ALFA have a bit of their own, and
    // ODD, of kind 6, is counted with the options. The index, EURUSD with its market-14 kind of 7,
    // and the security on market 11 belong to no bit, so they stay out even under the mask with
    // every bit set.
    for (const Sec& x : {Sec{1, 4, "FUT", kKindFuture, 0}, Sec{2, 4, "OPT", kKindOption, 0},
                         Sec{3, 4, "IDX", kKindIndex, 0}, Sec{4, 4, "ODD", 6, 0}, Sec{5, 14, "M14", 0, 0},
                         Sec{6, 14, "EURUSD", 0, 7}, Sec{7, 1, "ALFA", 0, 0}, Sec{8, 11, "NOBIT", 0, 0}}) {
        CSecurityData r = test::Record(x.id, x.market, x.code, "Name", {4});
        r.m_bySecType = x.kind;
        r.m_market14Kind = x.market14Kind;
        PutSecurity(s, r);
    }
    const auto codes = [&](uint32_t mask) {
        // The vector starts with a blank entry, so a query that appended instead of replacing
        // would show an extra empty code.
        std::vector<CWebSecurity> out{CWebSecurity{}};
        EXPECT_EQ(GetWebSecurities(s, mask, out), 0);
        Codes list;
        for (const auto& w : out) list.push_back(CodeOf(w.code));
        return list;
    };
    EXPECT_EQ(codes(16), Codes{"FUT"});
    // ODD precedes OPT although its id is higher: within a market the securities go by code.
    EXPECT_EQ(codes(32), (Codes{"ODD", "OPT"}));
    EXPECT_EQ(codes(8192), Codes{"M14"});
    EXPECT_EQ(codes(2), Codes{"ALFA"});
    EXPECT_EQ(codes(0), Codes{});
    // Markets come in rising order, 1, 4, 14, and codes are sorted inside each one, which is why
    // M14 stands after OPT.
    EXPECT_EQ(codes(0xFFFFFFFF), (Codes{"ALFA", "FUT", "ODD", "OPT", "M14"}));

    // A market-4 kind that is neither future nor option comes as an option, with its own kind.
    std::vector<CWebSecurity> out;
    GetWebSecurities(s, 32, out);
    ASSERT_EQ(out.size(), 2u);
    // The bit says which group the security was chosen with, while the kind keeps the stored value
    // 6, so a client can still tell it from a real option.
    EXPECT_EQ(out[0].marketBit, 32u);
    EXPECT_EQ(out[0].kind, 6);
    EXPECT_EQ(std::string(FixedCharsView(out[0].boardCode)), "FUTS");
    EXPECT_EQ(out[0].lotSize, 10u);
}

}  // namespace
