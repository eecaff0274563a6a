// What a union's united-limits push sends: the calculation's figures for the
// union with its members' codes, nothing (and a warning) when the calculation
// fails, nothing while position reports are off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "dispatcher/PositionPushContent.h"
#include "dispatcher/Support.h"
#include "model/FixedChars.h"

using namespace qxa;

namespace {

// Checks what SendUnitedPositions makes of a union's calculation result, with each of its
// collaborators replaced by a lambda. Fixture fills a cache with union 50 and two clients;
// Content() wires that cache, the settings, a recorder of pushed messages and a stub calculation
// into a PositionPushContent. The lambdas capture the fixture itself, so a content must not
// outlive it, and a test can change settings, code or error at any time before the send. The
// vector asked tells a refusal made before the calculation from one made after it.
struct Fixture {
    CTSCache cache{nullptr};
    PositionSettings settings;
    std::vector<ClientMessage> pushed;
    std::vector<std::string> asked;
    int32_t code = 0;
    std::string error;

    Fixture() {
        settings.enabled = true;
        cache.Write([](CacheStores& s) {
            CUnionRecord u;
            SetFixedChars(u.code, "U<1>");
            PutUnion(s, 50, u);
            // Client 2 goes in before client 1, so the id order expected in the message cannot
            // come from insertion order.
            for (const auto& [id, clientCode] : {std::pair{2u, "B2"}, std::pair{1u, "A1"}}) {
                CClient c;
                c.m_id = id;
                SetFixedChars(c.m_code, clientCode);
                c.m_unionId = 50;
                PutClient(s, c);
            }
            return 0;
        });
    }
    PositionPushContent Content() {
        return PositionPushContent(
            [this]() -> CTSCache& { return cache; }, [this] { return settings; },
            [this](const ClientMessage& m) { pushed.push_back(m); },
            [this](const std::string& unionCode, std::string& text, std::unique_ptr<CUnitedPortfolio>& result) {
                asked.push_back(unionCode);
                // A non-zero code, such as -2005, fills only the text and leaves result null, so
                // the sender must look at the code before touching the portfolio.
                if (code != 0) {
                    text = error;
                    return code;
                }
                result = std::make_unique<CUnitedPortfolio>();
                result->openEquity = 1000;
                result->equity = 1500;
                result->cover = 1200;
                result->initReq = 200;
                return 0;
            });
    }
};

}  // namespace

TEST(UnitedPositionsPush, SendsTheUnionsLimitsWithItsMembers) {
    Fixture f;
    PositionPushContent content = f.Content();
    ASSERT_TRUE(content.SendUnitedPositions(50));
    ASSERT_EQ(f.asked, std::vector<std::string>{"U<1>"});
    ASSERT_EQ(f.pushed.size(), 1u);
    EXPECT_EQ(f.pushed[0].kind, 0);
    const std::string& text = f.pushed[0].text;
    // rfind with position 0 can match only at the start, so this is a prefix test. The code U<1>
    // has to appear escaped inside the attribute, or the XML would be broken.
    EXPECT_EQ(text.rfind("<positions><united_limits union=\"U&lt;1&gt;\"><open_equity>", 0), 0u) << text;
    // Members in id order, each with the union's equity and free money.
    const auto a1 = text.find("<forts_money><client>A1</client>");
    const auto b2 = text.find("<forts_money><client>B2</client>");
    ASSERT_NE(a1, std::string::npos) << text;
    ASSERT_NE(b2, std::string::npos) << text;
    EXPECT_LT(a1, b2);
    // The tag is left open in the search, so digits or decimals after 1000 would match too.
    EXPECT_NE(text.find("<free>1000"), std::string::npos) << text;
}

TEST(UnitedPositionsPush, AFailedCalculationSendsNothingAndWarns) {
    dsptest::OpenLogs logs;
    Fixture f;
    f.code = -2005;
    f.error = "Union not found.";
    PositionPushContent content = f.Content();
    EXPECT_FALSE(content.SendUnitedPositions(50));
    EXPECT_TRUE(f.pushed.empty());
    bool warned = false;
    for (const std::string& line : logs.Dsp())
        warned =
            warned || line.find("SendUnitedPositions(union_code=U<1>) error: Union not found.") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST(UnitedPositionsPush, NothingWhileReportsAreOffOrWithoutACalculation) {
    Fixture f;
    f.settings.enabled = false;
    EXPECT_FALSE(f.Content().SendUnitedPositions(50));
    // With reports off the calculation is not even asked, so the refusal comes before any work is
    // done.
    EXPECT_TRUE(f.asked.empty());
    // Reports go back on so that the next refusal can come only from the absent calculation, which
    // the three-argument constructor leaves out.
    f.settings.enabled = true;
    PositionPushContent plain([&f]() -> CTSCache& { return f.cache; }, [&f] { return f.settings; },
                              [&f](const ClientMessage& m) { f.pushed.push_back(m); });
    EXPECT_FALSE(plain.SendUnitedPositions(50));
    EXPECT_TRUE(f.pushed.empty());
}
