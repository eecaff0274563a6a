// Risk templates through a whole connection: the templates of the clients'
// categories are fetched after connect, get_cln_sec_permissions answers from
// them, a template announced as changed is fetched again, and one that comes
// damaged is logged and named as such in the answer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Session.h"
#include "testserver/RiskTemplates.h"

namespace e2e {

namespace {

// C001 belongs to U001, whose category is served by template 2; ALFA is security 1.
const char* const kAsk = "<command id=\"get_cln_sec_permissions\"><secid>1</secid><client>C001</client></command>";

class RiskTemplatesTest : public SessionTest {
protected:
    // Asks until an answer holds `part` or the deadline passes; the last answer.
    std::string AskUntil(const std::string& part, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::string last;
        do {
            const size_t from = messages.Count();
            EXPECT_EQ(Send(kAsk), kSuccess);
            const int at = messages.WaitFor({"<cln_sec_permissions"}, from);
            if (at < 0) return last;
            last = messages.All()[static_cast<size_t>(at)];
            if (last.find(part) != std::string::npos) return last;
        } while (std::chrono::steady_clock::now() < end);
        return last;
    }

    bool Requested(uint8_t id) {
        for (const auto& r : server.Templates().Requests())
            if (r.id == id) return true;
        return false;
    }

    static testserver::TemplateDocument Document(uint8_t id, const std::string& longPercent,
                                                 testserver::TemplateDamage damage = testserver::TemplateDamage::None) {
        testserver::TemplateDocument d;
        d.id = id;
        d.file = "changed.xml";
        d.text = "<template name=\"Changed\" tradeable=\"1\" marketable=\"1\" shortable=\"0\" longable=\"1\" long=\"" +
                 longPercent + "\" short=\"40\" W=\"100\"/>";
        d.damage = damage;
        return d;
    }
};

}  // namespace

TEST_F(RiskTemplatesTest, TheCategoriesTemplatesAreFetchedAndAnswerThePermissions) {
    ConnectReady();
    const std::string answer = AskUntil("<riskrate_long>25.00</riskrate_long>");
    EXPECT_NE(answer.find("<riskrate_long>25.00</riskrate_long>"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<riskrate_short>30.00</riskrate_short>"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<seccode>ALFA</seccode>"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<tradeable>true</tradeable>"), std::string::npos) << answer;
    // Template 1 serves client category 1, template 2 union category 1: both in use.
    EXPECT_TRUE(Requested(1));
    EXPECT_TRUE(Requested(2));
    const std::string refused =
        Send("<command id=\"get_cln_sec_permissions\"><secid>1</secid><client>NOBODY</client></command>");
    EXPECT_NE(refused.find("success=\"false\""), std::string::npos) << refused;
}

TEST_F(RiskTemplatesTest, AChangedTemplateIsFetchedAgain) {
    ConnectReady();
    ASSERT_NE(AskUntil("<riskrate_long>25.00</riskrate_long>").find("25.00"), std::string::npos);
    server.Templates().Change(Document(2, "45"));
    const std::string answer = AskUntil("<riskrate_long>45.00</riskrate_long>");
    EXPECT_NE(answer.find("<riskrate_long>45.00</riskrate_long>"), std::string::npos) << answer;
}

TEST_F(RiskTemplatesTest, ADamagedTemplateIsLoggedAndTheAnswerSaysSo) {
    ConnectReady();
    ASSERT_NE(AskUntil("<riskrate_long>25.00</riskrate_long>").find("25.00"), std::string::npos);
    server.Templates().Change(Document(2, "45", testserver::TemplateDamage::Data));
    const std::string answer = AskUntil("state=\"damaged\"");
    EXPECT_NE(answer.find("<risk_template id=\"2\" state=\"damaged\"/>"), std::string::npos) << answer;
    // No rates: the built-in values must not pass for the template's.
    EXPECT_EQ(answer.find("rate"), std::string::npos) << answer;
    Take(UnInitialize());
    const std::string log = ReadRaw(DspLog(dir.path())) + ReadRaw(XdfLog(dir.path()));
    EXPECT_NE(log.find("Risk template 2 is damaged"), std::string::npos);
}

}  // namespace e2e
