// The transaction reply from outside bytes: a trade client logged in to the
// test server on loopback sends a transaction, and the server answers
// RQ_TRANSACT with the input's bytes as the reply body, which the request
// reads as an acceptance or a refusal of its kind and turns into the cache's
// changes. Any reply reads to an answer or fails with a text (the session
// stays up: the failure handling is the caller's); the order store keeps its
// invariants; every exchange ends.
//
// The input: its first byte chooses the transaction (bits 0 to 2, taken
// modulo the five kinds: new order, move, cancel, stop order, trade report),
// bit 3 makes the session one with sub-brokers, bit 4 leaves out the orders a
// move or a cancel acts on; the rest is the reply body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/ops/OrderOps.h"
#include "cache/ops/SecurityOps.h"
#include "model/ConnectParams.h"
#include "model/ConnectionData.h"
#include "model/FixedChars.h"
#include "model/RequestCodes.h"
#include "model/TradeCodes.h"
#include "model/Transaction.h"
#include "testserver/TestServer.h"
#include "tradeclient/session/TSClient.h"
#include "tradeclient/transactions/TransactRequest.h"
#include "transport/SocketStream.h"

#include "OrderStoreCheck.h"

using namespace qxa;

namespace {

constexpr const char* kUser = "fuzz";
constexpr const char* kPassword = "fuzz-pw";
constexpr uint16_t kSecurity = 1;
constexpr uint16_t kBoard = 1;
constexpr int32_t kClient = 7;
constexpr size_t kMaxReply = 4096;
constexpr int64_t kFirstOrderNo = 100;
constexpr size_t kResultTextMax = 512;  // the longest refusal text the server's field holds

// The test server answering every RQ_TRANSACT with the bytes of the input in play.
class ReplyServer {
public:
    ReplyServer() {
        m_server.AddUser(kUser, kPassword);
        m_server.SetHandler(RQ_TRANSACT, [this](testserver::Connection&, CSocketStream&, CSocketStream& out,
                                                testserver::ReplyOptions&) {
            std::lock_guard<std::mutex> g(m_lock);
            if (!m_reply.empty()) out.WriteBytes(static_cast<uint32_t>(m_reply.size()), m_reply.data(), false);
        });
        if (!m_server.Start()) std::abort();
    }
    uint16_t Port() const { return m_server.Port(); }
    void SetReply(const uint8_t* p, size_t n) {
        std::lock_guard<std::mutex> g(m_lock);
        m_reply.assign(p, p + n);
    }

private:
    // Before the server, whose threads use them until it stops.
    std::mutex m_lock;
    std::vector<uint8_t> m_reply;
    testserver::TestServer m_server;
};

// One client for the whole run: logged in again only when its session ended.
struct Session {
    ReplyServer server;
    CConnectionData record;
    CTSClient client{&record};

