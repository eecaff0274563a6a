// The positions message of a client from the cache: its money and security
// lines, the registers they show, the figures they add up, the securities they
// cannot name, and the clients they cannot find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/MoneyPositionElement.h"
#include "output/PositionTexts.h"
#include "output/PositionsKit.h"
#include "output/PositionsMessage.h"
#include "output/SecPositionElement.h"
#include "output/Support.h"

using namespace qxa;
using namespace qxa::test;

namespace {

constexpr uint32_t kClientId = 7;

// Reports are off in default settings and nothing would be written, so the tests switch them on
// here. With micexRegisters each register gets a line of its own instead of one summed line.
PositionSettings On(bool micexRegisters = false) {
    PositionSettings settings;
    settings.enabled = true;
    settings.micexRegisters = micexRegisters;
    return settings;
}

// Money in registers 0 and 1 with a commission: 1000.00 opening, 20.00 paid and 5.00
// received in register 0, order money and a conditional order.
CAsset Money() {
    CAsset asset;
    // Money figures are in hundredths: 100000 is shown as 1000.0 and 50 adds 0.50 to the saldo.
    asset.SetFigures(0, Figures({{kFigOpening, 100000},
                                 {kFigBought, 2000},
                                 {kFigSold, 500},
                                 {kFigBuyReserve, 300},
                                 {kFigCondBuy, 100},
                                 {kFigMoneyIn, 50}}));
    asset.SetFigures(1, Figures({{kFigOpening, 1000}, {kFigBought, 100}}));
    // The commission belongs to the whole asset, not to a register, so the summed line and each
    // register's line all subtract the same 0.25.
    asset.commission = 25;
    return asset;
}

// An empty reg leaves the register element out, as in the summed line. The Russian name is UTF-8
// here, so it can only be compared with text that Body has converted.
std::string MoneyLine(const std::string& reg, const std::string& figures) {
    return "<money_position><currency>RUR</currency><client>C1</client><union>U3</union><markets><market>1</market>"
           "</markets><asset>FOND_MICEX</asset><shortname>Деньги КЦБ ММВБ (RUR)</shortname>" +
           (reg.empty() ? "" : "<register>" + reg + "</register>") + figures + "</money_position>";
}

// Client 7 belongs to union 3, which the cache kit puts in place itself; that is where U3 in the
// expected lines comes from.
struct Positions : ::testing::Test {
    Positions() { c.AddClient(accounttest::Client(kClientId, "C1", 3)); }
    std::string Body(const PositionSettings& settings, bool withEquity = false) {
        const ClientPositionsText text = WriteClientPositions(c.cache, kClientId, settings, withEquity);
        // An unknown client would also give a body without lines, so the flag is checked to keep
        // an expected empty string meaningful.
        EXPECT_TRUE(text.clientKnown);
        return Utf8(text.body);
    }
    PositionsCache c;
};

TEST_F(Positions, MoneyShowsTheFirstThreeRegistersAsOneLineUnlessAskedPerRegister) {
    c.Store(kClientId, CAssetId::Money(kRurIndex), Money());
    // saldo: 1010.00 - 21.00 + 5.00 + 0.50 - 0.25; the order money counts its conditional part.
    EXPECT_EQ(Body(On()), MoneyLine("",
                                    "<saldoin>1010.0</saldoin><bought>21.0</bought><sold>5.0</sold>"
                                    "<saldo>994.25</saldo><ordbuy>4.0</ordbuy><ordbuycond>1.0</ordbuycond>"
                                    "<comission>0.25</comission>"));
    // Register 0 gives 1000.00 - 20.00 + 5.00 + 0.50 - 0.25 = 985.25, and register 1 gives 10.00 -
    // 1.00 - 0.25 = 8.75. Together they make 994.00, not the 994.25 of the summed line, because
    // the commission is taken off twice.
    EXPECT_EQ(Body(On(true)),
              MoneyLine("C",
                        "<saldoin>1000.0</saldoin><bought>20.0</bought><sold>5.0</sold><saldo>985.25</saldo>"
                        "<ordbuy>4.0</ordbuy><ordbuycond>1.0</ordbuycond><comission>0.25</comission>") +
                  MoneyLine("T0",
                            "<saldoin>10.0</saldoin><bought>1.0</bought><sold>0.0</sold><saldo>8.75</saldo>"
                            "<ordbuy>0.0</ordbuy><ordbuycond>0.0</ordbuycond><comission>0.25</comission>"));
}

TEST_F(Positions, RegistersOutsideTheFirstSixAloneShowNoMoney) {
    CAsset onlyLater;
    onlyLater.SetFigures(6, Figures({{kFigOpening, 500}}));
    onlyLater.SetFigures(7, Figures({{kFigOpening, 700}}));
    c.Store(kClientId, CAssetId::Money(kRurIndex), onlyLater);
    EXPECT_EQ(Body(On(true)), "");
    // A position without register 1 has no line of the sum either.
    CAsset noT0;
    noT0.SetFigures(0, Figures({{kFigOpening, 500}}));
    c.Store(kClientId, CAssetId::Money(kRurIndex), noT0);
    EXPECT_EQ(Body(On()), "");
    // The same position does have a line of its own for register 0, so only the summed form
    // depends on register 1.
    EXPECT_NE(Body(On(true)), "");
}

TEST(PositionTexts, MoneyAccountsAreNamedByTheClientsMarket) {
    struct Case {
        uint8_t market;
        const char* asset;
        const char* shortName;
    };
    // Markets 10, 12 and 14 show the second currency passed in, the others the first. Market 4
    // stands for a market without a name, where both texts become the error wording.
    const Case cases[] = {
        {1, "FOND_MICEX", "Деньги КЦБ ММВБ (RUR)"},       {7, "MoneyFOND_SPBEX", "Деньги SPBEX (RUR)"},
        {9, "MoneyFrankfurt", "Money Frankfurt (RUR)"},   {10, "MoneyUSD", "Money US Stock Markets (USD)"},
        {12, "MoneyUSD", "Money US Stock Markets (USD)"}, {14, "MoneyMCT", "Money MCT (USD)"},
        {15, "MoneyETS", "Деньги ЕТС ММВБ (RUR)"},        {4, "unknown_asset (error)", "unknown_asset (error)"},
    };
    for (const Case& k : cases) {
        // Predefined currency ids are not the dictionary indexes that key money positions: USD is
        // 3 here but kUsdIndex is 2.
        const MoneyAssetTexts texts = MoneyAssetTextsOf(k.market, "RUR", PredefinedCurrencyCode(3));
        EXPECT_EQ(texts.asset, k.asset) << int(k.market);
        EXPECT_EQ(Utf8(texts.shortName), k.shortName) << int(k.market);
    }
    // Both ends are covered: id 0 and id 9, the one after MET, give N/A.
    const std::vector<std::string> codes = {"N/A", "RUR", "EUR", "USD", "CNY", "INR", "UAH", "MBC", "MET", "N/A"};
    for (uint32_t id = 0; id < codes.size(); ++id) EXPECT_EQ(PredefinedCurrencyCode(id), codes[id]) << id;
}

TEST_F(Positions, SecurityLinesFollowTheirIdsAndSkipDerivatives) {
    CSecurityData share = MarketSecurity(kShare, kKindShare, "SBER", 1, 2);
    SetFixedChars(share.m_shortName, "Sberbank");
    c.AddSecurity(share);
    c.AddSecurity(MarketSecurity(kFuture, kKindFuture, "SiH4", 2, 0));
    CAsset held;
    // The saldo of a security is taken from the balance figures, unlike that of money, which is
    // worked out from the movements.
    held.SetFigures(0, Figures({{kFigOpening, 10}, {kFigBalance, 10}}));
    held.SetFigures(
        1, Figures({{kFigBought, 3}, {kFigSold, 1}, {kFigBalance, 2}, {kFigBuyReserve, 4}, {kFigSellReserve, 5}}));
    held.SetFigures(6, Figures({{kFigOpening, -2}}));
    c.Store(kClientId, CAssetId::Security(kShare), held);
    // The future gets the same holding as the share, so its absence can only come from its kind.
    c.Store(kClientId, CAssetId::Security(kFuture), held);
    // Registers 0 and 1 are added up: saldoin 10 + 0 and saldo 10 + 2 = 12. The -2 of register 6
    // is shown as saldomin and does not lower saldoin to 8.
    EXPECT_EQ(Body(On()),
              "<sec_position><client>C1</client><union>U3</union><secid>10</secid><market>1</market>"
              "<shortname>Sberbank</shortname><seccode>SBER</seccode><saldoin>10</saldoin>"
              "<saldomin>-2</saldomin><bought>3</bought><sold>1</sold><saldo>12</saldo><ordbuy>4</ordbuy>"
              "<ordsell>5</ordsell></sec_position>");
    const std::string perRegister = Body(On(true));
    EXPECT_NE(perRegister.find("<seccode>SBER</seccode><register>C</register><saldoin>10</saldoin>"),
              std::string::npos);
    // The line of T0 still carries the -2 of register 6 as saldomin, though that register also has
    // its own line, R.
    EXPECT_NE(perRegister.find("<register>T0</register><saldoin>0</saldoin><saldomin>-2</saldomin>"),
              std::string::npos);
    EXPECT_NE(perRegister.find("<register>R</register><saldoin>-2</saldoin>"), std::string::npos);
    EXPECT_EQ(perRegister.find("SiH4"), std::string::npos);
}

TEST_F(Positions, AnUnknownSecurityIsShownWithQuestionMarksAndLeftForTheNextPoll) {
    CAsset held;
    held.SetFigures(1, Figures({{kFigBalance, 5}}));
    // No security is added under this id, so the writer has only the number to show: market 0 and
    // question marks for both names.
    c.Store(kClientId, CAssetId::Security(kUnknown), held);
    RecordingHost host;
    // Sending, unlike WriteClientPositions, wraps the lines in the positions tags and hands them
    // to the host as kind 5.
    SendPositionsOfClient(host, c.cache, kClientId, On(), false);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].kind, 5);
    EXPECT_EQ(host.messages[0].text,
              "<positions><sec_position><client>C1</client><union>U3</union><secid>99</secid><market>0</market>"
              "<shortname>????????"
              "</shortname><seccode>????????"
              "</seccode><saldoin>0</saldoin><saldomin>0</saldomin>"
              "<bought>0</bought><sold>0</sold><saldo>5</saldo><ordbuy>0</ordbuy><ordsell>0</ordsell>"
              "</sec_position></positions>");
    // No request from inside the output: the id waits for the poll's inquiry.
    EXPECT_EQ(c.Pending(), std::vector<uint16_t>{kUnknown});
}

