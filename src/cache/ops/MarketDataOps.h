#pragma once
// The operations on a security's per-board market data that span stores (the
// securities with the reference lists). They take the stores, not the cache:
// the caller holds the cache's lock (CTSCache::Write). Each also records what
// it changed in the batch's copy of the board's data when given one.
#include <cstdint>
#include <string>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/stores/CacheStores.h"

namespace qxa {

// A quote-table line of a held security: appended to the batch copy's quote
// changes, then applied to the board's quote table (created when missing).
// False, nothing changed, for a security not held or a board it has no pit of.
bool PutBookLine(CacheStores& stores, uint16_t secid, const CQuoteEntry& entry, CSymbolData* batch, uint16_t board);

// A line-form book line of a held security: the board resolved (65280 the
// primary, 65534 the first pit), its market data created when missing, the
// line applied to its book with the change records in the batch copy, and the
// book version advanced. False, nothing changed, for a security not held or a
// board it has no pit of. A refused line number goes to `log`.
bool PutBookLineAmer(CacheStores& stores, uint16_t secid, const CBookLine& line, uint8_t lineNo, CSymbolData* batch,
                     uint16_t board, const BookLogFn& log = {});

// Empties the book and the quote table of the board (65535: of every board
// with data) of a held security whose quotes type is 1 or 2; the removed levels
// and lines go to the security's batch map, each board's entry created there.
// False for a security not held or of another quotes type.
bool ClearBook(CacheStores& stores, uint16_t secid, uint16_t board, CSymbolMap* batch);

// What the all-trades reader learnt of a trade from the cache.
struct AllTradeResult {
    bool held = false;
    bool old = false;     // not above the board's last trade number: dropped
    std::string logLine;  // the line that begins or ends a run of old trades; empty for none
};

// A market trade of a held security: the board's market data created when
// missing, the primary mark set, market 14's accrued interest worked out from
// the board's, the ordering check, and, while the board's all trades are
// subscribed, the trade marks and a one-trade candle for every subscribed kind
// (each aligned from the trade's own time). Nothing for a security not held:
// its trade counts as new.
AllTradeResult PutAllTrade(CacheStores& stores, CAllTrade& trade);

// The board's last all-trade number; 0 for a security not held or a board without data.
uint64_t GetLastAllTradeNo(const CacheStores& stores, uint16_t secid, uint16_t board);

// Puts the block's candles from `start` on in front of the kind's series of the
// held security's board (its market data created when missing). False for a
// security not held or a board it has no pit of.
bool MergeHistory(CacheStores& stores, uint16_t secid, uint16_t board, uint8_t kind, uint64_t mark, uint8_t state,
                  const std::vector<CCandle>& block, int32_t start);

}  // namespace qxa
