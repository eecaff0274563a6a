#pragma once
// The `alltrades` message: the market trades of a poll, one `trade` each in the
// order they came:
//   <alltrades>\n<trade secid="N"><tradeno>T</tradeno><board>B</board><time>..</time>
//   <price>P</price><quantity>Q</quantity><buysell>B|S</buysell><openinterest>I</openinterest>
//   <seccode>S</seccode><period>P</period></trade>...</alltrades>\n
// A trade of a security the cache does not hold keeps secid, tradeno, board, an
// empty time, quantity, buysell and period; price, openinterest and seccode need
// the security. Open interest shows for futures and options, and for others when
// it is not 0.
#include <deque>
#include <string>

#include "cache/events/MainData.h"
#include "output/MarketBoards.h"

namespace qxa {

class CTSCache;

// Collects the boards the trades name (call inside the cache's Read).
void AddTradeBoards(const CacheStores& s, const std::deque<CAllTrade>& trades, MarketBoards& boards);

// One `trade` element; `scratch` keeps its room from call to call.
void AppendAllTradeXml(std::string& out, const CAllTrade& trade, const MarketBoard& board, bool utcTime,
                       std::string& scratch);
// The whole message, or empty for no trades (nothing is sent).
std::string WriteAllTradesMessage(const std::deque<CAllTrade>& trades, const MarketBoards& boards, bool utcTime);
std::string WriteAllTradesMessage(const std::deque<CAllTrade>& trades, const CTSCache& cache, bool utcTime);

}  // namespace qxa
