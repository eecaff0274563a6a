// CalcPortfolioMCT on a session's cache: the abort, the client checks, a
// result through the valuation, and a failed valuation, whose request failure
// handling runs only after the shared hold of the session's lock is given
// back (the logout it makes takes the lock exclusively).
#include <gtest/gtest.h>

#include <stdexcept>

#include "cache/ops/ClientOps.h"
#include "model/FixedChars.h"
#include "tradeclient/portfolio/PortfolioMct.h"
#include "tradeclient/session/TSClient.h"
#include "tradeclient/transactions/TransactionOps.h"

using namespace qxa;

namespace {

CClient Client(uint32_t id, const char* code, uint8_t kind) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    c.m_kind = kind;
    c.m_moneyId = 1;
    return c;
}

struct Session {
    CTSClient session{nullptr};
    std::string error;
    std::unique_ptr<CPortfolioMct> result;

    Session() {
        session.GetCache().Write([](CacheStores& s) {
            PutClient(s, Client(1, "MCT1", 4));
            PutClient(s, Client(2, "SPOT", 0));
            return true;
        });
    }
    int32_t Calc(const std::string& client, const PortfolioMctValuation* valuation = nullptr) {
        if (valuation) return CalcPortfolioMCT(session, {}, client, &error, result, *valuation);
        return CalcPortfolioMCT(session, {}, client, &error, result);
    }
};

TEST(CalcPortfolioMct, AnMctClientGetsItsRecord) {
    Session t;
    EXPECT_EQ(t.Calc("MCT1"), kTsResultOk);
    ASSERT_TRUE(t.result);
    EXPECT_EQ(t.result->clientCode, "MCT1");
    EXPECT_EQ(t.result->currency, "RUB");
    EXPECT_TRUE(t.result->rows.empty());
}

TEST(CalcPortfolioMct, AnUnknownClientAndOneOfAnotherKindAreRefusedAlike) {
    for (const char* code : {"NONE", "SPOT"}) {
        Session t;
        EXPECT_EQ(t.Calc(code), kTsResultBadArgument) << code;
        EXPECT_FALSE(t.result);
        EXPECT_NE(t.error.find("szClient"), std::string::npos) << t.error;
    }
}

TEST(CalcPortfolioMct, AnAbortIsAnsweredFirst) {
    Session t;
    t.session.Owner().abortEvent.Set();
    EXPECT_EQ(t.Calc("MCT1"), kTsResultAborted);
    EXPECT_EQ(t.error, ClientResultText(kTsResultAborted));
    EXPECT_FALSE(t.result);
}

TEST(CalcPortfolioMct, AListItemRefusedIsABadArgument) {
    Session t;
    const PortfolioMctValuation refuse = [](const CacheStores&, const CRiskTemplateStore&, const CClient&,
                                            std::string_view, std::string_view, std::string& error,
                                            std::unique_ptr<CPortfolioMct>&) {
        error = "szSecList";
        return false;
    };
    EXPECT_EQ(t.Calc("MCT1", &refuse), kTsResultBadArgument);
    EXPECT_EQ(t.error, "szSecList");
    EXPECT_FALSE(t.result);
}

TEST(CalcPortfolioMct, AFailedValuationEndsTheSessionWithTheSharedHoldGivenBack) {
    Session t;
    // The logout resets the recovery event once it holds the lock exclusively;
    // asked for while the shared hold is kept, it would be refused and leave it set.
    t.session.Owner().recoveryEvent.Set();
    const PortfolioMctValuation fail = [](const CacheStores&, const CRiskTemplateStore&, const CClient&,
                                          std::string_view, std::string_view, std::string&,
                                          std::unique_ptr<CPortfolioMct>& result) -> bool {
        result = std::make_unique<CPortfolioMct>();
        throw std::runtime_error("valuation failed");
    };
    EXPECT_EQ(t.Calc("MCT1", &fail), kTsResultError);
    EXPECT_FALSE(t.result);
    EXPECT_TRUE(t.session.Owner().abortEvent.IsSet());
    EXPECT_FALSE(t.session.Owner().recoveryEvent.IsSet());
    bool owned = false;
    CWriteGuard guard(t.session.GetLock(), 0, &owned);
    EXPECT_TRUE(owned);
}

}  // namespace
