// The gated run of a request: the gates it needs, what each rule makes of an
// exception, and which executor results are answers.
#include "tradeclient/session/GatedRun.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qxa;

namespace {

// Checks GatedRun and IsAnswer on a CTSClient built without a session record, so no server takes
// part. GatedRun gets a rule, a failed value and a callable; a closed gate or an exception that
// the rule absorbs gives the failed value, here -7. IsAnswer compares an executor result with the
// least value in the rule.
struct Other {};  // an exception that is no std::exception, as the cache's report

}  // namespace

TEST(GatedRun, AClosedGateAnswersTheFailedValueWithoutRunning) {
    CTSClient session(nullptr);
    // A client that never logged in has these three gates closed, while the kGateNone call below
    // runs on the same client.
    for (const uint8_t gates : {kGateSession, kGateReferenceData, kGateSnapshot}) {
        SCOPED_TRACE(unsigned{gates});
        bool ran = false;
        EXPECT_EQ(GatedRun(session, RequestRule{gates}, -7, [&] { return ran = true, 1; }), -7);
        EXPECT_FALSE(ran);
    }
    EXPECT_EQ(GatedRun(session, RequestRule{kGateNone}, -7, [] { return 3; }), 3);
    EXPECT_FALSE(session.Owner().abortEvent.IsSet());
}

TEST(GatedRun, EachRuleEndsTheSessionOrPassesTheExceptionOnAsItSays) {
    enum class Thrown { Std, Other };
    struct Case {
        OnRequestError onError;
        Thrown thrown;
        bool passesOn;
        bool endsSession;
    };
    const Case cases[] = {
        {OnRequestError::EndSession, Thrown::Std, false, true},
        {OnRequestError::EndSession, Thrown::Other, false, true},
        {OnRequestError::EndSessionOnStdError, Thrown::Std, false, true},
        {OnRequestError::EndSessionOnStdError, Thrown::Other, true, false},
        {OnRequestError::KeepSession, Thrown::Std, false, false},
        {OnRequestError::KeepSession, Thrown::Other, false, false},
        {OnRequestError::PassOn, Thrown::Std, true, false},
        {OnRequestError::PassOn, Thrown::Other, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.onError) << "/" << int(c.thrown));
        // Each row gets a new client, so an abort event set by one row cannot be seen by the next.
        CTSClient session(nullptr);
        const RequestRule rule{kGateNone, c.onError};
        bool passed = false;
        // Stays 0 when the exception leaves GatedRun, because the assignment then never happens.
        int32_t result = 0;
        try {
            // The body only throws, so without the written return type the lambda would return
            // void.
            result = GatedRun(session, rule, -7, [&]() -> int32_t {
                if (c.thrown == Thrown::Std) throw std::runtime_error("failed");
                throw Other{};
            });
        } catch (...) {
            passed = true;
        }
        EXPECT_EQ(passed, c.passesOn);
        EXPECT_EQ(result, passed ? 0 : -7);
        // The request failure handling signals the session record's abort event.
        EXPECT_EQ(session.Owner().abortEvent.IsSet(), c.endsSession);
    }
}

TEST(GatedRun, AnExecutorResultIsAnAnswerFromTheRulesLeastOn) {
    const RequestRule withBody{kGateSession, OnRequestError::EndSession, 1};
    // A least of 0 accepts a reply without a body, yet -1 is still no answer.
    const RequestRule emptyBody{kGateSession, OnRequestError::EndSession, 0};
    EXPECT_FALSE(IsAnswer(withBody, -1));
    EXPECT_FALSE(IsAnswer(withBody, 0));
    EXPECT_TRUE(IsAnswer(withBody, 1));
    EXPECT_FALSE(IsAnswer(emptyBody, -1));
    EXPECT_TRUE(IsAnswer(emptyBody, 0));
}
