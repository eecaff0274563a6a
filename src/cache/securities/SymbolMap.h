#pragma once
// A security's market data per board: the two-sided quote table, the line-form
// book, the values of the parameter columns, the candle series, the all-trades
// marks, the client's own trades and the two change counters the readers
// compare.
//
// No lock of its own: the map lives in a CSecurity, which the cache guards with
// its lock; every operation here runs with that lock held by the caller.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "cache/securities/Book.h"
#include "cache/securities/CandleSeries.h"
#include "cache/securities/QuoteEntry.h"
#include "cache/securities/ValueColumns.h"
#include "model/TradeTrade.h"

namespace qxa {

// What marks an own trade in its board's market data, compared field by field
// as typed: the trade's client, board, side and number. A trade that comes
// again has the same key.
struct COwnTradeKey {
    int32_t client = 0;
    uint16_t board = 0;
    int8_t side = 0;
    int64_t tradeNo = 0;
    friend auto operator<=>(const COwnTradeKey&, const COwnTradeKey&) = default;
};

COwnTradeKey OwnTradeKeyOf(const CTradeTrade& trade);

class CSymbolData {
public:
    // A board's quote table holds at most this many price levels; a new level
    // past it is refused (logged).
    static constexpr size_t kMaxQuoteLevels = 10000;

    explicit CSymbolData(uint32_t columnCount, const std::vector<CCandleKind>& kinds = {});

    // Empties the quote table, the book and both change vectors and zeroes both versions.
    void ClearMarketData();
    // With `marketData` ClearMarketData, with `series` every candle series; always
    // the key direction, the flags, the trade marks and the old-trades run.
    void Reset(bool marketData, bool series = false);
    // 0 for a bad index or no value.
    int32_t GetColumnValue(int32_t index) const;

    std::vector<CQuoteEntry> m_quoteChanges;  // in a batch's copy only
    std::map<uint32_t, CQuoteEntry> m_quotes;
    CBook m_book;
    std::vector<CBookRow> m_bookChanges;  // in a batch's copy only
    std::vector<int32_t> m_values;        // per server column; kNoValue: none
    uint32_t m_bookVersion = 0;
    uint32_t m_valuesVersion = 0;
    int32_t m_keyDirection = 0;
    uint8_t m_paramsChanged = 0;
    uint8_t m_flag2 = 0;
    uint8_t m_subscribed = 0;
    CCandleSeries m_candles;
    uint64_t m_firstTradeMark = 0;  // the first all-trades number since the subscription; 0 none
    uint64_t m_lastTradeNo = 0;
    uint8_t m_oldTradesRun = 0;
    std::map<COwnTradeKey, CTradeTrade> m_ownTrades;  // the client's own trades on the board
};

// The modes of CSymbolMap::BuildQuotes.
inline constexpr uint32_t kQuotesFromTable = 1;
inline constexpr uint32_t kQuotesFromBook = 2;

class CSymbolMap {
public:
    CSymbolMap() = default;
    // Adds the first board's data when it is a real board id.
    CSymbolMap(uint32_t columnCount, uint16_t firstBoard, const std::vector<CCandleKind>& kinds = {});

    // Adds the board's data (a series per candle kind); a board that has data
    // keeps it, and takes the series when it has none.
    CSymbolData& Add(uint32_t columnCount, uint16_t board, const std::vector<CCandleKind>& kinds = {});
    bool Contains(uint16_t board) const { return m_boards.count(board) != 0; }
    std::size_t Size() const { return m_boards.size(); }
    // 65280 and 65534 take the only board while there is exactly one.
    CSymbolData* Find(uint16_t board);
    const CSymbolData* Find(uint16_t board) const;
    // The exact board id only.
    CSymbolData* GetData(uint16_t board);
    const CSymbolData* GetData(uint16_t board) const;
    const std::map<uint16_t, CSymbolData>& Boards() const { return m_boards; }

    void PutQuote(const CQuoteEntry& entry, uint16_t board);
    // CBook::PutBook on the board's book; false without data.
    bool PutBookLine(const CBookLine& line, uint8_t lineNo, std::vector<CBookRow>* rows, uint16_t board,
                     const BookLogFn& log = {});
    // A price-keyed picture of the board: mode 1 the quote table, 2 the line
    // book's sides merged by price, any other the best bid and offer columns.
    // True when it holds a level.
    bool BuildQuotes(std::map<uint32_t, CQuoteEntry>& out, uint16_t board, uint32_t mode,
                     const CValueColumns& columns = {}) const;
    // Appends the removals of the held levels to `removed` when given, then
    // clears the board's market data.
    void ClearQuotes(uint16_t board, std::vector<CQuoteEntry>* removed);

