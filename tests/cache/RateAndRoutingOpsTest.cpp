// The EDP rates by code, record, security and currency index (the rate
// security's price at its decimals once held, else the record's rate), and a
// client's routing texts and schemes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cache/ops/ClientOps.h"
#include "cache/ops/RoutingOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/rates/EdpRateOps.h"
#include "common/CurrencyDict.h"
#include "model/FixedChars.h"
#include "model/Pit.h"

using namespace qxa;

namespace {

// The market and security code here match those of RateSecurity, and that pair is what lets the
// rate find its security once it is put.
CEdpRate Record(const char* code, int32_t rate) {
    CEdpRate r;
    SetFixedChars(r.code, code);
    r.market = 3;
    SetFixedChars(r.secCode, "USDRUB_TOM");
    r.rate = rate;
    return r;
}

// The decimals differ on purpose: the primary pit has 2 and the security's default is 4, so a
// price of 9245 reads as 92.45 only when the pit's decimals are used, and as 0.9245 otherwise.
CSecurityData RateSecurity(int32_t price) {
    CSecurityData s;
    s.m_wSymbol = 50;
    s.m_byMarket = 3;
    SetFixedChars(s.m_code, "USDRUB_TOM");
    s.m_defaultDecimals = 4;
    CPit pit;
    pit.m_BoardID = 9;
    pit.decimals = 2;
    pit.primary = 1;
    s.PlacePit(pit);
    s.m_priceValue = price;
    return s;
}

// Gives the dictionary index of a currency code by trying indexes 0 to 63 in turn, or -1 when none
// matches. The comparison is exact, so case counts here.
int32_t IndexOf(const char* code) {
    for (int32_t i = 0; i < 64; ++i)
        if (std::strcmp(CurrencyDictionary().GetCode(i, false), code) == 0) return i;
    return -1;
}

}  // namespace

TEST(EdpRateOps, TheRecordsRateUntilItsSecurityIsHeldThenThePrice) {
    CacheStores s;
    EXPECT_FALSE(GetEdpRate(s, "USD"));
    EXPECT_FALSE(GetCurrencyRateByCode(s, "USD"));
    s.edpRates.PutEdpRate(Record("USD", 905000));
    // The code is matched without regard to case. With no security held yet, 905000 at 4 decimals
    // gives 90.5.
    ASSERT_TRUE(GetEdpRate(s, "usd"));
    EXPECT_EQ(GetEdpRate(s, "USD")->rate, 905000);
    EXPECT_EQ(GetEdpRate(s, "USD")->decimals, 4);
    EXPECT_DOUBLE_EQ(*GetCurrencyRateByCode(s, "USD"), 90.5);

    PutSecurity(s, RateSecurity(9245));
    // Not linked yet: found by market and code, at its primary board's decimals.
    EXPECT_EQ(GetEdpRate(s, "USD")->rate, 9245);
    EXPECT_EQ(GetEdpRate(s, "USD")->decimals, 2);
    EXPECT_DOUBLE_EQ(*GetCurrencyRateByCode(s, "USD"), 92.45);

    // By a record's code first, else the security's currency code.
    CSecurityData bond;
    SetFixedChars(bond.m_currencyCode, "USD");
    EXPECT_DOUBLE_EQ(*GetCurrencyRateFor(s, nullptr, &bond), 92.45);
    EXPECT_DOUBLE_EQ(*GetCurrencyRateFor(s, "USD", nullptr), 92.45);
    EXPECT_FALSE(GetCurrencyRateFor(s, "", nullptr));
    EXPECT_FALSE(GetEdpRateFor(s, nullptr, nullptr));
    // A code that is given but has no rate ends the search: EUR yields nothing even though the
    // bond's own currency, USD, has a rate.
    EXPECT_EQ(GetEdpRateFor(s, "EUR", &bond), std::nullopt);

    const int32_t usd = IndexOf("USD");
    ASSERT_GE(usd, 0);
    EXPECT_DOUBLE_EQ(*GetCurrencyRateByIndex(s, usd), 92.45);
    EXPECT_EQ(GetEdpRateByIndex(s, usd)->rate, 9245);
    EXPECT_FALSE(GetCurrencyRateByIndex(s, -5));
    EXPECT_FALSE(GetEdpRateByTableIndex(s, 0));  // no such currency number
    EXPECT_FALSE(GetCurrencyRateByTableIndex(s, 9));
}

TEST(RoutingOps, AClientsGroupNamesItsSchemes) {
    CacheStores s;
    CClient client;
    client.m_id = 5;
    // The scheme number 2 is the link: PutRoutingScheme stores its list under the same 2, so
    // client 5 reaches DARK through it.
    client.m_routingScheme = 2;
    SetFixedChars(client.m_code, "C5");
    PutClient(s, client);
    CRoutingScheme dark;
    dark.id = 7;
    SetFixedChars(dark.text, "DARK");
    s.routing.PutRoutingScheme(2, {dark});

    EXPECT_EQ(GetRoutingText(s, 5, 7), "DARK");
    EXPECT_EQ(GetRoutingText(s, 5, 8), std::nullopt);
    EXPECT_EQ(GetRoutingText(s, 6, 7), std::nullopt);  // no such client
    EXPECT_EQ(GetRoutingText(s, 6, 240), "AUTO");      // without any look-up
    EXPECT_EQ(GetRoutingTextByCode(s, "C5", 7), "DARK");
    EXPECT_EQ(GetRoutingTextByCode(s, "", 7), std::nullopt);
    EXPECT_EQ(GetRoutingTextByCode(s, "nobody", 240), "AUTO");
    EXPECT_EQ(GetRoutingIdByCode(s, "C5", "DARK"), 7);
    // Text to id is case-sensitive and not the mirror of id to text: 240 reads back as "AUTO", but
    // only "Auto" gives 240 here. An unmatched text or client gives 0.
    EXPECT_EQ(GetRoutingIdByCode(s, "C5", "Auto"), 240);
    EXPECT_EQ(GetRoutingIdByCode(s, "C5", "AUTO"), 0);
    EXPECT_EQ(GetRoutingIdByCode(s, "nobody", "DARK"), 0);
    EXPECT_EQ(GetRoutingIdByCode(s, "nobody", "Auto"), 240);  // without any look-up
    EXPECT_EQ(GetRoutingIdByCode(s, "", "Auto"), 240);

    CRoutingSchemeList out;
    // Each refusal lacks one condition: the security, then the start-up flag, then the client. The
    // list is filled only when all three hold.
    EXPECT_FALSE(GetRoutingSchemesFor(s, 50, 5, true, out));  // security not held
    PutSecurity(s, RateSecurity(1));
    EXPECT_FALSE(GetRoutingSchemesFor(s, 50, 5, false, out));  // start-up not run
    EXPECT_FALSE(GetRoutingSchemesFor(s, 50, 6, true, out));
    ASSERT_TRUE(GetRoutingSchemesFor(s, 50, 5, true, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, 7);
}
