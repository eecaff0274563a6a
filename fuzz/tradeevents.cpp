// Own-trade, US-form trade and report events built from outside bytes (4, 46,
// 47, 48 and 49, each alone or in a wrapper) are read into a cache that holds
// a security, a client, a US-form trade and a report, and each reply's batch
// goes through the message output. Any input reads to an end or fails with a
// text; nothing reads past a reply; every trade is held once under its own
// identity and found there; the batch names only trades and reports the cache
// holds; no order of kind 7 stands for a report not held; stored texts stay
// within their bounds.
//
// The input is a list of records: an op byte, a length byte and that many
// payload bytes. Op bit 7 ends the reply before the record; bit 3 puts the
// event in a wrapper; bits 0 to 2 choose the event (4, 46, 47, 48, 49, modulo
// 5). The payload is the event's fields as they stand; the own-trade event
// gets its size before it unless bit 5 leaves the size to the payload.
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
#include "cache/ops/TradeOps.h"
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
constexpr uint32_t kClient = fuzzprefill::kClient;

std::vector<uint8_t> Event(uint8_t op, const uint8_t* p, size_t n) {
    static constexpr uint8_t kCodes[] = {4, 46, 47, 48, 49};
    const uint8_t code = kCodes[(op & 7) % 5];
    std::vector<uint8_t> out{code};
    if (code == 4 && !(op & 32)) Word(out, static_cast<uint16_t>(n));
    out.insert(out.end(), p, p + n);
    return out;
}

void Prefill(CacheStores& s) {
    CPit pit = fuzzprefill::OrderPit();
    pit.accruedInt = 125;
    fuzzprefill::PutTradingBasics(s, 14, "TQOB", kSecurity, "BOND", pit);
    // US-form trade 1 sold, pending; report 1.
    CUSTrade us;
    us.trade.secId = kSecurity;
    us.trade.boardId = 1;
    us.trade.client = kClient;
    us.trade.tradeNo = 1;
    us.trade.side = 'S';
    us.status = kUsTradePending;
    StoreUSTrade(s, us);
    CTradeReport report;
    report.transactionId = 1;
    report.secId = kSecurity;
    report.boardId = 1;
    s.reports.PutReport(report);
    SetOrder(s, OrderFromReport(report), nullptr, 0, nullptr, false);
}

void CheckTrade(const CTradeTrade& t) {
    CheckTerminated(t.brokerRef);
    CheckTerminated(t.secondCode);
    CheckTerminated(t.settleCode);
    CheckTerminated(t.venue);
}

template <typename Store, typename Check>
void CheckList(const Store& store, Check check) {
    for (size_t i = 0; i < store.Count(); ++i) {
        const auto& record = *store.At(i);
        // Held once, under its own key.
        const auto position = store.PositionOf(record.Key());
        if (!position || *position != i) std::abort();
        check(record);
    }
}

void CheckStore(const CacheStores& s) {
    CheckList(s.trades, CheckTrade);
    CheckList(s.usTrades, [](const CUSTrade& u) {
        CheckTrade(u.trade);
        CheckTerminated(u.firmCode);
        CheckTerminated(u.cpFirmCode);
        CheckTerminated(u.thirdFirmCode);
    });
    for (const CTradeReport& report : s.reports.All()) {
        CheckTerminated(report.author);
        CheckTerminated(report.firmCode);
    }
    // No order stands for a report the cache does not hold.
    for (const auto& [id, order] : s.orders.All()) {
        if (order.kind == 7 && !s.reports.GetReport(order.transactionId)) std::abort();
    }
}

void CheckBatch(const CacheStores& s, const CMainData& batch) {
    for (const CTradeKey& key : batch.m_Trades) {
        if (s.trades.Find(key) == nullptr) std::abort();
    }
    for (const CTradeKey& key : batch.m_USTrades) {
        if (s.usTrades.Find(key) == nullptr) std::abort();
    }
    // The bytes after an event may hold any event, order events among them:
    // only the report items are checked.
    for (const COrderChange& change : batch.m_Orders) {
        if (change.kind == 7 && !s.reports.GetReport(static_cast<uint32_t>(change.transactionId))) std::abort();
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
            fuzzscript::ReadEventReply(host, stream, output, reply, CheckStore, CheckBatch);
        });
    return 0;
}
