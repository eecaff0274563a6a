#pragma once
// The bytes of the market data events of the main data reply: book levels and
// lines, book clearing, all trades, candles, statistics lines, security
// parameters and attributes, each with its code; and the wrapper that lets a
// client skip an event by its size.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testserver/EventEncoders.h"
#include "testserver/MarketData.h"

namespace qxa {

namespace testserver {

inline constexpr uint8_t kEventStatLine = 6;
inline constexpr uint8_t kEventBook = 7;
inline constexpr uint8_t kEventAllTrade = 8;
inline constexpr uint8_t kEventHistory = 9;
inline constexpr uint8_t kEventSecRate = 10;
inline constexpr uint8_t kEventSecZalog = 11;
inline constexpr uint8_t kEventSecOblig = 12;
inline constexpr uint8_t kEventSecOnOff = 13;
inline constexpr uint8_t kEventSecMarketPermit = 14;
inline constexpr uint8_t kEventSecResident = 56;
inline constexpr uint8_t kEventSecSettleCode = 67;
inline constexpr uint8_t kEventSecGo = 78;
inline constexpr uint8_t kEventAmBook = 92;
inline constexpr uint8_t kEventSecParam = 94;
inline constexpr uint8_t kEventWrapper = 95;
inline constexpr uint8_t kEventClearBook = 101;
inline constexpr uint16_t kAllBoards = 65535;

// Event 95 around one event.
EventBytes Wrap(const EventBytes& event);

// Event 7: the levels in the order given, the first price whole and each next
// one as the change from the one before; a yield per level when asked.
// Quantity 0 takes the level's side away.
EventBytes EncodeBook(uint16_t security, uint16_t board, const std::vector<BookLevel>& levels, bool withYield);

// One line of event 92: `clear` empties the book and carries nothing else;
// otherwise the line number and the fields present.
struct BookLineEvent {
    bool clear = false;
    bool ask = false;
    uint8_t line = 0;
    std::optional<int32_t> price, quantity;
    std::optional<std::string> source;  // at most 4
    std::optional<int32_t> yield;
};
EventBytes EncodeAmBook(uint16_t security, const std::vector<BookLineEvent>& lines);

// Event 101: one board's book, or every board's (kAllBoards).
EventBytes EncodeClearBook(uint16_t security, uint16_t board);

// The body of an all-trade (as event 8 holds it and the deals reply repeats it).
EventBytes AllTradeBody(const TradeRecord& trade);
// Event 8: the body in its size block.
EventBytes EncodeAllTrade(const TradeRecord& trade);

// Event 9: candles newest first. The time index (time plus shift, over the
// period) of the first candle goes whole, each next one as the (negative)
// change from the one before, so that no step is a value 0 to 3, which ends
// the event as its state.
struct HistoryEvent {
    uint16_t security = 0;
    uint16_t board = 0;
    uint8_t kind = 0;
    int32_t period = 1;
    int32_t shift = 0;
    bool withOpenInterest = false;
    std::vector<CandleRecord> candles;  // newest first
    uint8_t state = 0;                  // 0 to 3
};
EventBytes EncodeHistory(const HistoryEvent& history);

// Event 6: the values of the parameter ids (0 to 63) in ascending order.
EventBytes EncodeStatLine(uint16_t security, uint16_t board, const std::vector<ParamValue>& values);

// Events 10 to 14, 56, 67 and 78: one attribute of a security.
EventBytes EncodeAttribute(const AttributeRecord& attribute);

// Event 94: the mask from the fields present, then those fields.
uint64_t SecParamMask(const SecParamRecord& change);
EventBytes EncodeSecParam(const SecParamRecord& change);

}  // namespace testserver

}  // namespace qxa
