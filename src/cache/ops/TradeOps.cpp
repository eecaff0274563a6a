#include "cache/ops/TradeOps.h"
#include "cache/stores/CacheGuard.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "cache/events/ClientTradeRecords.h"
#include "cache/stores/ReferenceLists.h"
#include "cache/positions/TradePositions.h"
#include "cache/securities/Security.h"
#include "model/Pit.h"

namespace qxa {

namespace {

// A US-form trade that settles moves the position; one that enters or leaves
// pending holds or releases its quantity in the order reserve.
void ApplyUsTradeToPositions(CacheStores& stores, const CUSTrade& trade, bool settles, int pendingChange) {
    if (settles) PutUsTradePositions(stores, trade);
    if (pendingChange != 0) PutUsTradeReserve(stores, trade);
}

// The trade's board keeps a mark of it in the security's market data, made for
// it when missing. A board id that names no board of its own gets no data: it
// would stand beside the real boards and be taken for one of them.
void MarkOwnTrade(CacheStores& stores, const CTradeTrade& trade) {
    CSecurity* security = stores.securities.Get(trade.secId);
    const uint16_t board = trade.boardId;
    if (!security || board == kBoardNone || board == kBoardFirst || board == kBoardPrimary) return;
    CSymbolMap& symbols = security->Symbols();
    if (!symbols.Contains(board)) security->BoardData(board, stores.lists.CandleKinds());
    symbols.AddOwnTrade(trade, board);
}

bool IsYCode(const char* settle) {
    const int32_t code = ParseSettleCode(settle);
    return code >= 2 && code <= 5;
}

}  // namespace

bool PutTrade(CacheStores& stores, const CTradeTrade& trade, [[maybe_unused]] const char* user) {
    return ReportFailures(__PRETTY_FUNCTION__, __FILE__, __LINE__, "", [&] {
        const bool added = stores.trades.Put(trade).added;
        MarkOwnTrade(stores, trade);
        if (!added) return false;
        QueueTradeEvent(stores, trade);
        // A trade applies to positions once: a repeated one is not added again.
        PutTradePositions(stores, trade);
        return true;
    });
}

int32_t GetLastTradeIndex(const CacheStores& stores) { return static_cast<int32_t>(stores.trades.Count()) - 1; }

bool GetTradeAt(const CacheStores& stores, int32_t index, CTradeTrade* out) {
    if (index < 0 || out == nullptr) return false;
    const CTradeTrade* trade = stores.trades.At(static_cast<std::size_t>(index));
    if (trade == nullptr) return false;
    *out = *trade;
    return true;
}

bool GetTradeByNumber(const CacheStores& stores, uint64_t number, CTradeTrade* out) {
    // The store keeps signed numbers: one past their range is not held.
    if (number > static_cast<uint64_t>(INT64_MAX)) return false;
    const std::optional<uint32_t> position = stores.trades.PositionOfNumber(static_cast<int64_t>(number));
    return position && GetTradeAt(stores, static_cast<int32_t>(*position), out);
}

UsTradeStored StoreUSTrade(CacheStores& stores, const CUSTrade& trade) {
    const auto stored = stores.usTrades.Put(trade);
    const uint8_t before = stored.previous ? stored.previous->status : 0;
    const bool settles = before != kUsTradeSettled && trade.status == kUsTradeSettled;
    const bool wasPending = before == kUsTradePending;
    const bool isPending = trade.status == kUsTradePending;
    const int pendingChange = isPending == wasPending ? 0 : (isPending ? 1 : -1);
    if (settles || pendingChange != 0) ApplyUsTradeToPositions(stores, trade, settles, pendingChange);
    return {stored.position, stored.added};
}

void RemoveTrades(CacheStores& stores, const std::vector<uint32_t>& clients) { stores.trades.RemoveClients(clients); }

void RemoveUSTrades(CacheStores& stores, const std::vector<uint32_t>& clients) {
    stores.usTrades.RemoveClients(clients);
}

int32_t CheckTradeForAssets(const CTradeTrade* trade) {
    if (trade == nullptr) return -1;
    const char* settle = trade->settleCode.data();
    if (IsYCode(settle)) return -1;
    if (settle[0] == 'B' || settle[0] == 'S' || std::strcmp(settle, "X0") == 0) return -1;
    return 1;
}

int32_t GetTradeSettleSign(const CUSTrade* trade) {
    if (trade == nullptr) return -1;
    const char* settle = trade->trade.settleCode.data();
    return IsYCode(settle) || settle[0] == 'Z' ? -1 : 1;
}

bool IsSettleKindGI(const CTradeTrade& trade) { return trade.tradeType == 'G' || trade.tradeType == 'I'; }

bool PutTradeEvent(CacheStores& stores, const CTradeTrade& trade, uint64_t pointer, int32_t id) {
    // Its own report, whoever calls it: the subscription's replay as well as the fan-out.
    return ReportFailures(__PRETTY_FUNCTION__, __FILE__, __LINE__, CExceptionReport::kOtherFailure, [&] {
        CCacheEvent event(kEventTrade, pointer, id);
        if (!Trade2WEB(stores, trade, *event.Body<tagCWebTrade>(), nullptr)) {
            // Retried by its number once the security is known.
            stores.events.DeferEvent(kEventTrade, static_cast<uint64_t>(trade.tradeNo));
            return false;
        }
        stores.events.QueueEvent(std::move(event));
        return true;
    });
}

bool QueueTradeEvent(CacheStores& stores, const CTradeTrade& trade) {
    return ReportFailures(__PRETTY_FUNCTION__, __FILE__, __LINE__, CExceptionReport::kOtherFailure, [&] {
        return stores.events.FanOut(static_cast<int32_t>(trade.client), kEventTrade, [&](uint64_t pointer, int32_t id) {
            return PutTradeEvent(stores, trade, pointer, id);
        });
    });
}

}  // namespace qxa
