#pragma once
// The moving part of the scripted market: the book levels per security and
// board that the trading books start with, the tape of trades, the statistics
// of each board, the security attributes and parameter changes, the candles the
// history request answers with and the seeded ticker that keeps the market
// moving while a client is subscribed. Prices are mantissas in the board's
// decimals, as on the wire.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qxa {

namespace testserver {

// Event 7 sends a board's levels by price; event 92 sends numbered lines of
// the primary board.
enum class BookForm : uint8_t { Levels, Lines };

struct BookLevel {
    bool ask = false;
    int32_t price = 0;
    int32_t quantity = 0;
    int32_t yield = 0;
    std::string source;  // lines form only, at most 4
};

struct BookRecord {
    uint16_t security = 0;
    uint16_t board = 0;
    BookForm form = BookForm::Levels;
    bool withYield = false;  // levels form: each line carries a yield
    std::vector<BookLevel> levels;
};

struct TradeRecord {
    uint16_t security = 0;
    uint16_t board = 0;
    int64_t number = 0;
    int32_t time = 0;  // server seconds
    int32_t price = 0;
    int32_t quantity = 0;
    char side = 0;    // 'B' or 'S'; 0: not sent
    char period = 0;  // 0: not sent
    std::optional<int32_t> openInterest;
    std::optional<uint16_t> milliseconds;
    std::string code;  // at most 12; empty: not sent
    uint8_t deal = 0;  // 1 negotiated, 2 repo: answered by the deals request only
};

// Parameter id (0 to 63) and value of a board's statistics line.
using ParamValue = std::pair<uint8_t, int32_t>;

struct QuotationRecord {
    uint16_t security = 0;
    uint16_t board = 0;
    std::vector<ParamValue> values;  // ascending ids
};

// One attribute event (codes 10 to 14, 56, 67, 78) of a security.
struct AttributeRecord {
    uint16_t security = 0;
    uint8_t event = 0;
    int64_t value = 0;   // 10: the rate; 11 to 14, 56: the byte; 78: the buy deposit
    int64_t second = 0;  // 78: the sell deposit
    std::string text;    // 67: the settlement code, at most 13
    bool wrapped = false;
};

// A security parameter change (event 94); each field present sets its mask bit.
struct SecParamRecord {
    uint16_t security = 0;
    std::optional<int32_t> deposit1, deposit2, deposit3;       // 0x1, 0x2, 0x4
    std::optional<std::pair<uint16_t, double>> pointCost;      // 0x8: board, point cost
    std::optional<int32_t> minPrice, maxPrice, previousClose;  // 0x10, 0x20, 0x40
    std::optional<uint16_t> baseCoefficient;                   // 0x80
    std::optional<double> rate1, rate2;                        // 0x100, 0x200
    std::optional<std::pair<uint8_t, uint8_t>> percentages;    // 0x400
    std::optional<uint8_t> shortSale, margin;                  // 0x800, 0x1000
    bool wrapped = false;
};

struct CandleRecord {
    uint16_t security = 0;
    uint16_t board = 0;
    uint8_t kind = 0;
    int32_t time = 0;  // aligned to the kind's period and shift
    int32_t open = 0, high = 0, low = 0, close = 0;
    int32_t trades = 0, volume = 0;
    std::optional<int32_t> openInterest;
};

// Each `everyPolls`-th poll of a subscribed session moves every board it has
// a subscription on: one trade of the book at a best level (TradingService::ScriptedTrade).
struct TickerRecord {
    uint32_t seed = 1;
    uint32_t everyPolls = 1;
    // Parameter ids the generated statistics fill (absent: not sent).
    std::optional<uint8_t> last, bid, offer, volume;
};

struct MarketData {
    // The day (since 1970) the times below were written for: each session is
    // served them on its own day (TradeDate.h). None: served as they stand.
    std::optional<int32_t> tradeDate;
    std::vector<BookRecord> books;
    std::vector<TradeRecord> trades;
    std::vector<QuotationRecord> quotations;
    std::vector<AttributeRecord> attributes;
    std::vector<SecParamRecord> secParams;
    std::vector<CandleRecord> candles;
    std::optional<TickerRecord> ticker;
};

}  // namespace testserver

}  // namespace qxa