    void Establish() {
        if (client.IsSessionEstablished()) return;
        CConnectParams p;
        p.SetLogin(kUser, kPassword, nullptr, 0);
        p.SetServers("127.0.0.1", server.Port(), "", 0, 300, 0, 0);
        // The failures' traces go nowhere: a long run's log would grow without end.
        p.SetLogPath("/dev/null");
        if (client.ConnectAndLogin(p) != 0) std::abort();
    }
};

// A security with its board and market, a client, orders 1 to 4 in the statuses
// the answers act on (exchange numbers 101 to 104) and stop order 5.
void Prefill(CacheStores& s, bool withOrders) {
    CMarket market;
    market.id = 1;
    s.lists.PutMarket(market);
    CBoard board;
    board.id = kBoard;
    SetFixedChars(board.code, "TQBR");
    s.lists.PutBoard(board);
    CSecurityData security;
    security.m_wSymbol = kSecurity;
    security.m_byMarket = 1;
    SetFixedChars(security.m_code, "SBER");
    CPit pit;
    pit.m_BoardID = kBoard;
    pit.lotSize = 10;
    pit.boardKinds = kBoardKindOrder;
    security.PlacePit(pit);
    PutSecurity(s, security);
    CClient client;
    client.m_id = kClient;
    SetFixedChars(client.m_code, "C7");
    PutClient(s, client);
    s.session.serverProtocol = 64;
    if (!withOrders) return;
    const uint8_t statuses[] = {OS_ACTIVE, OS_WATCHING, OS_MATCHED, OS_CANCELLED};
    for (uint32_t id = 1; id <= 4; ++id) {
        CTradeOrder order;
        order.kind = TRN_NEWORDER;
        order.transactionId = id;
        order.body.secId = kSecurity;
        order.body.boardId = kBoard;
        order.body.client = kClient;
        order.body.buySell = kSideBuy;
        order.body.quantity = 10;
        order.orderNo = kFirstOrderNo + id;
        order.status = statuses[id - 1];
        order.balance = 10;
        SetOrder(s, order, nullptr, 0, nullptr, false);
    }
    CTradeStop stop;
    stop.kind = TRN_STOP;
    stop.transactionId = 5;
    stop.body.secId = kSecurity;
    stop.body.boardId = kBoard;
    stop.body.client = kClient;
    SetStopOrder(s, stop, 0, nullptr);
}

CTransaction Transaction(uint8_t choice) {
    CTransaction t;
    COrderBody& o = t.order;
    switch (choice % 5) {
        case 0:
            t.kind = TRN_NEWORDER;
            o.packetId = 9;
            o.secId = kSecurity;
            o.boardId = kBoard;
            o.client = kClient;
            o.buySell = kSideBuy;
            o.price = 15000;
            o.quantity = 3;
            SetFixedChars(o.brokerRef, "R1");
            break;
        case 1:
            t.kind = TRN_MOVE_ORDER;
            o.orderNo = kFirstOrderNo + 1;
            o.price = 15010;
            o.orderTag = 3;
            break;
        case 2:
            t.kind = TRN_CANCELORDER;
            t.targetTransactionId = 1;
            o.orderTag = 4;
            break;
        case 3:
            t.kind = TRN_STOP;
            t.stop.secId = kSecurity;
            t.stop.boardId = kBoard;
            t.stop.client = kClient;
            t.stop.buySell = 'S';
            t.stop.slPresent = 1;
            t.stop.slActivationPrice = 14900;
            t.stop.slOrderPrice = 14890;
            t.stop.slQuantity = 2;
            t.stop.slQuantityInLots = 1;
            break;
        default:
            t.kind = TRN_NEWREPORT4;
            o.tradeNo = {5001, 5002, 0, 0};
            o.tradeKind = {'B', 'S', 0, 0};
            break;
    }
    return t;
}

// The orders and stop orders held.
std::pair<size_t, size_t> Held(CTSClient& client) {
    return client.GetCache().Read([](const CacheStores& s) {
        fuzzcheck::CheckOrderStore(s);
        return std::make_pair(s.orders.All().size(), s.stops.All().size());
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size - 1 > kMaxReply) return 0;
    static Session* session = new Session;  // lives for the whole run
    session->Establish();
    const uint8_t choice = data[0];
    session->server.SetReply(data + 1, size - 1);
    CTSClient& client = session->client;
    client.GetCache().Write([&](CacheStores& s) {
        s.Clear();
        Prefill(s, (choice & 16) == 0);
    });
    session->record.subBroker = (choice & 8) != 0 ? 1 : 0;
    const CTransaction transaction = Transaction(choice & 7);
    const auto before = Held(client);
    bool accepted = false;
    try {
        const TransactOutcome out = TransactRequest(client, transaction);
        if (out.status != TransactOutcome::Status::Answered || out.result.message.size() > kResultTextMax) std::abort();
        accepted = out.result.resumeCode == 0;
    } catch (const std::exception&) {
        // A reply that cannot be read fails the request with its text; the
        // session's failure handling is its caller's.
    }
    // Only an accepted new order or stop order is stored.
    const auto after = Held(client);
    const bool stores = accepted && (transaction.kind == TRN_NEWORDER || transaction.kind == TRN_STOP);
    if (!stores && after != before) std::abort();
    return 0;
}
