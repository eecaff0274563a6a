/*
 * Turns a poll's market trades into one text in two steps: the boards the trades name are gathered
 * inside the cache's Read, then the markup is written from that collection after the Read has
 * ended. The overload taking the cache does both steps. The one taking boards is for a caller that
 * has run AddTradeBoards over the same trades beforehand.
 */
#include "output/AllTradesMessage.h"

#include "cache/stores/TSCache.h"
#include "output/MarketText.h"

namespace qxa {

void AddTradeBoards(const CacheStores& s, const std::deque<CAllTrade>& trades, MarketBoards& boards) {
    for (const CAllTrade& trade : trades) boards.Add(s, trade.secid, trade.board);
}

void AppendAllTradeXml(std::string& out, const CAllTrade& trade, const MarketBoard& b, bool utcTime,
                       std::string& scratch) {
    out += "<trade secid=\"";
    AppendNumber(out, trade.secid);
    out += "\">";
    AppendNumberElement(out, "tradeno", trade.tradeNo);
    AppendElement(out, "board", b.boardCode);
    out += "<time>";
    if (b.known) AppendMarketTime(out, trade.time, utcTime, b.zoneOffset, trade.milliseconds, scratch);
    out += "</time>";
    if (b.known) AppendFixedElement(out, "price", trade.price, b.decimals);
    AppendNumberElement(out, "quantity", trade.quantity);
    // Any side but the letters B and S gives the empty element, so each trade has a buysell child.
    if (trade.side == 'B' || trade.side == 'S') {
        out += "<buysell>";
        out += trade.side;
        out += "</buysell>";
    } else {
        out += "<buysell/>";
    }
    if (b.known && (IsDerivativesKind(b.kind) || trade.openInterest != 0))
        AppendNumberElement(out, "openinterest", trade.openInterest);
    if (b.known) AppendElement(out, "seccode", b.secCode);
    if (trade.period != 0) {
        out += "<period>";
        AppendCharText(out, trade.period);
        out += "</period>";
    } else {
        out += "<period/>";
    }
    out += "</trade>";
}

std::string WriteAllTradesMessage(const std::deque<CAllTrade>& trades, const MarketBoards& boards, bool utcTime) {
    if (trades.empty()) return {};
    std::string out;
    // An estimate of 256 bytes a trade: 100 trades reserve 25632 bytes. A longer text only costs
    // another allocation.
    out.reserve(32 + 256 * trades.size());
    out += "<alltrades>\n";
    std::string scratch;
    for (const CAllTrade& trade : trades)
        AppendAllTradeXml(out, trade, boards.Get(trade.secid, trade.board), utcTime, scratch);
    out += "</alltrades>\n";
    return out;
}

std::string WriteAllTradesMessage(const std::deque<CAllTrade>& trades, const CTSCache& cache, bool utcTime) {
    // Tested before the Read, so a poll without trades does not touch the cache.
    if (trades.empty()) return {};
    MarketBoards boards;
    cache.Read([&](const CacheStores& s) { AddTradeBoards(s, trades, boards); });
    return WriteAllTradesMessage(trades, boards, utcTime);
}

}  // namespace qxa
