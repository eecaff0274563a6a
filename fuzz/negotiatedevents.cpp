// OTC and negotiated order events (88, 89, 26, 27) built from outside bytes,
// each alone or in a wrapper, are read into a cache that holds a security, a
// client, an OTC order and a negotiated order, and each reply's batch goes
// through the message output. Any input reads to an end or fails with a text;
// nothing reads past a reply; every index of the order store names a stored
// order; the stored texts, the firm texts among them, stay within their
// bounds.
//
// The input is a list of records: an op byte, a length byte and that many
// payload bytes. Op bit 7 ends the reply before the record; bit 3 puts the
// event in a wrapper; bits 0 and 1 choose the event (88, 89, 26, 27). The
// payload is the event's fields as they stand: these events carry no size,
// so what a reader leaves is read as the events after it.
#include <cstdint>
#include <cstdlib>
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
#include "transport/SocketStream.h"

#include "EventReply.h"
#include "OrderStoreCheck.h"
#include "TradingPrefill.h"
#include "ReplyScript.h"

using namespace qxa;
using fuzzcheck::CheckTerminated;

namespace {

constexpr size_t kMaxReplies = 8;
constexpr uint16_t kSecurity = 1;
constexpr int32_t kClient = fuzzprefill::kClient;

std::vector<uint8_t> Event(uint8_t op, const uint8_t* p, size_t n) {
    static constexpr uint8_t kCodes[] = {88, 89, 26, 27};
    std::vector<uint8_t> out{kCodes[op & 3]};
    out.insert(out.end(), p, p + n);
    return out;
}

void Prefill(CacheStores& s) {
    fuzzprefill::PutTradingBasics(s, 1, "PSEQ", kSecurity, "SBER");
    // OTC order 1 and negotiated order 2, both active.
    const uint8_t kinds[] = {21, 4};
    for (uint32_t id = 1; id <= 2; ++id) {
        CTradeOrder order;
        order.kind = kinds[id - 1];
        order.transactionId = id;
        order.body.secId = kSecurity;
        order.body.boardId = 1;
        order.body.client = kClient;
        order.body.buySell = 'B';
        order.body.quantity = 10;
        order.status = 8;
        order.balance = 10;
        SetFixedChars(order.body.cpFirmId, "CPFIRM");
        SetFixedChars(order.secondFirm, "OWNFIRM");
        SetOrder(s, order, nullptr, 0, nullptr, false);
    }
}

void CheckStore(const CacheStores& s) {
    fuzzcheck::CheckOrderStore(s);
    for (const auto& [key, order] : s.orders.All()) {
        CheckTerminated(order.body.cpFirmId);
        CheckTerminated(order.body.matchRef);
        CheckTerminated(order.secondFirm);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSocketStream stream;
    testsupport::FakeEventHost host(stream, false);
    host.cache.Write([](CacheStores& s) { Prefill(s); });
    fuzzscript::DroppingHost outputHost;
    CBatchOutput output(outputHost, host.cache);
    fuzzscript::PlayReplies(
        data, size, kMaxReplies,
        [&](std::vector<uint8_t>& reply, uint8_t op, const uint8_t* p, size_t n) {
            fuzzscript::AppendMaybeWrapped(reply, op, Event(op, p, n));
        },
        [&](const std::vector<uint8_t>& reply) {
            fuzzscript::ReadEventReply(host, stream, output, reply, CheckStore,
                                       [](const CacheStores&, const CMainData& batch) {
                                           for (const COrderChange& change : batch.m_Orders)
                                               if (change.changeKind > COrderChange::kCancelFailed) std::abort();
                                       });
        });
    return 0;
}
