// Multileg events (117, 118, 119) built from outside bytes, each alone or in
// a wrapper, are read into a cache that holds a security, a client and a
// multileg order, and each reply's batch goes through the message output. Any
// input reads to an end or fails with a text; nothing reads past a reply;
// every multileg order is kept under its own id with its texts within their
// bounds and no leg after the end of its legs; a change never adds an order;
// every multileg change of the batch names a stored order and every listed
// trade position a stored trade.
//
// The input is a list of records: an op byte, a length byte and that many
// payload bytes. Op bit 7 ends the reply before the record; bit 3 puts the
// event in a wrapper; bits 0 and 1 choose the event (117, 118, 119, 119). The
// payload is the event's fields as they stand, with the event's size before
// them unless bit 5 leaves the size to the payload.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/stores/MultilegStore.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "model/MultilegOrder.h"
#include "output/BatchOutput.h"
#include "output/OutputHost.h"
#include "support/FakeEventHost.h"
#include "tradeclient/events/EventDispatch.h"
#include "transport/SocketStream.h"

#include "EventReply.h"
#include "OrderStoreCheck.h"
#include "ReplyScript.h"

using namespace qxa;
using fuzzcheck::CheckTerminated;
using fuzzscript::Word;

namespace {

constexpr size_t kMaxReplies = 8;
constexpr uint16_t kSecurity = 1;
constexpr int32_t kClient = 7;

std::vector<uint8_t> Event(uint8_t op, const uint8_t* p, size_t n) {
    static constexpr uint8_t kCodes[] = {117, 118, 119, 119};
    std::vector<uint8_t> out{kCodes[op & 3]};
    if (!(op & 32)) Word(out, static_cast<uint16_t>(n));
    out.insert(out.end(), p, p + n);
    return out;
}

void Prefill(CacheStores& s) {
    CMarket market;
    market.id = 4;
    s.lists.PutMarket(market);
    CSecurityData security;
    security.m_wSymbol = kSecurity;
    security.m_byMarket = 4;
    SetFixedChars(security.m_code, "RIZ6");
    PutSecurity(s, security);
    CClient client;
    client.m_id = kClient;
    SetFixedChars(client.m_code, "C7");
    PutClient(s, client);
    CMultilegOrder order;
    order.transactionId = 1;
    order.secId = kSecurity;
    order.client = kClient;
    order.status = 8;
    order.legs[0].secId = kSecurity;
    s.multileg.SetMultilegOrder(order);
}

template <typename Record>
void CheckLegs(const Record& record) {
    for (std::size_t i = LegsInUse(record.legs); i < record.legs.size(); ++i)
        if (record.legs[i] != CMultilegLeg{}) std::abort();
}

void CheckStore(const CacheStores& s) {
    for (uint32_t position = 0; position < s.multileg.TradeCount(); ++position) {
        const auto trade = s.multileg.GetMultilegTrade(position);
        if (!trade) std::abort();
        CheckTerminated(trade->user);
        CheckTerminated(trade->longText);
        CheckLegs(*trade);
    }
}

void CheckOrder(const CacheStores& s, uint32_t id) {
    const auto order = s.multileg.GetMultilegOrder(id);
    if (!order || order->transactionId != id || order->kind != kKindMultilegOrder) std::abort();
    CheckTerminated(order->comment);
    CheckTerminated(order->user);
    CheckTerminated(order->secondText);
    CheckLegs(*order);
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
            size_t whole = 0;
            for (const uint8_t code : reply) whole += code == 117 ? 1 : 0;
            const size_t before = host.cache.Read([](const CacheStores& s) { return s.multileg.OrderCount(); });
            fuzzscript::ReadEventReply(host, stream, output, reply, CheckStore,
                                       [&](const CacheStores& s, const CMainData& batch) {
                                           if (s.multileg.OrderCount() > before + whole) std::abort();
                                           // A payload that frames itself may carry other events.
                                           for (const COrderChange& change : batch.m_Orders) {
                                               if (change.kind != kKindMultilegOrder) continue;
                                               if (change.changeKind > COrderChange::kNew) std::abort();
                                               CheckOrder(s, static_cast<uint32_t>(change.transactionId));
                                           }
                                           for (const uint32_t position : batch.m_MultilegTrades)
                                               if (position >= s.multileg.TradeCount()) std::abort();
                                       });
        });
    return 0;
}
