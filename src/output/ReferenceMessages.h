#pragma once
// The markets, boards and candle kinds messages, from the cache's reference
// lists (the Loading state, the get_markets command) or from a batch's boards.
// Texts are Windows-1251; every code and name is escaped.
#include <string>
#include <vector>

#include "model/ReferenceRecords.h"

namespace qxa {

class CTSCache;
class IOutputHost;

// <markets><market id="N">name</market>...</markets>; empty slots are passed
// over, and the text is empty when no market was written.
std::string WriteMarketsXml(const std::vector<CMarket>& markets);
// <board id="CODE"><name>..</name><market>N</market><type>N</type></board>, with
// market 5 shown as 4; empty for an empty slot.
std::string WriteBoardXml(const CBoard& board);
// <boards>...</boards>, empty when no board was written.
std::string WriteBoardsXml(const std::vector<CBoard>& boards);
// <candlekinds><kind><id>N</id><period>N</period><name>..</name></kind>...</candlekinds>,
// empty without kinds.
std::string WriteCandleKindsXml(const std::vector<CCandleKind>& kinds);

// Each sends its message of the cache's list (kind 0), nothing when it is empty.
void SendMarkets(IOutputHost& host, const CTSCache& cache);
void SendBoards(IOutputHost& host, const CTSCache& cache);
void SendCandleKinds(IOutputHost& host, const CTSCache& cache);

}  // namespace qxa
