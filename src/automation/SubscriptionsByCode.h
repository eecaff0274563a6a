#pragma once
// The market-data side of the automation interface: candle subscriptions kept
// by use count, subscription changes and snapshots by board and security
// code, a board's quote table by id and the option series of a security.
#include <cstdint>
#include <map>
#include <vector>

#include "cache/queries/AutomationQueries.h"
#include "cache/securities/CandleSeries.h"
#include "cache/securities/PendingCandles.h"
#include "cache/securities/QuoteEntry.h"
#include "model/OptionFamilies.h"
#include "model/SecRef.h"

namespace qxa {

class CTSClient;

namespace automation {

// The candles a board keeps of a kind: those from the start mark (a candle
// time in seconds; 0 all), with the slot's first mark and state.
struct HistoryData {
    std::vector<CCandle> candles;
    int64_t firstMark = CSubscriptionSlot::kNoMark;
    uint8_t state = 0;
};

// One use more (change +1) or less (-1) of a kind on a security's board. The
// first use asks for `count` candles (the session's default below 1) from the
// start; the last use taken down sends the stop (count 0) and resets the
// kind. A change up on a kind already in use copies the kept candles into
// `out` when given. 1; 0 for a security the cache does not hold, a board not
// among its pits, or a first request that did not go out.
int32_t ChangeHistorySubscription(CTSClient& session, uint16_t secid, uint16_t board, uint8_t kind, int32_t change,
                                  HistoryData* out, uint64_t startMark, int32_t count, uint32_t last);

// Session established. With a reference: its three changes (quotations,
// quotes, all trades) recorded for the security of the codes (the board of the
// code, the primary one without a code); 0. Without one: quotes for every
// board that has no subscription (CollectSubscriptions); 1 when any was
// recorded, else 0.
int32_t ChangeSubscriptionByCode(CTSClient& session, const CSecRef* reference);

// Session established and the security held: the change merged into the
// pending candle changes (RecordHistoryChange), sent with the next full
// subscription run. `zero`, when given, tells whether the use count came to 0.
// Always 1.
int32_t UpdateHistorySubscription(CTSClient& session, const CPendingCandle& item, bool* zero);

// The board's quote table copied under the session's lock held shared: the
// entries copied, 0 for a security the cache does not hold.
int32_t UpdateSymbolData(CTSClient& session, uint16_t secid, uint16_t board, std::map<uint32_t, CQuoteEntry>& out);

// The board's values when their version moved (GetSymbolValuesByCode): 1 for
// a security the cache holds, else 0. A board without a quotations
// subscription is subscribed first.
int32_t GetQuotationsByCode(CTSClient& session, const char* boardCode, const char* secCode, SymbolValues& out,
                            uint32_t& version);

// The board's order book when its version moved (GetBookByCode): the lines
// copied; 0 when nothing changed or the security has no such book (quotes
// type 1 and the board's flag). A board without a quotes subscription is
// subscribed first.
int32_t GetQuotesByCode(CTSClient& session, const char* boardCode, const char* secCode, std::vector<CQuoteEntry>& lines,
                        uint32_t& version, uint8_t& decimals);

// A future of the derivatives markets: the series of its options; any other
// security: the members of its option family. False for a security the cache
// does not hold or without options.
bool GetOptionSeries(CTSClient& session, uint16_t secid, COptionFamily& out);

}  // namespace automation

}  // namespace qxa
