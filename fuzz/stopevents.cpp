// Stop-order events (84) built from outside bytes, each alone or in a wrapper,
// are read into a cache that holds a security, a client and a few stop orders,
// and each reply's batch goes through the message output. Any input reads to
// an end or fails with a text; nothing reads past a reply; every stop order is
// kept under its own id, with a security, a client and a state it may take;
// its texts stay within their bounds; every index of the stop store names a
// stored stop order; every stop change of the batch names a stored stop order.
//
// The input is a list of records: an op byte, a length byte and that many
// payload bytes. Op bit 7 ends the reply before the record; bit 3 puts the
// event in a wrapper; the payload is the event's fields as they stand (the
// transaction id, the mask and the fields it announces), with the event's
// size before them unless bit 5 leaves the size to the payload. Bit 6 of the
// first op makes the server one that works with subbrokers.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/ops/OrderOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/stores/StopStore.h"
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
using fuzzcheck::CheckTerminated;
using fuzzscript::Word;

namespace {

constexpr size_t kMaxReplies = 8;
constexpr uint16_t kSecurity = 1;
constexpr int32_t kClient = fuzzprefill::kClient;
constexpr uint32_t kPrefilled = 3;  // stop orders 1 to 3

std::vector<uint8_t> Event(uint8_t op, const uint8_t* p, size_t n) {
    std::vector<uint8_t> out{84};
    if (!(op & 32)) Word(out, static_cast<uint16_t>(n));
    out.insert(out.end(), p, p + n);
    return out;
}

void Prefill(CacheStores& s) {
    CPit pit = fuzzprefill::OrderPit();
    pit.decimals = 2;
    fuzzprefill::PutTradingBasics(s, 1, "TQBR", kSecurity, "SBER", pit);
    s.session.serverProtocol = 64;
    // Watching, denied, and waiting for its linked order 100.
    const uint8_t statuses[kPrefilled] = {1, 4, 15};
    for (uint32_t id = 1; id <= kPrefilled; ++id) {
        CTradeStop stop;
        stop.kind = 20;
        stop.transactionId = id;
        stop.status = statuses[id - 1];
        stop.body.secId = kSecurity;
        stop.body.boardId = 1;
        stop.body.client = kClient;
        stop.body.buySell = 'B';
        stop.body.slPresent = 1;
        stop.body.tpPresent = id == 3 ? 1 : 0;
        stop.body.linkedOrderNo = id == 3 ? 100 : 0;
        SetStopOrder(s, stop, 0, nullptr);
    }
}

bool IsStopStatus(uint8_t status) { return (status >= 1 && status <= 9) || (status >= 15 && status <= 23); }

void CheckStore(const CacheStores& s) {
    const CStopStore& stops = s.stops;
    for (const auto& [key, stop] : stops.All()) {
        if (key != stop.transactionId) std::abort();
        if (stop.body.secId == 65535 || stop.body.client == -1) std::abort();
        if (!IsStopStatus(stop.status)) std::abort();
        CheckTerminated(stop.author);
        CheckTerminated(stop.canceller);
        if (stop.body.slBrokerRef.size() > 20 || stop.body.tpBrokerRef.size() > 20) std::abort();
        if (stop.result.size() > 512) std::abort();
        const std::vector<uint32_t> ids = stops.ClientStopIds(static_cast<uint32_t>(stop.body.client));
        if (std::find(ids.begin(), ids.end(), key) == ids.end()) std::abort();
        if (stop.status == kStopProtecting && stop.body.linkedOrderNo >= 1) {
            const auto guarded = stops.GetProtectedStops(stop.body.linkedOrderNo);
            if (!guarded || std::find(guarded->begin(), guarded->end(), key) == guarded->end()) std::abort();
        }
    }
    for (const uint32_t id : stops.ClientStopIds(static_cast<uint32_t>(kClient))) {
        if (!stops.Has(id)) std::abort();
    }
}

void CheckBatch(const CacheStores& s, const CMainData& batch) {
    // A payload that frames itself may carry other events, whose changes are not checked here.
    for (const COrderChange& change : batch.m_Orders) {
        if (change.kind != 20) continue;
        if (change.changeKind > COrderChange::kNew) std::abort();
        if (!s.stops.Has(static_cast<uint32_t>(change.transactionId))) std::abort();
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
            fuzzscript::ReadEventReply(host, stream, output, reply, CheckStore, CheckBatch);
        });
    return 0;
}
