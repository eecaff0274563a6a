#pragma once
// A security's market data per board: the two-sided quote table, the values of
// the parameter columns and the two change counters the readers compare.
//
// No lock of its own: the map lives in a CSecurity, which the cache guards with
// its lock; every operation here runs with that lock held by the caller.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace qxa {

// One price level of the quote table. In an update a quantity of -2 or less
// leaves its side unchanged; 0 or -1 removes it.
struct CQuoteEntry {
    uint32_t price = 0;
    uint32_t yield = 0;
    int32_t buy = 0;
    int32_t sell = 0;
    friend bool operator==(const CQuoteEntry&, const CQuoteEntry&) = default;
};

class CSymbolData {
public:
    explicit CSymbolData(uint32_t columnCount);

    // Empties the quote table (and the quote changes) and zeroes both versions.
    void ClearMarketData();
    // With `marketData` ClearMarketData; always the key direction and the flags.
    void Reset(bool marketData);
    // 0 for a bad index or no value.
    int32_t GetColumnValue(int32_t index) const;

    std::vector<CQuoteEntry> m_quoteChanges;  // in a batch's copy only
    std::map<uint32_t, CQuoteEntry> m_quotes;
    std::vector<int32_t> m_values;  // per server column; kNoValue: none
    uint32_t m_bookVersion = 0;
    uint32_t m_valuesVersion = 0;
    int32_t m_keyDirection = 0;
    uint8_t m_paramsChanged = 0;
    uint8_t m_flag2 = 0;
};

class CSymbolMap {
public:
    CSymbolMap() = default;
    // Adds the first board's data when it is a real board id.
    CSymbolMap(uint32_t columnCount, uint16_t firstBoard);

    // Adds the board's data; a board that has data keeps it.
    CSymbolData& Add(uint32_t columnCount, uint16_t board);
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
    // Appends the removals of the held levels to `removed` when given, then
    // clears the board's market data.
    void ClearQuotes(uint16_t board, std::vector<CQuoteEntry>* removed);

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

private:
    std::map<uint16_t, CSymbolData> m_boards;
};

}  // namespace qxa
