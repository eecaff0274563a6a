// The `<money>` section of the market file: money and security positions,
// derivatives money, memberships, the derivatives session and the page size,
// and the faults it is refused for.
#include <gtest/gtest.h>

#include <string>

#include "testserver/MarketFile.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

// Puts the given text, which may be empty, on the sixth line of an otherwise valid market. The
// securities and clients come after it, so a section that names them refers forward. The names it
// can use are clients 1 and 2 and security 2; other ids are unknown.
std::string Market(const std::string& money) {
    return R"(<test-market>
  <markets><market id="1" code="M"/></markets>
  <board-types><board-type id="1" code="T"/></board-types>
  <boards><board id="1" market="1" code="B" type="1"/></boards>
  <security-types><security-type id="4" code="FUT"/></security-types>
  )" + money +
           R"(
  <securities><security id="2" code="F" type="4" boards="1" snapshot="0"/></securities>
  <clients><client id="1" code="C1"/><client id="2" code="C2"/></clients>
</test-market>)";
}

// Gives each kind of element at least once, with optional attributes present in one place and left
// out in another, and checks where each value ends up in the model.
TEST(PositionsFile, EveryFormIsReadAndMayStandBeforeWhatItNames) {
    MarketModel m;
    std::string error;
    ASSERT_TRUE(ParseMarket(Market(R"(<money page-size="3" derivatives-session="-7">
    <position client="1" currency="1" amount="10.25" register="0"/>
    <position client="2" security="2" quantity="-4" register="6" price="99.5" operations="12"/>
    <position client="1" security="2" quantity="3" initial="1"/>
    <derivatives client="2" varmargin="0.01" result="-2"/>
    <member client="2" aggregate="1"/>
  </money>)"),
                            m, error))
        << error;
    EXPECT_TRUE(m.positions.kept);
    EXPECT_EQ(m.positions.pageSize, 3u);
    EXPECT_EQ(m.positions.derivativesSession, -7);
    // Of the three position elements, the one with a currency and an amount lands in the model's
    // own money list, and the two that name a security land in the list below.
    ASSERT_EQ(m.money.size(), 1u);
    EXPECT_DOUBLE_EQ(m.money[0].amount, 10.25);
    EXPECT_EQ(m.money[0].reg, 0);
    ASSERT_EQ(m.positions.securities.size(), 2u);
    // Security positions keep the order of the file, so index 0 is client 2's short position and
    // index 1 is client 1's initial one.
    const SecurityPositionRecord& p = m.positions.securities[0];
    EXPECT_EQ(std::make_tuple(p.client, p.security, p.quantity, p.reg, p.averagePrice, p.initial),
              std::make_tuple(2u, uint16_t{2}, int64_t{-4}, uint8_t{6}, std::string("99.5"), false));
    EXPECT_EQ(p.operations, 12);
    EXPECT_TRUE(m.positions.securities[1].initial);
    ASSERT_EQ(m.positions.derivatives.size(), 1u);
    // Derivatives money is held in whole hundredths: 0.01 is read as 1 and -2 as -200, while the
    // money position above keeps 10.25 as written.
    EXPECT_EQ(m.positions.derivatives[0].variationMargin, 1);
    // The element has no margin attribute, and the field then tests false.
    EXPECT_FALSE(m.positions.derivatives[0].marginRequirement);
    EXPECT_EQ(m.positions.derivatives[0].financialResult, -200);
    ASSERT_EQ(m.positions.memberships.size(), 1u);
    EXPECT_EQ(m.positions.memberships[0].aggregate, 1u);
}

// A missing section is no error: parsing succeeds, the kept flag stays false and the page size has
// its default.
TEST(PositionsFile, WithoutTheSectionNothingIsKept) {
    MarketModel m;
    std::string error;
    ASSERT_TRUE(ParseMarket(Market(""), m, error)) << error;
    EXPECT_FALSE(m.positions.kept);
    EXPECT_EQ(m.positions.pageSize, kDefaultPageSize);
}

// One refused section: the name labels the test case, and the money text goes between the
// section's tags.
struct BadMoney {
    const char* name;
    const char* money;
    const char* fault;  // the message after "line 6: "
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const BadMoney& b, std::ostream* os) { *os << b.name; }

class BadMoneySections : public ::testing::TestWithParam<BadMoney> {};

TEST_P(BadMoneySections, AreRefusedWithTheirFault) {
    MarketModel m;
    std::string error;
    EXPECT_FALSE(ParseMarket(Market(std::string("<money>\n") + GetParam().money + "</money>"), m, error));
    // The fault may stand anywhere in the message, so the text around it is not compared.
    EXPECT_NE(error.find(GetParam().fault), std::string::npos) << error;
}

// Each row uses ids that Market declares, except where the unknown id is itself the fault, so that
// no other fault gets in first. Register 7 lies just past the range whose ends, 0 and 6, are
// accepted above. The amount 1e300 is a valid double and is refused for its size, not its
// spelling.
const BadMoney kBadMoney[] = {
    {"UnknownClient", R"(<position client="9" amount="1"/>)", "names no client 9"},
    {"UnknownSecurity", R"(<position client="1" security="5" quantity="1"/>)", "names no security 5"},
    {"QuantityMissing", R"(<position client="1" security="2"/>)", "'quantity' is required"},
    {"Register7EndsTheList", R"(<position client="1" security="2" quantity="1" register="7"/>)",
     "'register': '7' is not a number from 0 to 6"},
    {"InitialOutsideT0", R"(<position client="1" security="2" quantity="1" initial="1" register="2"/>)",
     "an initial position is in register 1"},
    {"PriceNotANumber", R"(<position client="1" security="2" quantity="1" price="1,5"/>)", "is not a number"},
    {"MoneyAttributeOnSecurity", R"(<position client="1" security="2" quantity="1" currency="1"/>)",
     "unknown attribute 'currency'"},
    {"AmountTooLarge", R"(<position client="1" amount="1e300"/>)", "'amount' is out of range"},
    {"DerivativesTwice", R"(<derivatives client="1"/><derivatives client="1"/>)",
     "repeats the derivatives money of client 1"},
    {"OwnAggregate", R"(<member client="1" aggregate="1"/>)", "a client is not its own aggregate"},
    {"OtherElement", R"(<limit client="1"/>)", "unexpected element"},
};

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(PositionsFile, BadMoneySections, ::testing::ValuesIn(kBadMoney),
                         [](const auto& c) { return std::string(c.param.name); });

// Checks the attributes of the section element itself: a known one with a value out of range,
// since a page must hold something, and one that does not exist.
TEST(PositionsFile, PageSizeAndSectionAttributesAreChecked) {
    MarketModel m;
    std::string error;
    EXPECT_FALSE(ParseMarket(Market(R"(<money page-size="0"/>)"), m, error));
    EXPECT_NE(error.find("'page-size'"), std::string::npos) << error;
    EXPECT_FALSE(ParseMarket(Market(R"(<money pages="2"/>)"), m, error));
    EXPECT_NE(error.find("unknown attribute 'pages'"), std::string::npos) << error;
}

}  // namespace
