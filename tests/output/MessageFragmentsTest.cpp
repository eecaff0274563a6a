// The message fragments: pit elements per board entry, the candle line's attribute
// order and oi rule; every code is escaped and reads back as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "cache/stores/TSCache.h"
#include "output/MarketFixture.h"
#include "output/MessageFragments.h"

using namespace qxa;

namespace {

// The attribute as a parser reads it back.
std::string ReadBack(const std::string& xml, const char* attribute) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    // Failures come back as marker texts rather than an empty string, so a comparison prints the
    // reason and an empty attribute is not mistaken for a missing one.
    if (doc.Error() || !doc.RootElement()) return "<not well-formed: " + xml + ">";
    const char* value = doc.RootElement()->Attribute(attribute);
    return value ? value : "<absent>";
}

TEST(QuoteValue, EscapesTheValueSoThatItReadsBackWhole) {
    // The last two values try to close the quote and start an attribute of their own. If the quote
    // were left raw, the parser would return a shorter value for v.
    for (const std::string hostile : {"plain", "a\"b", "<x/>", "&amp;", "' onload='x", "\" extra=\"1"}) {
        std::string out = "<e";
        // The prefix brings the opening quote and QuoteValue has to add the closing one, since
        // "/>" follows directly and the result must parse as one element.
        QuoteValue(out, " v=\"", hostile).append("/>");
        EXPECT_EQ(ReadBack(out, "v"), hostile) << out;
    }
}

TEST(MarketOrderPermit, OneEmptyElementWithTheSecuritysCode) {
    test::MarketCache c;
    c.cache.Write([](CacheStores& s) {
        // Security 50 has an empty code and 51 has the five characters XML reserves. They are
        // added to the fixture's own securities.
        PutSecurity(s, test::MarketSecurity(50, kKindShare, "", 1, 2));
        PutSecurity(s, test::MarketSecurity(51, kKindShare, "A\"&<'>", 1, 2));
    });
    struct Case {
        uint16_t secid;
        bool permit;
        const char* xml;
    };
    // An id that is not in the cache, such as 99 or 65535, still gives a whole element with an
    // empty seccode. A cached security whose code is empty is different: it shows twelve question
    // marks.
    const Case cases[] = {
        {test::kShare, true, "<marketord secid=\"10\" permit=\"yes\" seccode=\"SBER\"/>"},
        {test::kShare, false, "<marketord secid=\"10\" permit=\"no\" seccode=\"SBER\"/>"},
        {test::kUnknown, true, "<marketord secid=\"99\" permit=\"yes\" seccode=\"\"/>"},
        {50, false, "<marketord secid=\"50\" permit=\"no\" seccode=\"????????????\"/>"},
        {51, true, "<marketord secid=\"51\" permit=\"yes\" seccode=\"A&quot;&amp;&lt;&apos;&gt;\"/>"},
        {65535, true, "<marketord secid=\"65535\" permit=\"yes\" seccode=\"\"/>"},
    };
    for (const Case& k : cases) EXPECT_EQ(MarketOrderPermitXml(k.secid, k.permit, c.cache), k.xml);
    EXPECT_EQ(ReadBack(MarketOrderPermitXml(51, true, c.cache), "seccode"), "A\"&<'>");
}

TEST(AppendPits, OneElementPerBoardEntryWhateverBoardTheKeyNamed) {
    // The board, decimals, step, lot and point cost come from each entry, while the code and the
    // market come from the call. The step is scaled by that entry's decimals: 5 with 2 decimals is
    // 0.05, and 3 with 0 decimals is 3.
    const std::vector<PitFragment> pits = {{"TQBR", 2, 1, 10, 1.0}, {"PSEQ", 2, 5, 10, 1.0}, {"SMAL", 0, 3, 1, 0.5}};
    std::string out;
    AppendPits(out, "ALFA", 1, pits);
    EXPECT_EQ(out,
              "<pit seccode=\"ALFA\" board =\"TQBR\"><market>1</market><decimals>2</decimals><minstep>0.01</minstep>"
              "<lotsize>10</lotsize><point_cost>1</point_cost></pit>"
              "<pit seccode=\"ALFA\" board =\"PSEQ\"><market>1</market><decimals>2</decimals><minstep>0.05</minstep>"
              "<lotsize>10</lotsize><point_cost>1</point_cost></pit>"
              "<pit seccode=\"ALFA\" board =\"SMAL\"><market>1</market><decimals>0</decimals><minstep>3</minstep>"
              "<lotsize>1</lotsize><point_cost>0.5</point_cost></pit>");
}

struct LotCase {
    uint8_t market;
    const char* lotsize;
};

class PitLotSize : public ::testing::TestWithParam<LotCase> {};

TEST_P(PitLotSize, IsOneOnTheDerivativesMarkets) {
    std::string out;
    // The entry's lot is 100 for each market, so a printed 1 can only come from the market rule
    // and not from the data.
    AppendPits(out, "S", GetParam().market, {{"B", 0, 1, 100, 2.5}});
    EXPECT_NE(out.find(std::string("<lotsize>") + GetParam().lotsize + "</lotsize>"), std::string::npos) << out;
}

