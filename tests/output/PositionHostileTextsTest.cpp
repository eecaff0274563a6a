// Texts from the server in the position, derivatives holdings and limits
// messages: client, union, security and currency codes and names. Every
// message still parses, holds no byte XML forbids, and reads back as sent.
#include <gtest/gtest.h>

#include <string>

#include "output/ClientLimitsMessage.h"
#include "output/FortsPositionsMessage.h"
#include "output/HostileTexts.h"
#include "output/MoneyPositionElement.h"
#include "output/PositionsKit.h"
#include "output/PositionsMessage.h"

using namespace qxa;
using namespace qxa::test;

namespace {

// The kit's cache already holds union 3, so the tested union gets an id of its own and the client
// must be added with that same id.
constexpr uint32_t kClientId = 7;
constexpr uint32_t kUnionId = 5;

// Parses "<positions>" + body + "</positions>" and checks every element `name` holds `expected`.
void ExpectAll(const std::string& body, const char* name, const std::string& expected, const std::string& context,
               const char* lineName = nullptr) {
    // The writers return a run of sibling elements with no root, which is not a document until it
    // is wrapped.
    const std::string xml = "<positions>" + body + "</positions>";
    EXPECT_FALSE(HasForbiddenControl(xml)) << context;
    TiXmlDocument doc;
    std::string error;
    const TiXmlElement* root = ParseMessage(doc, xml, error);
    // A fatal failure leaves only this helper, so the caller goes on with its other checks and
    // texts.
    ASSERT_NE(root, nullptr) << context << ": " << error << "\n" << xml;
    int seen = 0;
    for (const TiXmlElement* line = root->FirstChildElement(); line; line = line->NextSiblingElement()) {
        // A name can occur in several kinds of line with different contents; lineName narrows the
        // check to one kind.
        if (lineName && std::string(line->Value()) != lineName) continue;
        const TiXmlElement* element = line->FirstChildElement(name);
        if (!element) continue;
        ++seen;
        EXPECT_EQ(TextOf(element), expected) << context << " " << line->Value();
    }
    // Lines without the element are skipped above, so without this count a message lacking it
    // altogether would pass.
    EXPECT_GT(seen, 0) << context << " " << name;
}

TEST(PositionHostileTexts, EveryCodeAndNameIsEscaped) {
    for (const std::string& text : HostileTexts()) {
        // Only the client code is cut to its maximum length; the other fields get the whole text.
        const std::string code = text.substr(0, kClientCodeMax);
        PositionsCache c;
        c.cache.Write([&](CacheStores& s) { PutUnion(s, kUnionId, accounttest::Union(text.c_str())); });
        c.AddClient(accounttest::Client(kClientId, code, kUnionId));
        CSecurityData share = MarketSecurity(kShare, kKindShare, text, 1, 2);
        SetFixedChars(share.m_shortName, text);
        c.AddSecurity(share);
        CSecurityData future = MarketSecurity(kFuture, kKindFuture, text, 2, 0);
        future.m_derivFlags = 4;
        c.AddSecurity(future);
        CAsset held;
        // Register 1 is filled because a money position without it has no summed line.
        held.SetFigures(1, Figures({{kFigOpening, 5}}));
        c.Store(kClientId, CAssetId::Security(kShare), held);
        c.Store(kClientId, CAssetId::Money(kRurIndex), held);

        PositionSettings settings;
        settings.enabled = true;
        const ClientPositionsText positions = WriteClientPositions(c.cache, kClientId, settings, true);
        ExpectAll(positions.body, "client", ReadBack(code), "positions");
        ExpectAll(positions.body, "union", ReadBack(text), "positions");
        // Money lines carry a shortname too, made from fixed wording, so only the security lines
        // are compared.
        ExpectAll(positions.body, "shortname", ReadBack(text), "sec_position", "sec_position");
        // An empty security code is expected as twelve question marks, not as an empty element.
        const std::string shownCode = text.empty() ? std::string(12, '?') : ReadBack(text);
        ExpectAll(positions.body, "seccode", shownCode, "sec_position");

        std::string money;
        // The lambda returns the client by value, so the copy outlives the read of the cache.
        const CClient client = c.cache.Read([](const CacheStores& s) { return *s.clients.GetClient(kClientId); });
        // Called directly because a line built from the cache shows the currency of its index,
        // which would never be the tested text.
        AppendMoneyPositions(money, client, text, text, held, true);
        ExpectAll(money, "currency", ReadBack(text), "money_position");

        CClientHoldings reply;
        reply.clientId = kClientId;
        reply.securityId = CClientHoldingsRequest::kAllSecurities;
        reply.money.moneyBlocked = 1;
        reply.money.collateralFree = 1;
        reply.money.spotBuyLimit = 1;
        CHoldingsRecord line;
        line.clientId = kClientId;
        // The future has no line in the positions message, so its code is checked through the
        // holdings instead.
        line.securityId = kFuture;
        line.kgo = 1;
        reply.records = {line};
        const std::string holdings = WriteFortsPositionsXml(c.cache, client, reply).body;
        ExpectAll(holdings, "client", ReadBack(code), "holdings");
        ExpectAll(holdings, "union", ReadBack(text), "holdings");
        ExpectAll(holdings, "seccode", shownCode, "holdings");

        // This message has its own root and carries the client in an attribute, so ExpectAll does
        // not fit it.
        const std::string limits = WriteClientLimitsXml(code, kClientId, CClientLimits{});
        TiXmlDocument doc;
        std::string error;
        const TiXmlElement* root = ParseMessage(doc, limits, error);
        ASSERT_NE(root, nullptr) << error << "\n" << limits;
        EXPECT_FALSE(HasForbiddenControl(limits));
        // Building a std::string from a null pointer is undefined, hence the fatal check first.
        ASSERT_NE(root->Attribute("client"), nullptr);
        EXPECT_EQ(std::string(root->Attribute("client")), ReadBack(code));
    }
}

}  // namespace
