#pragma once
// The `ticks` message: the ticks of the subscribed securities a poll brought,
// one `tick` each in their order:
//   <ticks><tick><secid>N</secid><board>B</board><seccode>S</seccode><tradeno>T</tradeno>
//   <tradetime>..</tradetime><price>P</price><quantity>Q</quantity><period>P</period>
//   <buysell>B</buysell><openinterest>I</openinterest></tick>...</ticks>
// period and buysell only when the server gave one; openinterest for futures and
// options, and for others when it is not 0.
#include <string>
#include <vector>

#include "model/TickRecord.h"
#include "output/MarketBoards.h"

namespace qxa {

class CTSCache;
class IOutputHost;

// One `tick` element of a security the cache holds.
void AppendTickXml(std::string& out, const CTickRecord& tick, const MarketBoard& board, bool utcTime,
                   std::string& scratch);

// Sends the batch's ticks (kind 0). A tick of a security the cache does not hold
// is reported as "<error>Cannot find security (secid=N)</error>" and gets no
// element; the ticks message still goes out when the batch had ticks, even if
// none of them could be written.
void SendTicks(IOutputHost& host, const std::vector<CTickRecord>& ticks, const CTSCache& cache, bool utcTime);

}  // namespace qxa
