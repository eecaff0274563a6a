// Order events and transaction results built from outside bytes (orders new,
// re-read and changed, and results, each alone or in a wrapper) are read into
// a cache that holds a few orders, a stop order and their security, and each
// reply's batch goes through the message output. Any input reads to an end or
// fails with a text; nothing reads past a reply; every index of the order
// store names a stored order; the stored texts stay within their bounds; no
// order is kept without a security or under another id than its own.
//
// The input is a list of records: an op byte, a length byte and that many
// payload bytes. Op bit 7 ends the reply before the record; bit 3 puts the
// event in a wrapper; bits 0 and 1 choose the event (3, 15, 16, 58). The
// payload is the event's fields as they stand; the size-framed events get
// their size before them unless bit 5 leaves the size to the payload. Bit 6
// of the first op makes the server one that works with subbrokers.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/OrderOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/stores/OrderStore.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "output/BatchOutput.h"
#include "output/OutputHost.h"
#include "support/FakeEventHost.h"
#include "tradeclient/events/EventDispatch.h"
#include "transport/NetStat.h"
#include "transport/SocketStream.h"

#include "EventReply.h"
#include "OrderStoreCheck.h"
#include "TradingPrefill.h"
#include "ReplyScript.h"

using namespace qxa;
using fuzzscript::Word;

namespace {

constexpr size_t kMaxReplies = 8;
constexpr uint16_t kSecurity = 1;
constexpr int32_t kClient = fuzzprefill::kClient;

std::vector<uint8_t> Event(uint8_t op, const uint8_t* p, size_t n) {
    static constexpr uint8_t kCodes[] = {3, 15, 16, 58};
    const uint8_t code = kCodes[op & 3];
    std::vector<uint8_t> out{code};
    if (code != 15 && !(op & 32)) Word(out, static_cast<uint16_t>(n));
    out.insert(out.end(), p, p + n);
    return out;
}

void Prefill(CacheStores& s) {
    fuzzprefill::PutTradingBasics(s, 1, "TQBR", kSecurity, "SBER");
    s.session.serverProtocol = 64;
    // Orders 1 to 4 in the statuses the results and changes act on, stop order 5.
    const uint8_t statuses[] = {5, 8, 11, 9};
    for (uint32_t id = 1; id <= 4; ++id) {
        CTradeOrder order;
        order.kind = 1;
        order.transactionId = id;
        order.body.secId = kSecurity;
        order.body.boardId = 1;
        order.body.client = kClient;
        order.body.buySell = 'B';
        order.body.quantity = 10;
        order.orderNo = 100 + id;
        order.status = statuses[id - 1];
        order.balance = 10;
        SetOrder(s, order, nullptr, 0, nullptr, false);
    }
    CTradeStop stop;
    stop.kind = 20;
    stop.transactionId = 5;
    stop.body.secId = kSecurity;
    stop.body.client = kClient;
    SetStopOrder(s, stop, 0, nullptr);
}

void CheckBatch(const CMainData& batch) {
    for (const COrderChange& change : batch.m_Orders) {
        if (change.changeKind > COrderChange::kCancelFailed) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSocketStream stream;
    testsupport::FakeEventHost host(stream, false);
    host.session.subBroker = size > 0 && (data[0] & 64) != 0 ? 1 : 0;
    host.cache.Write([](CacheStores& s) { Prefill(s); });
    fuzzscript::DroppingHost outputHost;
    CBatchOutput output(outputHost, host.cache);
    fuzzscript::PlayReplies(
        data, size, kMaxReplies,
        [&](std::vector<uint8_t>& reply, uint8_t op, const uint8_t* p, size_t n) {
            fuzzscript::AppendMaybeWrapped(reply, op, Event(op, p, n));
        },
        [&](const std::vector<uint8_t>& reply) {
            fuzzscript::ReadEventReply(host, stream, output, reply, fuzzcheck::CheckOrderStore,
                                       [](const CacheStores&, const CMainData& batch) { CheckBatch(batch); });
        });
    return 0;
}
