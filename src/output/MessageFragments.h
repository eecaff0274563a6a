#pragma once
// Small pieces of the callback messages that the message writers put together item
// by item: the pit elements of a security and one candle line of a history answer.
// Texts are Windows-1251; every code and text put into the XML is escaped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxa {

class CTSCache;

// markup, the value escaped, and the closing quote: QuoteValue(out, " board=\"", code).
std::string& QuoteValue(std::string& out, std::string_view markup, std::string_view value);

// One board entry of a security, as its pit element shows it.
struct PitFragment {
    std::string boardCode;
    uint32_t decimals = 0;
    int32_t minStep = 0;  // a mantissa with the entry's decimals
    int32_t lotSize = 0;
    double pointCost = 0;
};

// <marketord secid="N" permit="yes|no" seccode="S"/>: whether the security now
// takes market orders. The code is empty for a security the cache does not hold
// and "????????????" for one without a code.
std::string MarketOrderPermitXml(uint16_t secid, bool permit, const CTSCache& cache);

// One <pit> per board entry, in their order, whatever board the caller's key named:
// <pit seccode="S" board ="B"><market>M</market><decimals>D</decimals><minstep>..</minstep>
// <lotsize>N</lotsize><point_cost>..</point_cost></pit>. The lot size of markets 4 and 5
// is written as 1.
void AppendPits(std::string& out, std::string_view secCode, uint8_t market, const std::vector<PitFragment>& pits);

// A candle of a history answer: prices are mantissas with the board's decimals.
struct CandleFragment {
    uint32_t time = 0;  // server time
    int32_t open = 0;
    int32_t close = 0;
    int32_t high = 0;
    int32_t low = 0;
    uint32_t volume = 0;
    uint32_t openInterest = 0;
};

// What a candle line needs of its security and of the connection.
struct CandleContext {
    uint32_t decimals = 0;
    uint8_t securityKind = 0;               // kinds 4 and 5 (futures, options) always show oi
    bool utcTime = false;                   // the connect parameter utc_time
    bool showMilliseconds = false;          // the times end in ".000"
    std::optional<int32_t> securityOffset;  // the security's own zone offset, if it has one
};

// <candle date=".." open=".." close=".." high=".." [oi=".."] low=".." volume=".."/> and a
// line feed; oi for the kinds 4 and 5 or an open interest other than 0.
void AppendCandle(std::string& out, const CandleFragment& candle, const CandleContext& context, const CTSCache& cache);

}  // namespace qxa
