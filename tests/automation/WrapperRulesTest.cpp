// The two ways an automation wrapper meets a failed request: the session ends,
// or it goes on with the failure only in the log.
#include <gtest/gtest.h>

#include <stdexcept>

#include "automation/WrapperRules.h"
#include "tradeclient/Harness.h"

using namespace qxa;
using namespace tstest;

TEST(WrapperRules, FailureEndsOrKeepsTheSession) {
    for (const bool keeps : {false, true}) {
        Server s;
        Harness h;
        ASSERT_EQ(h.Login(s.Port()), 0);
        const RequestRule rule = keeps ? automation::KeepsSession(kGateSession) : automation::EndsSession(kGateSession);
        const int result = GatedRun(*h.client, rule, -1, []() -> int { throw std::runtime_error("refused"); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(h.client->IsSessionEstablished(), keeps);
    }
}

TEST(WrapperRules, ClosedGateSendsNothing) {
    Harness h;
    bool ran = false;
    EXPECT_EQ(GatedRun(*h.client, automation::KeepsSession(kGateSession), 7, [&] { return ran = true, 1; }), 7);
    EXPECT_FALSE(ran);
}