TEST_F(Positions, EquityIsTheValueInRoublesAndLeftOutWithoutARate) {
    CSecurityData rouble = MarketSecurity(kShare, kKindShare, "SBER", 1, 2);
    rouble.m_priceValue = 100;
    rouble.m_currency = kRurIndex.value;
    // kBond serves only as a second id, 40, which puts this line after the share's; its kind is a
    // share as well.
    CSecurityData dollar = MarketSecurity(kBond, kKindShare, "AAPL", 3, 2);
    dollar.m_priceValue = 100;
    dollar.m_currency = kUsdIndex.value;
    SetFixedChars(dollar.m_currencyCode, "USD");
    c.AddSecurity(rouble);
    c.AddSecurity(dollar);
    CAsset held;
    held.SetFigures(1, Figures({{kFigBalance, 10}}));
    c.Store(kClientId, CAssetId::Security(kShare), held);
    c.Store(kClientId, CAssetId::Security(kBond), held);
    // 10 pieces x 12.3456789 x 100 = 12345.68 hundredths, rounded: 123.46.
    std::string body = Body(On(), true);
    EXPECT_NE(body.find("<ordsell>0</ordsell><amount>123.46</amount><equity>123.46</equity></sec_position>"
                        "<sec_position><client>C1</client><union>U3</union><secid>40</secid>"),
              std::string::npos);
    EXPECT_NE(body.find("<secid>40</secid>"), std::string::npos);
    // The dollar position has no rate: its amount, and no value in roubles.
    const std::string noRate = "<ordsell>0</ordsell><amount>123.46</amount></sec_position>";
    // The sizes are unsigned: with a shorter body the subtraction would wrap and substr would
    // throw instead of failing the test.
    ASSERT_GE(body.size(), noRate.size());
    // Both lines show the amount 123.46, so the end of the body is compared to be sure it is the
    // dollar line.
    EXPECT_EQ(body.substr(body.size() - noRate.size()), noRate);
    CEdpRate rate;
    SetFixedChars(rate.code, "USD");
    rate.rate = 900000;  // 90.0000
    c.cache.Write([&](CacheStores& s) { s.edpRates.PutEdpRate(rate); });
    body = Body(On(), true);
    // The amount is rounded before it is converted: 123.46 x 90 = 11111.40, whereas the unrounded
    // 123.4568 would give 11111.11.
    const std::string withRate = "<amount>123.46</amount><equity>11111.40</equity></sec_position>";
    ASSERT_GE(body.size(), withRate.size());
    EXPECT_EQ(body.substr(body.size() - withRate.size()), withRate);

    // Once the security the record names is held, its price is the rate, at its
    // own decimals: 92.45, not the record's 90.
    CSecurityData usd = MarketSecurity(kBond + 1, kKindShare, "USDRUB", 1, 2);
    // With two decimals 9245 is 92.45, and 123.46 x 92.45 = 11413.877, shown as 11413.88.
    usd.m_priceValue = 9245;
    c.AddSecurity(usd);
    // Market and code together must match the security just added. Until now the record named none
    // and its own rate was used.
    rate.market = 1;
    SetFixedChars(rate.secCode, "USDRUB");
    c.cache.Write([&](CacheStores& s) { s.edpRates.PutEdpRate(rate); });
    body = Body(On(), true);
    const std::string atPrice = "<amount>123.46</amount><equity>11413.88</equity></sec_position>";
    EXPECT_NE(body.find("<secid>40</secid>"), std::string::npos);
    EXPECT_NE(body.find(atPrice), std::string::npos) << body;
}

TEST_F(Positions, NothingIsWrittenWhileReportsAreOffAndAnUnknownClientIsAnError) {
    // The client has money to show, so the silence below is due to the settings alone.
    c.Store(kClientId, CAssetId::Money(kRurIndex), Money());
    RecordingHost host;
    SendPositionsOfClient(host, c.cache, kClientId, PositionSettings{}, false);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(WriteSecPositionXml(c.cache, accounttest::Client(kClientId, "C1"), PositionSettings{}, false), "");
    SendPositionsOfClient(host, c.cache, 404, On(), false);
    ASSERT_EQ(host.messages.size(), 1u);
    // The error goes out bare and as kind 0, not inside a positions message of kind 5.
    EXPECT_EQ(host.messages[0].text, "<error>Trade on unknown client.</error>");
    EXPECT_EQ(host.messages[0].kind, 0);
    // A known client with nothing to show sends nothing, not an empty pair of tags.
    c.AddClient(accounttest::Client(8, "C2"));
    SendPositionsOfClient(host, c.cache, 8, On(), false);
    // The one message is still the error from before.
    EXPECT_EQ(host.messages.size(), 1u);
}

}  // namespace
