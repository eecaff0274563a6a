/*
 * Turns stored trades into client-facing records, one at a time through Trade2WEB or as a filtered
 * list through GetWebTrades. A list query is first resolved to a set of client numbers, then the
 * trade list is walked from the caller's start position, and trades that pass the filters are
 * converted and appended. For a single-client query the client record found at the start is reused
 * for each conversion; otherwise the conversion looks the client up by the trade's own number.
 */
#include "cache/events/ClientTradeRecords.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "cache/ops/ClientOps.h"
#include "cache/stores/CacheGuard.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"

namespace qxa {

namespace {

// A price of 12345 with 2 decimals gives 123.45. The exponent is capped, so a decimals value of 12
// scales as 9 would.
double Scaled(int64_t mantissa, uint8_t decimals) {
    return static_cast<double>(mantissa) * std::pow(10.0, -static_cast<int>(std::min<uint8_t>(decimals, 9)));
}

double Hundredths(int64_t value) { return static_cast<double>(value) / 100.0; }

template <std::size_t N>
void Put(std::array<char, N>& to, std::string_view text) {
    SetFixedChars(to, text);
}

// The clients a query names; false for an unknown client or union.
bool QueryClients(const CacheStores& stores, const CWebTradeQuery& query, std::set<uint32_t>& out,
                  const CClient*& single) {
    // Stays null for union and client-set queries, which tells the conversion to look up each
    // trade's client itself.
    single = nullptr;
    if (query.unionMode != 0) {
        if (query.id == 0 || query.id == CWebTradeQuery::kUseClientSet ||
            stores.unions.table.Find(query.id) == nullptr) {
            return false;
        }
        CIdSet members;
        GetUnionMembers(stores, query.id, members);
        out.insert(members.begin(), members.end());
        return true;
    }
    if (query.id == CWebTradeQuery::kUseClientSet) {
        // A null set leaves the result empty and the query still succeeds: it lists nothing, yet
        // the start position moves on.
        if (query.clients != nullptr) out = *query.clients;
        return true;
    }
    single = stores.clients.Find(query.id);
    if (single == nullptr) return false;
    out.insert(query.id);
    return true;
}

bool TradeToWeb(const CacheStores& stores, const CTradeTrade& trade, tagCWebTrade& out, const CClient* client) {
    const CSecurity* security = stores.securities.Get(trade.secId);
    // This check comes before the record is reset, so a failed conversion leaves the caller's
    // record as it was.
    if (security == nullptr) return false;
    const uint16_t board = trade.boardId;
    const uint8_t decimals = security->GetBoardDecimals(board);
    out = tagCWebTrade{};
    Put(out.boardCode, stores.lists.GetBoardCode(board));
    Put(out.secCode, FixedCharsView(security->m_code));
    if (client == nullptr) client = stores.clients.Find(trade.client);
    Put(out.clientCode, client != nullptr ? FixedCharsView(client->m_code) : std::string_view("?????"));
    Put(out.brokerRef, FixedCharsView(trade.brokerRef));
    out.tradeType = static_cast<uint8_t>(trade.tradeType);
    out.tradeNo = static_cast<uint64_t>(trade.tradeNo);
    out.orderNo = static_cast<uint64_t>(trade.orderNo);
    out.time = trade.time;
    out.sell = trade.side == 'S' ? 1 : 0;
    out.price = Scaled(trade.price, decimals);
    out.yield = trade.yield / 100.0;
    out.quantity = static_cast<uint32_t>(trade.quantity);
    const uint8_t market = security->m_byMarket;
    // On these two markets a stored value of zero is replaced by one worked out from quantity and
    // price. Elsewhere the zero is passed on as it is. Both paths are in hundredths, so 12550
    // becomes 125.5.
    if (trade.value == 0 && (market == 4 || market == 5)) {
        out.value = Hundredths(security->GetOrderValue(board, trade.quantity, trade.price, trade.side == 'S', true, 0));
    } else {
        out.value = Hundredths(trade.value);
    }
    out.accruedInt = Hundredths(trade.accruedInt);
    out.commission = Hundredths(trade.commission);
    out.settleDate = trade.settleDate;
    out.secondPrice = Scaled(trade.secondPrice, decimals);
    out.thirdPrice = Scaled(trade.thirdPrice, decimals);
    out.amounts = {Hundredths(trade.settleAmount), Hundredths(trade.repoValue), Hundredths(trade.repoBackValue)};
    out.settleValue = static_cast<uint32_t>(trade.settleValues[0]);
    out.settleLetter = static_cast<uint8_t>(trade.settleLetter);
    Put(out.venue, FixedCharsView(trade.venue));
    out.timeAtSecurity = static_cast<int32_t>(trade.time) - security->m_timeOffset;
    // The union is found by the trade's client number, not by the client passed in. Without a
    // union the code is an empty text.
    Put(out.unionCode, GetClientUnion(stores, trade.client, false).value_or(std::string()));
    out.marketBit = MarketToBit(market, security->m_bySecType);
    std::string currency;
    security->GetCurrencyTextOfBoard(currency, false, board);
    Put(out.currency, currency);
    Put(out.secondCode, FixedCharsView(trade.secondCode));
    out.bypass = trade.bypass;
    out.fullQuantity = static_cast<uint64_t>(trade.quantity);
    return true;
}

}  // namespace

bool Trade2WEB(const CacheStores& stores, const CTradeTrade& trade, tagCWebTrade& out, const CClient* client) {
    return ReportFailures(__PRETTY_FUNCTION__, __FILE__, __LINE__, "Trade-0",
                          [&] { return TradeToWeb(stores, trade, out, client); });
}

bool GetWebTrades(const CacheStores& stores, const CWebTradeQuery& query, std::vector<tagCWebTrade>& out) {
    std::set<uint32_t> clients;
    const CClient* single = nullptr;
    if (!QueryClients(stores, query, clients, single)) return false;
    // Read once, this count both bounds the walk and becomes the next start. With 10 trades and a
    // start of 7, positions 7, 8 and 9 are visited and the start becomes 10. A start equal to the
    // count succeeds with nothing listed; 11 fails and leaves the start unchanged.
    const std::size_t count = stores.trades.Count();
    const int32_t start = query.start != nullptr ? *query.start : 0;
    if (start < 0 || static_cast<std::size_t>(start) > count) return false;
    for (std::size_t i = static_cast<std::size_t>(start); i < count; ++i) {
        const CTradeTrade& trade = *stores.trades.At(i);
        if (query.secId != 65535 && trade.secId != query.secId) continue;
        if (query.boardId != 65534 && trade.boardId != query.boardId) continue;
        if (clients.count(trade.client) == 0) continue;
        tagCWebTrade record;
        if (Trade2WEB(stores, trade, record, single)) out.push_back(record);
    }
    // The new start also lies past trades that were filtered out or did not convert, so a later
    // call from it does not visit them again.
    if (query.start != nullptr) *query.start = static_cast<int32_t>(count);
    return true;
}

}  // namespace qxa