    std::vector<CQuoteEntry>* GetQuoteChanges(uint16_t board);
    std::vector<CBookRow>* GetBookChanges(uint16_t board);
    const std::vector<int32_t>* GetColumnValues(uint16_t board) const;
    // False without data or for an index outside the vector.
    bool GetColumnValue(int32_t index, int32_t* out, uint16_t board) const;
    int32_t GetColumnValueRaw(int32_t index, uint16_t board) const;

    uint32_t GetBookVersion(uint16_t board) const;
    uint32_t GetValuesVersion(uint16_t board) const;
    void IncBookVersion(uint16_t board);
    void IncValuesVersion(uint16_t board);
    void ResetBookVersion(uint16_t board);
    void ResetValuesVersion(uint16_t board);
    void SetStatResult(uint16_t board, int32_t direction);
    int32_t GetStatResult(uint16_t board) const;
    void SetParamsChanged(uint16_t board);
    void ClearParamsChanged(uint16_t board);
    bool IsParamsChanged(uint16_t board) const;

    // --- all-trades marks (exact board id) ---
    bool GetTradeMark(uint64_t* out, uint16_t board) const;
    void SetTradeMark(uint64_t mark, uint16_t board);
    bool GetLastTradeNo(uint64_t* out, uint16_t board) const;
    void SetLastTradeNo(uint64_t number, uint16_t board);
    // True without data; else *run is the old-trades run flag, and the trade is
    // old when a last number is stored and the trade's is not above it.
    bool IsOldTrade(uint64_t number, uint16_t board, uint8_t* run) const;
    void SetOldTradesRun(uint16_t board, uint8_t run);

    // --- own trades (exact board id) ---
    // Records the trade among the board's own trades, replacing the one held
    // under its key; false when the board has no data.
    bool AddOwnTrade(const CTradeTrade& trade, uint16_t board);

    // --- candle series (see CCandleSeries; defaults without data) ---
    void ClearSubscription(uint16_t board, uint8_t kind);
    int32_t GetSubscriptionCount(uint16_t board, uint8_t kind) const;
    bool SetSubscriptionCount(uint16_t board, uint8_t kind, int32_t count);
    int32_t GetPending(uint16_t board, uint8_t kind) const;             // exact board id
    int32_t SetSlotValue(uint16_t board, uint8_t kind, int32_t value);  // exact board id; -1 without data
    int32_t GetCandleCount(uint16_t board, uint8_t kind, bool* notDone = nullptr) const;
    std::unique_ptr<std::vector<CCandle>> TakeCandles(uint16_t board, uint8_t kind, int64_t* firstMark, bool remove,
                                                      uint8_t* state);
    uint8_t GetSlotState(uint16_t board, uint8_t kind) const;  // 0 without data
    // The time of the first candle of the kind's first slot (0 without one)
    // into `time`; whether the slot's state is set, true without data or slot.
    bool GetFirstCandleTime(uint16_t board, uint8_t kind, uint32_t* time) const;
    // The board's second flag (0 without data); board 65534 sets every board's.
    uint8_t GetFlag2(uint16_t board) const;
    void SetFlag2(uint16_t board, uint8_t value);
    // A copy of the client's own trades on the board.
    std::map<COwnTradeKey, CTradeTrade> GetOwnTrades(uint16_t board) const;
    // Whether the board is in the client's subscription list (SetSubscribedBoards);
    // board 65534 marks every board.
    void SetSubscribed(uint16_t board, uint8_t value);
    uint8_t IsSubscribed(uint16_t board) const;
    int32_t AddTrade(uint16_t board, const CReferenceLists& lists, uint8_t kind, const CCandle& trade, uint64_t mark);
    void MergeHistory(uint16_t board, uint8_t kind, uint64_t mark, uint8_t state, const std::vector<CCandle>& block,
                      int32_t start);
    const std::vector<CSubscriptionSlot>* GetSlots(uint16_t board) const;

private:
    std::map<uint16_t, CSymbolData> m_boards;
};

}  // namespace qxa
