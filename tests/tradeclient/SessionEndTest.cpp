// The session's data end with the session: its cache and its risk templates
// are emptied when it closes, not kept until the next connection; what ended
// it is kept for the host until the next connect.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "cache/ops/OrderOps.h"
#include "model/TradeCodes.h"
#include "risk/RiskTemplate.h"
#include "support/WaitFor.h"
#include "tradeclient/Harness.h"
#include "tradeclient/poll/MainRequest.h"

using namespace qxa;
using namespace tstest;

namespace {

TEST(SessionEnd, TheCacheAndTheTemplatesAreEmptiedWhenTheSessionCloses) {
    Server s;
    Harness h;
    ASSERT_EQ(h.Login(s.Port()), 0);
    CTradeOrder order;
    order.transactionId = 7;
    order.kind = TRN_NEWORDER;
    order.body.secId = 1;
    h.client->GetCache().Write([&](CacheStores& c) { SetOrder(c, order, nullptr, 0, "x", false); });
    h.client->Templates().Put(3, CRiskTemplate());
    ASSERT_EQ(h.client->GetCache().Read([](const CacheStores& c) { return c.orders.All().size(); }), 1u);
    ASSERT_TRUE(h.client->Templates().Has(3));

    h.client->Close(0, nullptr);
    EXPECT_EQ(h.client->GetCache().Read([](const CacheStores& c) { return c.orders.All().size(); }), 0u);
    EXPECT_FALSE(h.client->Templates().Has(3));
}

}  // namespace

namespace {

// A session that has taken its snapshot.
struct Polled {
    Server s;
    Harness h;
    Polled() {
        if (h.Login(s.Port()) != 0) throw std::runtime_error("login failed");
        h.client->SetStaticDataLoaded();
        if (MainRequest(*h.client) != 0) throw std::runtime_error("no snapshot");
    }
};

// The session's end reason is the text of the failure that ended it, and it
// stays after the close for the host's last status, until the next connect.
TEST(SessionEnd, AFailedPollTellsWhyUntilTheNextConnect) {
    Polled p;
    Server& s = p.s;
    Harness& h = p.h;
    EXPECT_EQ(h.client->EndReason(), "");
    s.server.QueueMainReply({96});  // no event has this code
    EXPECT_EQ(RefreshMainData(*h.client), 0);
    EXPECT_FALSE(h.client->IsSessionEstablished());
    EXPECT_EQ(h.client->EndReason(), "RQ_MAIN Invalid Event ID");
    // A later failure of the same session does not replace the first.
    h.client->OnRequestFailure("RQ_TRANSACT no reply");
    h.client->Close(0, nullptr);
    EXPECT_EQ(h.client->EndReason(), "RQ_MAIN Invalid Event ID");
    ASSERT_EQ(h.Login(s.Port()), 0);
    EXPECT_EQ(h.client->EndReason(), "");
    h.client->Close(0, nullptr);
}

// A poll the host's shutdown gives up fails, but that is no reason of the
// session's own: the host ended it.
TEST(SessionEnd, APollGivenUpForAShutdownGivesNoReason) {
    Polled p;
    Server& s = p.s;
    Harness& h = p.h;
    s.server.Misbehave(testserver::Misbehaviour::Stall, 1, 0, RQ_MAIN);
    int32_t polled = -2;
    std::thread poll([&] { polled = RefreshMainData(*h.client); });
    ASSERT_TRUE(WaitFor([&] { return s.server.StallsWaiting() == 1; }));
    h.client->GiveUp().Ask();
    poll.join();
    s.server.ReleaseStalled();
    EXPECT_EQ(polled, 0);
    EXPECT_FALSE(h.client->IsSessionEstablished());
    EXPECT_EQ(h.client->EndReason(), "");
    h.client->Close(0, nullptr);
}

}  // namespace
