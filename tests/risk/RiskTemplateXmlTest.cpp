/*
 * Feeds XML text to CRiskTemplate::LoadFromXml and checks the maps, flag bytes, coefficients and
 * asset ids that come out. Except for the damaged texts, the tests go through Loaded, which
 * expects success and hands back the template, while a SecurityIdLookup decides which instruments
 * are filed by secid and which wait in m_pending. The shared kTemplate mixes complete entries with
 * ones that lack a key or repeat a code, so a change to it shifts the expected numbers in three
 * tests. The later tests use small texts of their own for bad numbers and overlong fields.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/CurrencyDict.h"
#include "common/Log.h"
#include "risk/RiskTemplate.h"
#include "risk/RiskFixtures.h"
#include "support/TempDir.h"

using namespace qxa;
using namespace risktest;

namespace {

// A category's template as the server writes it: percent values, a currency
// block, two assets (one named twice), market defaults with and without k
// factors, class defaults and two instruments, one of them not yet known.
const char* const kTemplate = R"(<?xml version="1.0" encoding="windows-1251"?>
<template name="Category 3" min_ratio="0.6" tradeable="1" marketable="0" long="25" short="30" W="90">
  <curr-rates>
    <cur code="USD" BA="USD_BA" long="20"/>
    <cur code="EURO5" BA="EUR_BA" long="10" Rlong="2" short_x="7"/>
    <cur BA="NOCODE" long="99"/>
  </curr-rates>
  <underlying-assets>
    <BA code="SBER_BA" name="Sber" eng="Sber Eng" cur="RUB" K="0.12346"/>
    <BA code="USD_BA" name="Dollar" cur="USD"/>
    <BA code="SBER_BA" name="Sber again" K="0.75"/>
    <BA name="no code"/>
  </underlying-assets>
  <market-defaults>
    <market id="1" tradeable="1" long="15" Rlong="3"/>
    <market id="4" k_long="1.23456" k_short="0.00005"/>
    <market tradeable="0"/>
    <comment id="7"/>
  </market-defaults>
  <instrclass-defaults>
    <class letter="EQ" mkt="1" shortable="0" short="40"/>
    <class letter="B" longable="1"/>
  </instrclass-defaults>
  <instruments>
    <instr mkt="1" seccode="SBER" BA="SBER_BA" tradeable="yes" long="50" minprice="12.5"/>
    <instr mkt="1" seccode="LATER" long="60"/>
  </instruments>
</template>)";

// Knows exactly one pair of market and code and answers nullopt for any other, which leaves those
// instruments pending. The lambda captures by copy, so it keeps its own code string after this
// function returns.
SecurityIdLookup OneSecurity(uint8_t market, std::string code, uint16_t secid) {
    return [=](uint8_t m, std::string_view c) -> std::optional<uint16_t> {
        if (m == market && c == code) return secid;
        return std::nullopt;
    };
}

// EXPECT_TRUE is used because the ASSERT macros need a function that returns void; a failed load
// is reported with its error text and the caller still goes on with read.risk. Without a lookup,
// instruments stay pending.
CRiskTemplate Loaded(const std::string& text, const SecurityIdLookup& lookup = {}) {
    CRiskTemplate::Read read = CRiskTemplate::LoadFromXml(text, lookup);
    EXPECT_TRUE(read.ok) << read.error;
    return read.risk;
}

}  // namespace

TEST(RiskTemplateXml, ReadsHeaderSectionsAndEntries) {
    const CRiskTemplate t = Loaded(kTemplate, OneSecurity(1, "SBER", 12));
    EXPECT_EQ(t.m_name, "Category 3");
    EXPECT_DOUBLE_EQ(t.m_minRatio, 0.6);
    // The high four bits tell which flags were given and the low four hold their values: 0x10 and
    // 0x20 for tradeable and marketable given, plus 0x01 for tradeable yes, make 0x31.
    EXPECT_EQ(t.m_flags.m_byte, 0x31);  // tradeable yes, marketable no; the rest not given
    EXPECT_EQ(t.m_coefficients.m_mask, CoefBit(kCoefLong) | CoefBit(kCoefShort) | CoefBit(kCoefW));
    // Rates are percent in the text and fractions in memory, so 25 reads as 0.25 and 90 as 0.9.
    EXPECT_DOUBLE_EQ(t.m_coefficients.Value(kCoefLong), 0.25);
    EXPECT_DOUBLE_EQ(t.m_coefficients.Value(kCoefW), 0.9);

    // Currencies: the code cut to 4, the extended values derived by min_ratio.
    ASSERT_EQ(t.m_currencies.size(), 2u);
    // Three cur elements give two entries, because the one without a code is skipped. USD has long
    // 0.2 and the header's ratio is 0.6, so its LongX is derived as 0.12.
    const CRiskCurrencyEntry& usd = t.m_currencies.at("USD");
    EXPECT_EQ(FixedCharsView(usd.m_ba), "USD_BA");
    EXPECT_DOUBLE_EQ(usd.m_coefficients.Value(kCoefLong), 0.2);
    EXPECT_DOUBLE_EQ(usd.m_coefficients.Value(kCoefLongX), 0.2 * 0.6);
    // Where the base rate is missing, the derived value is still marked present, and it is 0.0,
    // not the 1.0 that an absent coefficient reads as.
    for (const std::size_t i : {kCoefShortX, kCoefRLongX, kCoefRShortX}) {
        EXPECT_TRUE(usd.m_coefficients.Has(i)) << i;
        EXPECT_EQ(usd.m_coefficients.Value(i), 0.0) << i;
    }
    // Derivation fills only the extended values; bases that the text left out stay absent.
    for (const std::size_t i : {kCoefShort, kCoefRLong, kCoefRShort, kCoefW}) EXPECT_FALSE(usd.m_coefficients.Has(i));
    // EURO5 is filed under its first four characters. Its Rlong of 2 percent gives 0.02 * 0.6 =
    // 0.012.
    const CRiskCoefficients& euro = t.m_currencies.at("EURO").m_coefficients;
    EXPECT_DOUBLE_EQ(euro.Value(kCoefRLongX), 0.02 * 0.6);
    EXPECT_DOUBLE_EQ(euro.Value(kCoefShortX), 0.07);  // given, not derived

    // Assets: ids in order of first appearance, the later entry's values.
    ASSERT_EQ(t.m_assets.size(), 2u);
    // A repeated code replaces the whole entry but keeps its id: SBER_BA stays 1, and the first
    // element's eng and cur are dropped, not carried over, because the second gives none. K 0.75
    // is stored as 7500.
    const CRiskAssetEntry& sber = t.m_assets.at("SBER_BA");
    EXPECT_EQ(sber.m_id, 1);
    EXPECT_EQ(FixedCharsView(sber.m_name), "Sber again");
    EXPECT_EQ(FixedCharsView(sber.m_eng), "");
    EXPECT_EQ(FixedCharsView(sber.m_cur), "");
    EXPECT_EQ(sber.m_k, 7500);
    EXPECT_EQ(t.m_assets.at("USD_BA").m_id, 2);
    EXPECT_EQ(t.m_assets.at("USD_BA").m_k, kRiskDefaultK);
    // Id 3 was not handed out, since the asset without a code gets no entry, and an unknown id
    // yields an empty text.
    EXPECT_EQ(t.GetAssetCode(1), "SBER_BA");
    EXPECT_EQ(t.GetAssetCode(3), "");

    // Markets: k factors rounded to ten-thousandths, 1.0 where not given.
    ASSERT_EQ(t.m_markets.size(), 2u);
    // The market without an id and the comment element add no entry. All four bits of the k mask
    // are set for market 1 although its text gives no k factor, so the default 1.0 counts as
    // present.
    const CRiskMarketEntry& m1 = t.m_markets.at(1);
    EXPECT_EQ(m1.m_flags.m_byte, 0x11);
    EXPECT_EQ(m1.m_k.m_mask, 15u);
    EXPECT_DOUBLE_EQ(m1.m_k.m_kLong, 1.0);
    const CRiskMarketEntry& m4 = t.m_markets.at(4);
    // 1.23456 is 12345.6 ten-thousandths, which rounds to 12346 and reads back as 1.2346.
    EXPECT_DOUBLE_EQ(m4.m_k.m_kLong, 1.2346);
    EXPECT_DOUBLE_EQ(m4.m_k.m_kShort, 0.0001);  // half a ten-thousandth rounds away from zero
    EXPECT_DOUBLE_EQ(m4.m_k.m_kShortX, 1.0);

    // Classes: the first letter; no market is 255.
    ASSERT_EQ(t.m_classes.size(), 2u);
    // The key joins letter and market, so EQ on market 1 becomes {'E', 1}. Shortable given as no
    // sets just its given bit, 0x40; longable yes sets 0x80 and 0x08.
    EXPECT_EQ(t.m_classes.at(CRiskClassKey{'E', 1}).m_flags.m_byte, 0x40);
    EXPECT_EQ(t.m_classes.at(CRiskClassKey{'B', 255}).m_flags.m_byte, 0x88);

    // Instruments: the known one by secid, the other pending by market and code.
    ASSERT_EQ(t.m_instruments.size(), 1u);
    const CRiskInstrumentEntry& instr = t.m_instruments.at(12);
    EXPECT_EQ(instr.m_flags.m_byte, 0x10);  // tradeable given, "yes" is not "1"
    EXPECT_DOUBLE_EQ(instr.m_coefficients.m_minPrice, 12.5);
    EXPECT_EQ(FixedCharsView(instr.m_ba), "SBER_BA");
    ASSERT_EQ(t.m_pending.size(), 1u);
    EXPECT_EQ(FixedCharsView(t.m_pending.begin()->first.m_seccode), "LATER");
}

// Defaults must not pass for given values: the coefficients read 1.0 while the mask stays 0, so
// Has can tell an absent rate from a given 100 percent.
TEST(RiskTemplateXml, AnEmptyTemplateElementHasTheDefaults) {
    const CRiskTemplate t = Loaded("<template/>");
    EXPECT_EQ(t.m_flags.m_byte, 0);
    EXPECT_EQ(t.m_coefficients.m_mask, 0u);
    EXPECT_EQ(t.m_coefficients.Value(kCoefLong), 1.0);
    EXPECT_EQ(t.m_coefficients.Value(kCoefW), 1.0);
    EXPECT_EQ(t.m_minRatio, 0.5);
    EXPECT_EQ(t.m_name, "");
    EXPECT_TRUE(t.m_currencies.empty() && t.m_assets.empty() && t.m_markets.empty() && t.m_classes.empty() &&
                t.m_instruments.empty() && t.m_pending.empty());
}

// Asset K and currency texts: K in ten-thousandths, "RUB" kept as "RUR".
TEST(RiskTemplateXml, AssetValuesAndLookups) {
    // Filled before the currency checks below, which compare against indexes taken from this same
    // dictionary.
    CurrencyDictionary().LoadPredefined();
    const CRiskTemplate t = Loaded(kTemplate, OneSecurity(1, "SBER", 12));
    const CRiskTemplate first = Loaded(R"(<template><underlying-assets>
        <BA code="SBER_BA" name="Sber" eng="Sber Eng" cur="RUB" K="0.12346"/></underlying-assets></template>)");
    // 0.12346 is 1234.6 ten-thousandths and rounds up to 1235.
    EXPECT_EQ(first.m_assets.at("SBER_BA").m_k, 1235);
    EXPECT_EQ(FixedCharsView(first.m_assets.at("SBER_BA").m_cur), "RUR");
    // The second argument picks the eng text when true and the name when false.
    EXPECT_EQ(first.GetAssetText(1, true), "Sber Eng");
    EXPECT_EQ(first.GetAssetText(1, false), "Sber");
    EXPECT_EQ(first.GetAssetText(9, false), "");

    const CSecurityData sber = Security(12, 1, "SBER");
    // The lookup goes from the security to its instrument entry, then by that entry's BA code to
    // the asset id. Security 13 has no entry, so the result is 0, which is free to mean "none"
    // because ids start at 1.
    EXPECT_EQ(t.GetInstrumentAssetId(sber), 1);
    EXPECT_EQ(t.GetInstrumentAssetId(Security(13, 1, "GAZP")), 0);
    // An unknown asset id gets the default K, just as an asset without a K attribute does.
    EXPECT_EQ(t.GetAssetK(1), 7500);
    EXPECT_EQ(t.GetAssetK(42), kRiskDefaultK);
    // USD names USD_BA in its currency block, and that asset has id 2.
    EXPECT_EQ(t.GetCurrencyAssetId("USD"), 2);
    EXPECT_EQ(t.GetCurrencyAssetId("EUROPE"), 0);  // "EURO", whose asset the template lacks
    // No instrument entry and no currency of the security's own: RUR, USD on market 7.
    EXPECT_EQ(first.GetAssetCurrency(sber), CurrencyDictionary().GetIndex("RUR", false));
    CSecurityData onSeven = Security(20, 7, "AAPL");
    // Clears the security's own currency, so that the fallback by market is what gets tested.
    onSeven.m_currency = -1;
    EXPECT_EQ(t.GetAssetCurrency(onSeven), CurrencyDictionary().GetIndex("USD", false));

    CRiskCoefficients out;
    // This call takes a dictionary index, not a code; an index that matches no currency returns
    // false.
    EXPECT_TRUE(t.GetCurrencyCoefficients(CurrencyDictionary().GetIndex("USD", false), out));
    EXPECT_DOUBLE_EQ(out.Value(kCoefLong), 0.2);
    EXPECT_FALSE(t.GetCurrencyCoefficients(-5, out));
}

// A damaged text is never an empty template that passes for the server's.
TEST(RiskTemplateXml, ATextThatCannotBeReadIsDamaged) {
    const char* const cases[] = {"",
                                 "not xml at all",
                                 "<template name=\"x\"",
                                 "<other/>",
                                 "<?xml version=\"1.0\"?><risk><template/></risk>",
                                 "<template></templ>"};
    // The cases include texts that stop short, a mismatched end tag and well-formed XML with the
    // wrong root. A template nested under another root is refused too, and each failure must bring
    // an error text.
    for (const char* text : cases) {
        const CRiskTemplate::Read read = CRiskTemplate::LoadFromXml(text, {});
        EXPECT_FALSE(read.ok) << text;
        EXPECT_FALSE(read.error.empty()) << text;
    }
}

// A number attribute whose text is not a number is absent, not a zero rate.
TEST(RiskTemplateXml, TextThatIsNotANumberIsAbsentAndLogged) {
    // The log sinks write into this directory, so it is created first, and the sinks are removed
    // before the lines are read back.
    testsupport::TempDir dir;
    xclog::InitLogSinks(dir.path().string(), 3);
    struct Case {
        const char* text;
        bool present;
        double value;
    };
    // The whole text must be a finite number: surrounding blanks, a leading plus and an exponent
    // pass, while trailing letters, a decimal comma, hex and overflow do not. Negative rates are
    // accepted, so -2 gives -0.02. Rejected texts expect 1.0, the value an absent coefficient
    // reads as.
    const Case cases[] = {{"15", true, 0.15},  {" 15 ", true, 0.15}, {"+15", true, 0.15}, {"1.5e1", true, 0.15},
                          {"-2", true, -0.02}, {"abc", false, 1.0},  {"", false, 1.0},    {"15abc", false, 1.0},
                          {"1,5", false, 1.0}, {"nan", false, 1.0},  {"inf", false, 1.0}, {"1e999", false, 1.0},
                          {"+-1", false, 1.0}, {"0x10", false, 1.0}};
    for (const Case& c : cases) {
        const CRiskTemplate t = Loaded(std::string("<template name=\"T\" long=\"") + c.text + "\"/>");
        EXPECT_EQ(t.m_coefficients.Has(kCoefLong), c.present) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(t.m_coefficients.Value(kCoefLong), c.value) << '"' << c.text << '"';
    }
    // Bad text in the other numbers takes their absent values.
    const CRiskTemplate t = Loaded(R"(<template min_ratio="half">
        <curr-rates><cur code="USD" long="10" Rlong="x"/></curr-rates>
        <underlying-assets><BA code="A" K="lots"/><BA code="B" K="1e20"/></underlying-assets>
        <market-defaults><market id="4" k_long="?" long="1O"/><market id="one" long="5"/></market-defaults>
        <instruments><instr mkt="x" seccode="S"/><instr mkt="1" seccode="T" minprice="cheap"/></instruments>
        </template>)");
    EXPECT_EQ(t.m_minRatio, 0.5);
    EXPECT_FALSE(t.m_currencies.at("USD").m_coefficients.Has(kCoefRLong));
    EXPECT_EQ(t.m_assets.at("A").m_k, kRiskDefaultK);
    // 1e20 does parse as a number, but it is far too large for a K and falls back to the default
    // like "lots".
    EXPECT_EQ(t.m_assets.at("B").m_k, kRiskDefaultK);
    ASSERT_EQ(t.m_markets.size(), 1u);  // a market id that is no number files nothing under market 0
    EXPECT_DOUBLE_EQ(t.m_markets.at(4).m_k.m_kLong, 1.0);
    EXPECT_FALSE(t.m_markets.at(4).m_coefficients.Has(kCoefLong));
    ASSERT_EQ(t.m_pending.size(), 1u);
    EXPECT_EQ(t.m_pending.begin()->second.m_coefficients.m_minPrice, 0.0);
    xclog::RemoveAllSinks();
    const auto lines = LoggedLines(dir.path());
    // The message must name the template, the attribute with its text, and the element. It is
    // expected exactly once, while the count of the shared phrase below is only a lower bound.
    EXPECT_EQ(CountContaining(lines, "Risk template \"T\": attribute long=\"abc\" of <template> is not a number"), 1u);
    EXPECT_GE(CountContaining(lines, "taken as absent"), 8u);
}

TEST(RiskTemplateXml, LongTextsAreCutToTheirFields) {
    const CRiskTemplate t = Loaded(R"(<template><underlying-assets>
        <BA code="ABCDEFGHIJKLMNOPQRSTUVWXYZ" name="0123456789012345678901234567890123456789" cur="DOLLAR"/>
        </underlying-assets><instruments><instr mkt="260" seccode="S123456789012345678901234567"/></instruments>
        </template>)");
    ASSERT_EQ(t.m_assets.size(), 1u);
    const auto& [code, asset] = *t.m_assets.begin();
    // The map key is the cut code, here 20 characters, so codes that differ only after that length
    // would share one entry.
    EXPECT_EQ(code, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(FixedCharsView(asset.m_name).size(), 32u);
    EXPECT_EQ(FixedCharsView(asset.m_cur), "DOLL");
    const CRiskInstrumentKey& key = t.m_pending.begin()->first;
    // 260 is 0x104, and its low byte is 4.
    EXPECT_EQ(key.m_market, 4);  // the low 8 bits
    EXPECT_EQ(FixedCharsView(key.m_seccode), "S123456789012345678901234");
}

TEST(RiskTemplateXml, PendingInstrumentsMoveOnceTheirSecurityIsKnown) {
    CRiskTemplate t = Loaded(kTemplate);
    EXPECT_TRUE(t.m_instruments.empty());
    EXPECT_EQ(t.m_pending.size(), 2u);
    // A lookup that knows the code only on another market moves nothing, and the call returns
    // false.
    EXPECT_FALSE(t.ResolvePendingInstruments(OneSecurity(2, "SBER", 12)));
    EXPECT_TRUE(t.ResolvePendingInstruments(OneSecurity(1, "SBER", 12)));
    EXPECT_EQ(t.m_pending.size(), 1u);
    ASSERT_EQ(t.m_instruments.count(12), 1u);
    // The entry keeps its loaded values when it moves: 50 percent is still 0.5 under secid 12,
    // while LATER goes on waiting.
    EXPECT_DOUBLE_EQ(t.m_instruments.at(12).m_coefficients.Value(kCoefLong), 0.5);
}
