#include <gtest/gtest.h>

#include <string>

#include "risk/RiskFixtures.h"
#include "risk/RiskTemplate.h"

using namespace qxa;
using namespace risktest;

namespace {

// Defaults at every level: the template's own, market 1, class E on market 1,
// and one instrument (secid 12); each gives something the others do not.
const char* const kLevels = R"(<template min_ratio="0.5" long="11" short="12" Rlong="1" Rshort="2" W="95"
    tradeable="1" marketable="1" shortable="1" longable="1">
  <market-defaults>
    <market id="1" longable="0" long="21" short="22" Rlong="3" Rshort="4" long_x="5" short_x="6" Rlong_x="7"
            Rshort_x="8" W="90"/>
  </market-defaults>
  <instrclass-defaults>
    <class letter="E" mkt="1" shortable="0" short="32"/>
  </instrclass-defaults>
  <instruments>
    <instr mkt="1" seccode="SBER" tradeable="0" long="41"/>
  </instruments>
</template>)";

CRiskTemplate Template(const char* text) {
    const SecurityIdLookup lookup = [](uint8_t market, std::string_view code) -> std::optional<uint16_t> {
        if (market == 1 && code == "SBER") return 12;
        if (market == 4 && code == "RIZ6") return 40;
        return std::nullopt;
    };
    CRiskTemplate::Read read = CRiskTemplate::LoadFromXml(text, lookup);
    EXPECT_TRUE(read.ok) << read.error;
    return read.risk;
}

struct Resolved {
    bool complete;
    CRiskFlags flags;
    CRiskCoefficients c;
};

Resolved Resolve(const CRiskTemplate& t, const CSecurityData& s, const CRiskClient& client) {
    Resolved r{};
    r.complete = t.GetInstrumentRisk(&s, &client, r.flags, r.c);
    return r;
}

}  // namespace

// Each level gives what the more specific ones leave open.
TEST(InstrumentRisk, ResolutionTakesTheMostSpecificLevelThatGivesAValue) {
    const CRiskTemplate t = Template(kLevels);
    const CRiskClient client = Client();
    struct Case {
        const char* name;
        CSecurityData security;
        double longRate, shortRate, rLong, longX, w;
        bool tradeable, shortable, longable;
    };
    const Case cases[] = {
        // instrument long, class short, market the rest; the instrument's "0" beats the market's "1"
        {"instrument", Security(12, 1, "SBER", 'E'), 0.41, 0.32, 0.03, 0.05, 0.90, false, false, false},
        // no instrument entry: class and market
        {"class", Security(13, 1, "GAZP", 'E'), 0.21, 0.32, 0.03, 0.05, 0.90, true, false, false},
        // another class: the market alone
        {"market", Security(14, 1, "OFZ", 'B'), 0.21, 0.22, 0.03, 0.05, 0.90, true, true, false},
        // another market: the template's own values, the extended ones derived by min_ratio
        {"template", Security(15, 7, "AAPL", 'E'), 0.11, 0.12, 0.01, 0.055, 0.95, true, true, true},
    };
    for (const Case& c : cases) {
        const Resolved r = Resolve(t, c.security, client);
        EXPECT_TRUE(r.complete) << c.name;
        EXPECT_TRUE(r.flags.IsComplete()) << c.name;
        EXPECT_EQ(r.c.m_mask, kCoefAllPresent) << c.name;
        EXPECT_DOUBLE_EQ(r.c.Value(kCoefLong), c.longRate) << c.name;
        EXPECT_DOUBLE_EQ(r.c.Value(kCoefShort), c.shortRate) << c.name;
        EXPECT_DOUBLE_EQ(r.c.Value(kCoefRLong), c.rLong) << c.name;
        EXPECT_DOUBLE_EQ(r.c.Value(kCoefLongX), c.longX) << c.name;
        EXPECT_DOUBLE_EQ(r.c.Value(kCoefW), c.w) << c.name;
        EXPECT_EQ(r.flags.Holds(kFlagTradeable), c.tradeable) << c.name;
        EXPECT_EQ(r.flags.Holds(kFlagShortable), c.shortable) << c.name;
        EXPECT_EQ(r.flags.Holds(kFlagLongable), c.longable) << c.name;
        EXPECT_TRUE(r.flags.Holds(kFlagMarketable)) << c.name;

        // The flag-only and coefficient-only paths agree with the full one.
        CRiskFlags flags;
        EXPECT_TRUE(t.GetInstrumentFlags(&c.security, flags)) << c.name;
        EXPECT_EQ(flags.m_byte, r.flags.m_byte) << c.name;
        CRiskCoefficients coefficients;
        EXPECT_TRUE(t.GetInstrumentCoefficients(&c.security, &client, coefficients)) << c.name;
        EXPECT_EQ(coefficients.m_values, r.c.m_values) << c.name;
    }
}

TEST(InstrumentRisk, TheSecuritysProhibitionsCannotBeLifted) {
    const CRiskTemplate t = Template(R"(<template><instruments>
        <instr mkt="1" seccode="SBER" tradeable="1" marketable="1" shortable="1" longable="1"/>
        </instruments></template>)");
    CSecurityData s = Security(12, 1, "SBER");
    s.m_status = 0;  // no trading, no market orders, no short sales
    const Resolved r = Resolve(t, s, Client());
    EXPECT_FALSE(r.flags.Holds(kFlagTradeable));
    EXPECT_FALSE(r.flags.Holds(kFlagMarketable));
    EXPECT_FALSE(r.flags.Holds(kFlagShortable));
    EXPECT_TRUE(r.flags.Holds(kFlagLongable));
    CRiskFlags none;
    EXPECT_FALSE(t.GetInstrumentFlags(nullptr, none));
    EXPECT_EQ(none.m_byte, 0);
}

