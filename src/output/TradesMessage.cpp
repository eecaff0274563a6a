/*
 * Sends a batch of the client's trades as one message and passes their effects on to the accounts
 * and order notes. For each key, TradesWriter copies the trade and its surroundings in one cache
 * visit, builds the element apart and appends it to the string that SendTrades owns. That string
 * has to stay in place until the last Write, and is moved into the message only then. Clients that
 * traded derivatives are collected on the way and marked after the message has gone out.
 */
#include "output/TradesMessage.h"

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "cache/ops/PositionOps.h"
#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "output/GuardedRun.h"
#include "output/OutputHost.h"
#include "output/TradeElement.h"

namespace qxa {

namespace {

// A trade with what its element and its side effects need, copied in one visit.
struct TradeLookup {
    // Names the first record LookUp could not find; ThrowMissing turns it into an exception once
    // the cache visit is over.
    enum class Missing { Nothing, Trade, Security, Client };
    Missing missing = Missing::Nothing;
    TradeShown shown;
    uint8_t market = 0;
    uint32_t unionId = 0;
};

bool IsDerivativesMarketId(uint8_t market) { return market == 4 || market == 5; }

// The pieces of one lot: markets 2 and 4 count a lot as one piece, as do
// derivatives everywhere.
int64_t LotOf(const CSecurity& security, uint16_t board) {
    // Three lots of ten pieces give 30 items, while a quantity of 3 on market 4 stays 3.
    if (security.m_byMarket == 4 || security.m_byMarket == 2) return 1;
    return security.GetLotSize(board, true);
}

// Copies everything out as values, since the result is used after the visit. The broker reference
// is left empty here, because it may come from the host's order notes, and Write fills it in.
TradeLookup LookUp(const CacheStores& s, const CTradeKey& key) {
    TradeLookup out;
    std::optional<CTradeTrade> trade = s.trades.Get(key);
    if (!trade) {
        out.missing = TradeLookup::Missing::Trade;
        return out;
    }
    TradeShown& shown = out.shown;
    shown.trade = std::move(*trade);
    const CTradeTrade& t = shown.trade;
    const CSecurity* security = s.securities.Get(t.secId);
    if (!security) {
        out.missing = TradeLookup::Missing::Security;
        return out;
    }
    const std::optional<CClient> client = s.clients.GetClient(t.client);
    if (!client) {
        out.missing = TradeLookup::Missing::Client;
        return out;
    }
    out.market = security->m_byMarket;
    out.unionId = client->m_unionId;
    shown.decimals = security->GetBoardDecimals(t.boardId);
    shown.zoneOffset = security->m_timeOffset;
    // The lot is a 64-bit number, so the product is computed in 64 bits.
    shown.items = t.quantity * LotOf(*security, t.boardId);
    // The position as this poll leaves it: the trade's own change is in it.
    shown.currentPos = GetPositionSaldo(s, t.client, t.secId, true);
    shown.secCode = std::string(security->DisplayCode());
    shown.boardCode = s.lists.GetBoardCode(t.boardId);
    shown.clientCode = std::string(client->Code());
    shown.unionCode = GetClientUnion(s, t.client, false).value_or(std::string());
    return out;
}

void ThrowMissing(TradeLookup::Missing missing) {
    switch (missing) {
        case TradeLookup::Missing::Nothing: return;
        case TradeLookup::Missing::Trade: throw std::runtime_error("Can't get trade from cache");
        case TradeLookup::Missing::Security:
            throw std::runtime_error("Can't get security from cache matching updated trade");
        case TradeLookup::Missing::Client: throw std::runtime_error("Trade action on unknown client.");
    }
}

// Writes the elements of one batch into `out`, which holds "<trades>" already.
class TradesWriter {
public:
    TradesWriter(IOutputHost& host, const CTSCache& cache, std::string& out)
        : m_host(host), m_cache(cache), m_out(out), m_utcTime(host.IsUtcTime()) {}

    void Write(const CTradeKey& key) {
        // A key is recorded only after its element is in the message. A repeat of a written trade
        // does nothing, while a repeat of one that failed is tried again.
        if (m_written.count(key) != 0) return;
        TradeLookup found = m_cache.Read([&](const CacheStores& s) { return LookUp(s, key); });
        ThrowMissing(found.missing);
        const CTradeTrade& trade = found.shown.trade;
        IOrderNotes& notes = m_host.OrderNotes();
        // With notes on, the note's text replaces the trade's own reference even if the note is
        // empty.
        found.shown.brokerRef =
            notes.NotesOn() ? notes.GetNoteByOrderNo(trade.orderNo) : std::string(FixedCharsView(trade.brokerRef));
        // Written whole or not at all: a failure leaves the message as it was.
        std::string element;
        element.reserve(768);
        AppendTradeXml(element, found.shown, m_utcTime, m_cache);
        m_out += element;
        m_written.insert(key);

        // The effects follow the append, so a trade that could not be looked up or formatted
        // reports no position, note time or union.
        if (IsDerivativesMarketId(found.market)) m_derivativesClients.insert(found.shown.clientCode);
        m_host.Accounts().ReportPositions(trade.client);
        if (notes.NotesOn()) notes.SetNoteTradeTime(trade.orderNo, trade.time);
        if (found.unionId != 0) m_host.Accounts().AddTouchedUnion(found.unionId);
    }
    bool HasOutput() const { return !m_written.empty(); }
    const std::set<std::string>& DerivativesClients() const { return m_derivativesClients; }

private:
    IOutputHost& m_host;
    const CTSCache& m_cache;
    std::string& m_out;
    bool m_utcTime;
    std::set<CTradeKey> m_written;
    // The codes of the clients that traded on markets 4 and 5.
    std::set<std::string> m_derivativesClients;
};

}  // namespace

void SendTrades(IOutputHost& host, const CTSCache& cache, const std::vector<CTradeKey>& trades, std::string_view block,
                uint32_t line) {
    if (trades.empty()) return;
    std::string out = "<trades>";
    TradesWriter write(host, cache, out);
    // Each trade has a guarded call of its own, so a throw from Write cuts short the work on that
    // trade alone.
    for (const CTradeKey& key : trades) RunGuarded(host, block, line, [&] { write.Write(key); });
    // If no trade could be written, no message is sent, not even an empty one.
    if (!write.HasOutput()) return;
    out += "</trades>";
    host.PushCallbackMessage(ClientMessage(std::move(out), kTradesMessageKind));
    if (!host.Accounts().IsAutoPositions() || !host.IsReady()) return;
    // The codes form a set, so a client with five derivatives trades in the batch is marked once.
    for (const std::string& code : write.DerivativesClients()) host.Accounts().MarkPositionsChanged(code);
}

}  // namespace qxa
