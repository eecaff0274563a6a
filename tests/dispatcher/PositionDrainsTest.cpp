// The derivatives holdings and limits the WorkUp thread sends: which clients a
// drain asks the server for, what it sends of the answers, and that the
// changed-client sets are free for other threads while the requests run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "dispatcher/ChangedClients.h"
#include "dispatcher/PositionDrains.h"
#include "dispatcher/PostedCommands.h"
#include "support/AccountRecords.h"
#include "support/WaitFor.h"

using namespace qxa;

namespace {

// The server answers every client with one money figure; the requests are recorded.
class FakePort : public PositionsPort {
public:
    bool IsPositionsEnabled() const override { return enabled; }
    bool CanRequestPositions() override { return canRequest; }
    std::optional<CClientHoldings> GetClientHoldings(const CClientHoldingsRequest& request) override {
        asked.push_back(request.clientId);
        lastHoldings = request;
        if (duringRequest) duringRequest();
        if (!answer) return std::nullopt;
        CClientHoldings reply;
        reply.clientId = request.clientId;
        reply.securityId = request.securityId;
        reply.money.moneyBlocked = 100;
        return reply;
    }
    std::optional<CClientLimits> GetClientLimits(const CClientLimitsRequest& request) override {
        asked.push_back(request.clientId);
        if (!answer) return std::nullopt;
        CClientLimits reply;
        reply.clientId = request.clientId;
        CLimitRecord r;
        r.clientId = request.clientId;
        r.profit = 250;
        reply.records = {r};
        return reply;
    }
    void Push(const ClientMessage& message) override { pushed.push_back(message); }
    void SendError(std::string_view text) override { errors.emplace_back(text); }

    bool enabled = true;
    bool canRequest = true;
    bool answer = true;
    std::function<void()> duringRequest;
    std::vector<uint32_t> asked;
    CClientHoldingsRequest lastHoldings;
    std::vector<ClientMessage> pushed;
    std::vector<std::string> errors;
};

struct Drains : ::testing::Test {
    Drains() {
        cache.Write([](CacheStores& s) {
            PutClient(s, accounttest::Client(1, "C1"));
            PutClient(s, accounttest::Client(2, "C2"));
            CClient mct = accounttest::Client(3, "C3");
            mct.m_kind = 4;
            PutClient(s, mct);
        });
    }
    PostedCommands commands;
    ChangedClients changed{commands};
    CTSCache cache{nullptr};
    FakePort port;
};

TEST_F(Drains, NamedClientsAreAskedForInCodeOrderAndTheSetIsEmptied) {
    for (const char* code : {"C2", "NOPE", "C3", "C1"}) changed.Positions().Add(code);
    SendFortsPositions(changed, cache, port);
    // An unknown code writes nothing; a client of kind mct has no holdings to ask for.
    EXPECT_EQ(port.asked, (std::vector<uint32_t>{1, 2}));
    ASSERT_EQ(port.pushed.size(), 2u);
    EXPECT_EQ(port.pushed[0].kind, 5);
    EXPECT_EQ(port.pushed[0].text.rfind("<positions><forts_money><client>C1</client>", 0), 0u) << port.pushed[0].text;
    EXPECT_EQ(changed.Positions().Size(), 0u);
    // The request asks for every security with the money block.
    EXPECT_EQ(port.lastHoldings.kind, 0);
    EXPECT_EQ(port.lastHoldings.callerValue, 2u);
    EXPECT_EQ(port.lastHoldings.callerByte, 5);
    EXPECT_EQ(port.lastHoldings.securityId, CClientHoldingsRequest::kAllSecurities);
}

TEST_F(Drains, TheEmptyCodeAsksForEveryClientAndWaitsWhileThereIsNone) {
    changed.Positions().Add("");
    changed.Positions().Add("C2");
    SendFortsPositions(changed, cache, port);
    EXPECT_EQ(port.asked, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(changed.Positions().Size(), 0u);

    CTSCache empty{nullptr};
    changed.Positions().Add("");
    SendFortsPositions(changed, empty, port);
    EXPECT_EQ(port.asked.size(), 2u);
    EXPECT_EQ(changed.Positions().Values(), std::set<std::string>{""});
}

TEST_F(Drains, NothingIsAskedWhileReportsAreOffOrPositionsMayNotBeAsked) {
    for (auto setup : {+[](FakePort& p) { p.enabled = false; }, +[](FakePort& p) { p.canRequest = false; },
                       +[](FakePort& p) { p.answer = false; }}) {
        FakePort p;
        setup(p);
        changed.Positions().Add("C1");
        SendFortsPositions(changed, cache, p);
        EXPECT_TRUE(p.pushed.empty());
        EXPECT_EQ(changed.Positions().Size(), 0u);
    }
}

TEST_F(Drains, ASetIsFreeForOtherThreadsWhileItsRequestsRun) {
    // A client thread marks a client changed while the drain waits for the server;
    // were the set's lock held across the request, the mark could not be made
    // until the drain ended (the thread is joined only then).
    std::atomic<bool> marked{false};
    bool markedDuringRequest = false;
    std::thread client;
    port.duringRequest = [&] {
        if (port.asked.size() != 1) return;
        client = std::thread([&] {
            changed.Positions().Add("C2");
            changed.Limits().Add("C2");
            marked.store(true);
        });
        markedDuringRequest = WaitFor([&] { return marked.load(); }, std::chrono::seconds(20));
    };
    const auto drain = [&](void (*run)(ChangedClients&, CTSCache&, PositionsPort&)) {
        port.asked.clear();
        marked.store(false);
        markedDuringRequest = false;
        run(changed, cache, port);
        if (client.joinable()) client.join();
        EXPECT_TRUE(markedDuringRequest);
    };
    changed.Positions().Add("C1");
    drain(&SendFortsPositions);
    // The mark made meanwhile waits for the next command.
    EXPECT_EQ(changed.Positions().Values(), std::set<std::string>{"C2"});

    changed.Limits().Clear();
    changed.Limits().Add("C1");
    drain(&SendChangedFortsPositions);
    EXPECT_EQ(changed.Limits().Values(), std::set<std::string>{"C2"});
}

TEST_F(Drains, ClientLimitsAnswerWithTheLimitsMessageOrAnError) {
    SendClientLimits(2, cache, port);
    ASSERT_EQ(port.pushed.size(), 1u);
    EXPECT_EQ(port.pushed[0].kind, 6);
    EXPECT_EQ(port.pushed[0].text, "<clientlimits client=\"C2\"><profit>2.5</profit></clientlimits>");
    SendClientLimits(44, cache, port);
    EXPECT_EQ(port.errors, std::vector<std::string>{"Internal error in sendClientLimits(): client 44 not found"});
    port.answer = false;
    SendClientLimits(2, cache, port);
    EXPECT_EQ(port.pushed.size(), 1u);
}

}  // namespace

TEST_F(Drains, ByIdAndByCodeWriters) {
    EXPECT_TRUE(WriteFortsPositionsById(cache, port, 2));
    EXPECT_FALSE(WriteFortsPositionsById(cache, port, 9));  // not held
    EXPECT_FALSE(WriteFortsPositionsById(cache, port, 3));  // kind mct: nothing to ask for
    EXPECT_EQ(port.asked, (std::vector<uint32_t>{2}));
    FortsPositionsByCodeCallback byCode(cache, port);
    byCode("NOPE");
    EXPECT_FALSE(byCode.Written());
    byCode("C1");
    EXPECT_TRUE(byCode.Written());
    EXPECT_EQ(port.pushed.size(), 2u);
}