// Currency defaults are looked up by the dictionary's code (see the XML tests);
// an instrument with nothing in the template falls to the built-in values.
TEST(InstrumentRisk, WithoutEntriesTheBuiltInValuesOfTheSecurityApply) {
    const CRiskTemplate t = Template("<template min_ratio=\"0.4\"/>");
    CSecurityData s = Security(15, 7, "AAPL");
    s.m_baseCoefficient = 5000;
    s.m_basePercents[0] = 70;
    const Resolved r = Resolve(t, s, Client(50));
    EXPECT_TRUE(r.complete);
    EXPECT_DOUBLE_EQ(r.c.Value(kCoefLong), 0.25);
    EXPECT_DOUBLE_EQ(r.c.Value(kCoefShort), 0.25);
    EXPECT_DOUBLE_EQ(r.c.Value(kCoefLongX), 0.1);
    EXPECT_DOUBLE_EQ(r.c.Value(kCoefShortX), 0.1);
    for (const std::size_t i : {kCoefRLong, kCoefRShort, kCoefRLongX, kCoefRShortX}) EXPECT_EQ(r.c.Value(i), 0.0);
    EXPECT_DOUBLE_EQ(r.c.Value(kCoefW), 0.7);
    EXPECT_EQ(r.flags.m_byte, 0xFF);  // the security's own state: everything allowed

    s.m_bySecType = kKindOption17;  // a unit base that no level changes
    const CRiskTemplate withMarket = Template(
        "<template><market-defaults><market id=\"7\" long=\"30\"/>"
        "</market-defaults></template>");
    const Resolved unit = Resolve(withMarket, s, Client(50));
    EXPECT_EQ(unit.c.Value(kCoefLong), 1.0);
    EXPECT_EQ(unit.c.Value(kCoefShort), 1.0);
}

// Markets 4 and 5: the deposits over point cost x price, times the k factors.
TEST(InstrumentRisk, KStepOfDerivativesMarkets) {
    struct Case {
        const char* name;
        const char* instrument;  // the instrument entry's attributes
        int32_t price;
        double pointCost;
        double expectedLong;  // 0: the k step gives nothing, the built-in value 1.0 stays
    };
    const Case cases[] = {
        {"k factor", "", 1000, 0.1, 2000.0 / (0.1 * 1000) * 1.5},
        {"minimum price floor", "minprice=\"12.5\"", 1000, 0.1, 2000.0 / (0.1 * 1250) * 1.5},
        {"floor below the price", "minprice=\"2\"", 1000, 0.1, 2000.0 / (0.1 * 1000) * 1.5},
        {"no point cost", "", 1000, 0.0, 2000.0 * 1.5},
        {"instrument long wins", "long=\"7\"", 1000, 0.1, 0.07},
        {"zero price", "", 0, 0.1, 0.0},
        {"negative price", "", -500, 0.1, 0.0},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(
                                     "<template><market-defaults><market id=\"4\" k_long=\"1.5\"/>"
                                     "</market-defaults><instruments><instr mkt=\"4\" seccode=\"RIZ6\" ") +
                                 c.instrument + "/></instruments></template>";
        const CRiskTemplate t = Template(text.c_str());
        CSecurityData s = Security(40, 4, "RIZ6", 'F', 2, c.pointCost);
        s.m_priceValue = c.price;
        s.m_futBuyDeposit = 2000;
        s.m_futSellDeposit = 3000;
        s.m_baseCoefficient = 10000;
        const CRiskClient client = Client(100);
        const Resolved r = Resolve(t, s, client);
        if (c.expectedLong == 0.0) {
            // Not a negative or huge rate from a price that is not above 0.
            EXPECT_DOUBLE_EQ(r.c.Value(kCoefLong), 1.0) << c.name;
        } else {
            EXPECT_DOUBLE_EQ(r.c.Value(kCoefLong), c.expectedLong) << c.name;
        }
        CRiskCoefficients only;
        t.GetInstrumentCoefficients(&s, &client, only);
        EXPECT_DOUBLE_EQ(only.Value(kCoefLong), r.c.Value(kCoefLong)) << c.name;
    }
    // A market entry without k attributes still takes part, with factors of 1.0.
    const CRiskTemplate plain = Template("<template><market-defaults><market id=\"5\"/></market-defaults></template>");
    CSecurityData s = Security(41, 5, "SIZ6", 'F', 0, 2.0);
    s.m_priceValue = 100;
    s.m_futBuyDeposit = 1000;
    s.m_futSellDeposit = 500;
    const Resolved r = Resolve(plain, s, Client());
    EXPECT_DOUBLE_EQ(r.c.Value(kCoefLong), 5.0);
    EXPECT_DOUBLE_EQ(r.c.Value(kCoefShort), 2.5);
    EXPECT_DOUBLE_EQ(r.c.Value(kCoefLongX), 5.0);
}
