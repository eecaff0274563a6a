// The EDP rate record the test server sends with the snapshot (event 110),
// byte for byte as written out by hand from its layout: texts ended by a zero
// byte, one market byte, the rate packed (the low four bits, the sign and the
// count of further bytes in the first byte, the rest least significant first);
// and how the market file gives it and the security's price.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testserver/EdpRateEvents.h"
#include "testserver/MarketFile.h"
#include "testserver/SecurityEvents.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(EdpRateEvents, CodeTextsMarketAndPackedRate) {
    EdpRateRecord r;
    r.code = "USD";
    r.securityCode = "USDR";
    r.market = 1;
    r.rate = 905000;  // 0xDCF28: low nibble 8, then 0xF2 0xDC
    EXPECT_EQ(EncodeEdpRate(r), (Bytes{110, 'U', 'S', 'D', 0, 'U', 'S', 'D', 'R', 0, 1, 0x82, 0xF2, 0xDC}));
    // No security: an empty text, market 0; a negative rate carries the sign bit.
    EdpRateRecord bare;
    bare.code = "EUR";
    bare.rate = -1;
    EXPECT_EQ(EncodeEdpRate(bare), (Bytes{110, 'E', 'U', 'R', 0, 0, 0, 0x18}));
}

const char* kMarket = R"(<test-market>
  <markets><market id="1" code="STOCK" name="Equities"/></markets>
  <board-types><board-type id="1" code="MAIN" name="Main"/></board-types>
  <boards><board id="1" market="1" code="CETS" name="Currency" type="1"/></boards>
  <security-types><security-type id="0" code="SHARE" name="Shares"/></security-types>
  <securities>
    <security id="9" code="USDR" type="0" currency="1" decimals="4" boards="1" price="912500"/>
  </securities>
  <edp-rates>
    <edp-rate code="USD" security-code="USDR" market="1" rate="905000"/>
    <edp-rate code="EUR" rate="985000"/>
  </edp-rates>
</test-market>)";

TEST(EdpRatesFile, RecordsInFileOrderAndTheSecuritysPriceInItsRecord) {
    MarketModel m;
    std::string error;
    ASSERT_TRUE(ParseMarket(kMarket, m, error)) << error;
    ASSERT_EQ(m.edpRates.size(), 2u);
    EXPECT_EQ(m.edpRates[0].code, "USD");
    EXPECT_EQ(m.edpRates[0].securityCode, "USDR");
    EXPECT_EQ(m.edpRates[0].market, 1);
    EXPECT_EQ(m.edpRates[0].rate, 905000);
    EXPECT_EQ(m.edpRates[1].securityCode, "");
    EXPECT_EQ(m.edpRates[1].rate, 985000);
    ASSERT_EQ(m.securities.size(), 1u);
    EXPECT_EQ(SecNewOf(m, m.securities[0]).priceValue, 912500);
}

TEST(EdpRatesFile, RefusesWhatTheRecordCannotCarry) {
    for (const char* bad :
         {R"(<edp-rate security-code="USDR"/>)", R"(<edp-rate code="USDXX"/>)",
          R"(<edp-rate code="USD" market="256"/>)", R"(<edp-rate code="USD" stale="1"/>)", R"(<rate code="USD"/>)"}) {
        MarketModel m;
        std::string error;
        EXPECT_FALSE(
            ParseMarket(std::string("<test-market><edp-rates>") + bad + "</edp-rates></test-market>", m, error))
            << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

}  // namespace
