// The accounts of the market file: every attribute of a client, union,
// category, venue, routing scheme and family lands in its field, absent ones
// take their defaults, a client may name a union and a routing scheme wherever
// the accounts stand, and a bad account is refused with its line and fault.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "testserver/MarketFile.h"

using namespace qxa;
using testserver::MarketModel;

namespace {

TEST(AccountsFile, SampleHasFourClientsThreeInTwoUnionsAndSendsThem) {
    MarketModel m;
    std::string error;
    ASSERT_TRUE(testserver::LoadMarketFile(QXA_SOURCE_DIR "/testserver/market.xml", m, error)) << error;
    EXPECT_TRUE(m.accounts.send);
    ASSERT_EQ(m.accounts.unions.size(), 2u);
    std::vector<std::pair<std::string, uint32_t>> members;
    for (const auto& c : m.clients) members.emplace_back(c.code, c.unionId);
    EXPECT_EQ(members,
              (std::vector<std::pair<std::string, uint32_t>>{{"C001", 1}, {"C002", 1}, {"C003", 2}, {"C010", 0}}));
    EXPECT_FALSE(m.accounts.routingSchemes.empty());
    EXPECT_FALSE(m.accounts.families.empty());
    EXPECT_FALSE(m.accounts.venues.empty());
}

TEST(AccountsFile, EveryFieldLandsWhereItBelongs) {
    // The clients come first: they name a union and a scheme the accounts define later.
    const char* xml = R"(<test-market>
  <markets><market id="1" code="M"/></markets>
  <clients>
    <client id="7" code="C1" name="Иванов" second-code="Ivanov" flags="3" kind="4" market="1" derivatives="FUT01"
            account-type="2" currency="3" margin="150" category="5" union="4000000000" class-filter="&quot;(SB&quot;"
            routing="9"/>
    <client id="8" code="C2"/>
    <client id="9" code="C3" routing="240"/>
  </clients>
  <accounts send="1">
    <union id="4000000000" code="U1" name="Union one" category="6"/>
    <venue id="7" code="X" name="Y"/>
    <routing-scheme id="9"><route id="1" code="DMA" name="Direct"/><route id="2" code="ALGO"/></routing-scheme>
    <routing-scheme id="10"/>
    <family id="65535" text="Options"><member code="RI" first="4294967295" second="-5"/><member code="RJ"/></family>
    <client-category id="5" template="1"/>
    <union-category id="6" template="2"/>
  </accounts>
</test-market>)";
    MarketModel m;
    std::string error;
    ASSERT_TRUE(testserver::ParseMarket(xml, m, error)) << error;
    ASSERT_EQ(m.clients.size(), 3u);
    const auto& c = m.clients[0];
    EXPECT_EQ(std::make_tuple(c.id, c.code, c.name, c.secondCode, c.flags, c.kind, c.market, c.derivativesAccount),
              std::make_tuple(7u, std::string("C1"), std::string("\xC8\xE2\xE0\xED\xEE\xE2"), std::string("Ivanov"),
                              uint8_t{3}, uint8_t{4}, uint8_t{1}, std::string("FUT01")));
    EXPECT_EQ(std::make_tuple(c.accountType, c.currency, c.marginPercent, c.category, c.unionId, c.classFilter,
                              c.routingScheme),
              std::make_tuple(uint8_t{2}, uint8_t{3}, uint16_t{150}, uint8_t{5}, 4000000000u, std::string("\"(SB\""),
                              uint8_t{9}));
    // The defaults: may trade, spot, any market, money id 1, margin 100, no union or scheme.
    const auto& d = m.clients[1];
    EXPECT_EQ(std::make_tuple(d.flags, d.kind, d.market, d.currency, d.marginPercent, d.category, d.unionId,
                              d.routingScheme, d.secondCode, d.classFilter),
              std::make_tuple(uint8_t{1}, uint8_t{0}, uint8_t{255}, uint8_t{1}, uint16_t{100}, uint8_t{0}, 0u,
                              uint8_t{0}, std::string(), std::string()));
    EXPECT_EQ(m.clients[2].routingScheme, 240);  // the automatic routing needs no scheme

    const auto& a = m.accounts;
    EXPECT_TRUE(a.send);
    ASSERT_EQ(a.unions.size(), 1u);
    EXPECT_EQ(std::make_tuple(a.unions[0].id, a.unions[0].code, a.unions[0].name, a.unions[0].category),
              std::make_tuple(4000000000u, std::string("U1"), std::string("Union one"), uint8_t{6}));
    ASSERT_EQ(a.venues.size(), 1u);
    EXPECT_EQ(std::make_tuple(a.venues[0].id, a.venues[0].code, a.venues[0].name),
              std::make_tuple(uint8_t{7}, std::string("X"), std::string("Y")));
    ASSERT_EQ(a.routingSchemes.size(), 2u);
    ASSERT_EQ(a.routingSchemes[0].routes.size(), 2u);
    EXPECT_EQ(
        std::make_tuple(a.routingSchemes[0].id, a.routingSchemes[0].routes[0].id, a.routingSchemes[0].routes[0].code,
                        a.routingSchemes[0].routes[0].name, a.routingSchemes[0].routes[1].name),
        std::make_tuple(uint8_t{9}, uint8_t{1}, std::string("DMA"), std::string("Direct"), std::string()));
    EXPECT_TRUE(a.routingSchemes[1].routes.empty());
    ASSERT_EQ(a.families.size(), 1u);
    ASSERT_EQ(a.families[0].members.size(), 2u);
    const auto& f = a.families[0];
    EXPECT_EQ(std::make_tuple(f.id, f.text, f.members[0].code, f.members[0].first, f.members[0].second,
                              f.members[1].first, f.members[1].second),
              std::make_tuple(uint16_t{65535}, std::string("Options"), std::string("RI"), 4294967295u, -5, 0u, 0));
    ASSERT_EQ(a.clientCategories.size(), 1u);
    ASSERT_EQ(a.unionCategories.size(), 1u);
    EXPECT_EQ(std::make_tuple(a.clientCategories[0].id, a.clientCategories[0].templateId, a.unionCategories[0].id,
                              a.unionCategories[0].templateId),
              std::make_tuple(uint8_t{5}, uint8_t{1}, uint8_t{6}, uint8_t{2}));

