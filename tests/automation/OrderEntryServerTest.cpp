// Order entry of an automation host end to end against the test server's
// sample market: an order, a stop order and a futures order placed through
// these operations, the futures order moved and the orders cancelled, each
// transaction processed by the server exactly once.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "automation/OrderEntryApi.h"
#include "automation/OrderEntryVariant.h"
#include "model/TradeCodes.h"
#include "support/WaitFor.h"
#include "testserver/MarketFile.h"
#include "tradeclient/Harness.h"
#include "tradeclient/poll/MainDataSink.h"
#include "tradeclient/poll/MainRequest.h"
#include "tradeclient/poll/StaticDataLoad.h"
#include "tradeclient/transactions/TransactionOps.h"

using namespace qxa;
using namespace qxa::automation;

namespace {

// Runs one trading session between a live client and a test server in the same process. Live
// brings both up in a fixed order: market and user before the server starts, then login, static
// data and the first snapshot. The test places its orders, keeps the transaction ids it gets back,
// and polls for the exchange number where the next step depends on it. Those ids are then matched
// against the server's own record, and the books are counted at the end. NoSink only fills the
// sink slot and ignores its callbacks.
struct NoSink final : IMainDataSink {
    void OnCallbackAtom(CMainData&, bool) override {}
    void OnSnapshotDone() override {}
    void SendMarketOrderPermit(uint16_t, bool) override {}
};

// The server is declared before the harness, so it is destroyed after the client that talks to it.
struct Live {
    testserver::TestServer server;
    tstest::Harness h;
    NoSink sink;

    // Failures are thrown because the fatal gtest assertions cannot be used in a constructor. The
    // calls report success differently: Login gives 0, LoadStaticData gives 1, and MainRequest
    // fails below 0.
    Live() {
        testserver::MarketModel model;
        std::string error;
        if (!testserver::LoadMarketFile(QXA_SOURCE_DIR "/testserver/market.xml", model, error))
            throw std::runtime_error(error);
        server.SetMarket(model);
        server.AddUser(tstest::kUser, tstest::kPassword);
        if (!server.Start()) throw std::runtime_error("no server");
        h.client->SetMainDataSink(&sink);
        if (h.Login(server.Port()) != 0) throw std::runtime_error("login failed");
        if (LoadStaticData(*h.client) != 1) throw std::runtime_error("load failed");
        if (MainRequest(*h.client) < 0 || !h.client->IsSnapshotAccepted()) throw std::runtime_error("no snapshot");
    }
    CTSClient& Client() { return *h.client; }
    // Polls until the cached order has its exchange number.
    bool PollForOrder(uint32_t id) {
        // Each attempt polls the server first, since that is what brings order events into the
        // cache. A failed poll counts as "not yet", so it shows up as a false result at the end.
        return WaitFor([&] {
            if (MainRequest(Client()) < 0) return false;
            return Client().GetCache().Read([&](const CacheStores& s) {
                const std::optional<CTradeOrder> order = s.orders.GetOrder(id);
                return order && order->orderNo != 0;
            });
        });
    }
};

TEST(OrderEntryServer, OrdersArePlacedMovedAndCancelledOnceEach) {
    Live live;
    std::string text;

    NewOrderApiParams share;
    share.szSecBoard = "TQBR";
    share.szSecCode = "ALFA";
    share.szClient = "C001";
    share.dPrice = 150.00;  // below the best offer: it rests
    share.quantity = 2;
    uint32_t shareId = 0;
    ASSERT_EQ(NewOrderApi(live.Client(), share, text, &shareId), 0) << text;

    NewStopOrderApiParams stop;
    stop.szSecBoard = "TQBR";
    stop.szSecCode = "ALFA";
    stop.szClient = "C001";
    stop.buy = false;
    stop.stopLoss.present = true;
    stop.stopLoss.dSL_ActivationPrice = 140.00;
    stop.stopLoss.dSL_Price = 139.50;
    stop.stopLoss.quantity = 1;
    stop.szVenue = "Auto";
    uint32_t stopId = 0;
    ASSERT_EQ(NewStopOrderApi(live.Client(), stop, text, &stopId), 0) << text;

    NewOrderVariantParams future;
    future.bstrBoard = "SPBFUT";
    future.bstrSeccode = "RTSF";
    future.bstrClient = "C002";
    future.varPrice = HostValue::Of(112000);
    future.quantity = 1;
    // Starting from -1 means the 0 checked below must have been written by the call.
    int32_t result = -1;
    uint32_t futureId = 0;
    NewOrderVariant(live.Client(), future, result, text, &futureId);
    ASSERT_EQ(result, 0) << text;

    // A move names the order by its exchange number, so it has to wait until the cache holds one.
    ASSERT_TRUE(live.PollForOrder(futureId));
    uint32_t movedId = 0;
    CancelMoveOrderVariant(live.Client(), TRN_MOVE_ORDER, futureId, result, text, -1, 112100, 0, 0, &movedId);
    ASSERT_EQ(result, 0) << text;
    ASSERT_NE(movedId, futureId);
    ASSERT_TRUE(live.PollForOrder(movedId));
    // The move gave the order a new id, so the cancel must name movedId; futureId no longer stands
    // for the resting order.
    CancelMoveOrderVariant(live.Client(), TRN_CANCELORDER, movedId, result, text, -1, 0, 0, 0, nullptr);
    ASSERT_EQ(result, 0) << text;
    CancelMoveOrderVariant(live.Client(), TRN_CANCELORDER, shareId, result, text, -1, 0, 0, 0, nullptr);
    ASSERT_EQ(result, 0) << text;

    // The server's record: six transactions, each accepted once.
    const std::vector<testserver::TransactionSeen> seen = live.server.Trading().Transactions();
    // Fatal on purpose: kinds has six entries and the lines below index seen directly.
    ASSERT_EQ(seen.size(), 6u);
    const uint8_t kinds[] = {TRN_NEWORDER, TRN_STOP, TRN_NEWORDER, TRN_MOVE_ORDER, TRN_CANCELORDER, TRN_CANCELORDER};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].request.kind, kinds[i]) << i;
        EXPECT_EQ(seen[i].resume, 0) << i;
    }
    EXPECT_EQ(seen[0].transactionId, shareId);
    // 150.00 at two decimals travels as 15000, and the stop's 139.50 as 13950; the futures price
    // 112100 goes unscaled.
    EXPECT_EQ(seen[0].request.newOrder.price, 15000);
    EXPECT_EQ(seen[1].transactionId, stopId);
    EXPECT_EQ(seen[1].request.stop.venue, 240);
    EXPECT_EQ(seen[1].request.stop.stopLoss->price, 13950);
    EXPECT_EQ(seen[2].transactionId, futureId);
    EXPECT_EQ(seen[3].transactionId, movedId);
    EXPECT_EQ(seen[3].request.move.price, 112100);
    EXPECT_EQ(seen[4].request.cancel.target, movedId);
    EXPECT_EQ(seen[5].request.cancel.target, shareId);

    // The books hold the file's bids only again; the stop order watches.
    EXPECT_EQ(live.server.Trading().Book(1, 1, 'B').size(), 3u);
    EXPECT_EQ(live.server.Trading().Book(5, 5, 'B').size(), 2u);
    EXPECT_EQ(live.server.Trading().Stops().size(), 1u);
}

}  // namespace