// Markets 3 and 6 stand on either side of 4 and 5, so a rule written as a one-sided range would
// fail here.
INSTANTIATE_TEST_SUITE_P(Markets, PitLotSize,
                         ::testing::Values(LotCase{1, "100"}, LotCase{3, "100"}, LotCase{4, "1"}, LotCase{5, "1"},
                                           LotCase{6, "100"}));

TEST(AppendPits, EscapesTheCodesAndWritesNothingWithoutBoards) {
    std::string out;
    AppendPits(out, "A\"<&", 1, {});
    EXPECT_EQ(out, "");
    // The buffer is still empty after the call without boards, so this single pit is the root
    // element that ReadBack parses.
    AppendPits(out, "A\"<&", 1, {{"B'>", 0, 1, 1, 1}});
    EXPECT_EQ(ReadBack(out, "seccode"), "A\"<&");
    EXPECT_EQ(ReadBack(out, "board"), "B'>");
}

// The name becomes part of the test's name, so it may hold only letters and digits and must differ
// between rows.
struct CandleCase {
    const char* name;
    CandleFragment candle;
    CandleContext context;
    const char* expected;
};

// GoogleTest finds this by argument lookup. Without it a failing row would be printed as raw
// bytes.
void PrintTo(const CandleCase& c, std::ostream* os) { *os << c.name; }

class CandleLine : public ::testing::TestWithParam<CandleCase> {};

TEST_P(CandleLine, AttributesInTheirOrder) {
    // Nothing is put into this cache, so the zone and the formatting that the rows expect come
    // from the context.
    CTSCache cache(nullptr);
    std::string out;
    AppendCandle(out, GetParam().candle, GetParam().context, cache);
    EXPECT_EQ(out, GetParam().expected);
}

// The defaults describe local time without milliseconds and without a zone for the security, so a
// row names just the switches it is about.
CandleContext Context(uint32_t decimals, uint8_t kind, bool utcTime = false, bool milliseconds = false,
                      std::optional<int32_t> securityOffset = {}) {
    CandleContext c;
    c.decimals = decimals;
    c.securityKind = kind;
    c.utcTime = utcTime;
    c.showMilliseconds = milliseconds;
    c.securityOffset = securityOffset;
    return c;
}

// 1700010800 is 15.11.2023 01:13:20 as the server's local time.
constexpr uint32_t kMoment = 1700010800u;

// A candle lists moment, open, close, high, low, volume and open interest, which is not the order
// of the attributes: oi is written between high and low. A zero oi is left out for kind 1 but
// shown for kinds 4 and 5. Prices drop trailing zeros down to one decimal, so 12400 with 2
// decimals is 124.0. In the UTC row 1700010800 - 10800 = 1700000000, which is 14.11.2023 22:13:20.
INSTANTIATE_TEST_SUITE_P(
    Candles, CandleLine,
    ::testing::Values(
        CandleCase{"ShareWithoutOpenInterest",
                   {kMoment, 12345, 12400, 12500, 12300, 70, 0},
                   Context(2, 1),
                   "<candle date=\"15.11.2023 01:13:20\" open=\"123.45\" close=\"124.0\" high=\"125.0\" low=\"123.0\""
                   " volume=\"70\"/>\n"},
        CandleCase{"ShareWithOpenInterest",
                   {kMoment, 5, 6, 7, 4, 1, 9},
                   Context(0, 1),
                   "<candle date=\"15.11.2023 01:13:20\" open=\"5\" close=\"6\" high=\"7\" oi=\"9\" low=\"4\""
                   " volume=\"1\"/>\n"},
        CandleCase{"FutureShowsAZeroOpenInterest",
                   {kMoment, 5, 6, 7, 4, 1, 0},
                   Context(0, 4),
                   "<candle date=\"15.11.2023 01:13:20\" open=\"5\" close=\"6\" high=\"7\" oi=\"0\" low=\"4\""
                   " volume=\"1\"/>\n"},
        CandleCase{"OptionShowsAZeroOpenInterest",
                   {kMoment, 5, 6, 7, 4, 1, 0},
                   Context(0, 5),
                   "<candle date=\"15.11.2023 01:13:20\" open=\"5\" close=\"6\" high=\"7\" oi=\"0\" low=\"4\""
                   " volume=\"1\"/>\n"},
        CandleCase{"UtcTimeWithTheSecuritysZone",
                   {kMoment, 1, 1, 1, 1, 0, 0},
                   Context(0, 1, true, false, 10800),
                   "<candle date=\"14.11.2023 22:13:20\" open=\"1\" close=\"1\" high=\"1\" low=\"1\" volume=\"0\"/>\n"},
        CandleCase{"MillisecondsShownAsZero",
                   {kMoment, 1, 1, 1, 1, 0, 0},
                   Context(0, 1, false, true),
                   "<candle date=\"15.11.2023 01:13:20.000\" open=\"1\" close=\"1\" high=\"1\" low=\"1\""
                   " volume=\"0\"/>\n"},
        CandleCase{"NegativePrices",
                   {kMoment, -150, -5, 0, -200, 4294967295u, 0},
                   Context(2, 4),
                   "<candle date=\"15.11.2023 01:13:20\" open=\"-1.5\" close=\"-0.05\" high=\"0.0\" oi=\"0\""
                   " low=\"-2.0\" volume=\"4294967295\"/>\n"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