    // Without the section nothing is sent.
    ASSERT_TRUE(testserver::ParseMarket("<test-market><clients><client id=\"1\" code=\"C\"/></clients></test-market>",
                                        m, error))
        << error;
    EXPECT_FALSE(m.accounts.send);
}

TEST(AccountsFile, BadAccountsRefusedWithTheirLineAndFault) {
    struct Case {
        const char* name;
        const char* xml;  // inside <test-market>
        const char* message;
    };
    const Case cases[] = {
        {"client of an unknown union", "<clients>\n<client id=\"1\" code=\"C\" union=\"3\"/></clients>",
         "line 2: <client id=\"1\">: attribute 'union' names no union 3"},
        {"client of an unknown routing scheme", "<clients>\n<client id=\"1\" code=\"C\" routing=\"3\"/></clients>",
         "line 2: <client id=\"1\">: attribute 'routing' names no routing scheme 3"},
        {"client of an unknown market", "<clients>\n<client id=\"1\" code=\"C\" market=\"3\"/></clients>",
         "line 2: <client id=\"1\">: attribute 'market' names no market 3"},
        {"client code too long", "<clients><client id=\"1\" code=\"C0123456789AB\"/></clients>",
         "line 1: <client id=\"1\">: attribute 'code' is longer than 12 characters"},
        {"class filter too long", "<clients><client id=\"1\" code=\"C\" class-filter=\"0123456789ABCDEF\"/></clients>",
         "line 1: <client id=\"1\">: attribute 'class-filter' is longer than 15 characters"},
        {"client repeated", "<clients><client id=\"1\" code=\"C\"/>\n<client id=\"1\" code=\"D\"/></clients>",
         "line 2: <client id=\"1\">: repeats client id 1"},
        {"send of 2", "<accounts send=\"2\"/>",
         "line 1: <accounts>: attribute 'send': '2' is not a number from 0 to 1"},
        {"unknown attribute", "<accounts sent=\"1\"/>", "line 1: <accounts>: unknown attribute 'sent'"},
        {"unknown element", "<accounts>\n<account/></accounts>", "line 2: <account>: unexpected element"},
        {"accounts twice", "<accounts/>\n<accounts/>", "line 2: <accounts>: appears twice"},
        {"union 0", "<accounts><union id=\"0\" code=\"U\"/></accounts>",
         "line 1: <union id=\"0\">: attribute 'id': '0' is not a number from 1 to 4294967295"},
        {"union repeated", "<accounts><union id=\"1\" code=\"U\"/>\n<union id=\"1\" code=\"V\"/></accounts>",
         "line 2: <union id=\"1\">: repeats union id 1"},
        {"union code too long", "<accounts><union id=\"1\" code=\"U01234567890123456789\"/></accounts>",
         "line 1: <union id=\"1\">: attribute 'code' is longer than 20 characters"},
        {"category 0", "<accounts><client-category id=\"0\" template=\"1\"/></accounts>",
         "line 1: <client-category id=\"0\">: attribute 'id': '0' is not a number from 1 to 255"},
        {"category without its template", "<accounts><union-category id=\"1\"/></accounts>",
         "line 1: <union-category id=\"1\">: attribute 'template' is required"},
        {"category repeated",
         "<accounts><client-category id=\"1\" template=\"1\"/><client-category id=\"1\" template=\"2\"/></accounts>",
         "line 1: <client-category id=\"1\">: repeats client category id 1"},
        {"scheme 255", "<accounts><routing-scheme id=\"255\"/></accounts>",
         "line 1: <routing-scheme id=\"255\">: attribute 'id': '255' is not a number from 0 to 254"},
        {"route 255", "<accounts><routing-scheme id=\"1\"><route id=\"255\" code=\"R\"/></routing-scheme></accounts>",
         "line 1: <route id=\"255\">: attribute 'id': '255' is not a number from 0 to 254"},
        {"route repeated",
         "<accounts><routing-scheme id=\"1\"><route id=\"1\" code=\"R\"/><route id=\"1\" "
         "code=\"S\"/></routing-scheme></accounts>",
         "line 1: <route id=\"1\">: repeats route id 1"},
        {"wrong item in a scheme",
         "<accounts><routing-scheme id=\"1\"><member code=\"R\"/></routing-scheme></accounts>",
         "line 1: <member>: unexpected element (<route> expected)"},
        {"family member code too long", "<accounts><family id=\"1\"><member code=\"ABCDEFG\"/></family></accounts>",
         "line 1: <member>: attribute 'code' is longer than 6 characters"},
        {"family repeated", "<accounts><family id=\"1\"/><family id=\"1\"/></accounts>",
         "line 1: <family id=\"1\">: repeats family id 1"},
        {"venue name too long",
         "<accounts><venue id=\"1\" code=\"V\" name=\"0123456789012345678901234567890\"/></accounts>",
         "line 1: <venue id=\"1\">: attribute 'name' is longer than 30 characters"},
    };
    for (const Case& k : cases) {
        MarketModel m;
        std::string error;
        EXPECT_FALSE(testserver::ParseMarket(std::string("<test-market>") + k.xml + "</test-market>", m, error))
            << k.name;
        EXPECT_EQ(error, k.message) << k.name;
    }
}

}  // namespace
