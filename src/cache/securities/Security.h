#pragma once
// A security in the cache: its data and its per-board market data. The cache
// owns it and keeps its address while it lives (a security announced again is
// replaced in place); nothing outside the cache's lock holds it.
#include <cstdint>
#include <optional>
#include <map>
#include <utility>
#include <vector>

#include "cache/securities/SymbolMap.h"
#include "cache/securities/ValueColumns.h"
#include "model/SecurityData.h"

namespace qxa {

// The option price of a call (or put) on S at strike K, volatility v in units of
// 0.0001 and T years. The risk room provides the model.
using OptionPriceFn = int32_t (*)(uint8_t call, int32_t S, int32_t K, int32_t v, double T);

class CSecurity : public CSecurityData {
public:
    CSecurity(CSecurityData&& data, uint32_t columnCount)
        : CSecurityData(std::move(data)), m_columnCount(columnCount) {}

    CSymbolMap& Symbols() { return m_symbols; }
    const CSymbolMap& Symbols() const { return m_symbols; }
    // Takes the record's data and starts an empty board map.
    void Replace(const CSecurityData& data, uint32_t columnCount);
    // The board's market data, created when missing.
    CSymbolData& BoardData(uint16_t board) { return m_symbols.Add(m_columnCount, board); }
    // The same, a new board's data with a candle series per kind.
    CSymbolData& BoardData(uint16_t board, const std::vector<CCandleKind>& kinds) {
        return m_symbols.Add(m_columnCount, board, kinds);
    }
    // The board's book as bid (descending) and ask (ascending) lines: the line
    // book for quotes type 2, else the quote table when the board has quotes,
    // else none. False when the board (exact id) has no market data.
    bool GetBookSides(std::vector<CBookLine>& bids, std::vector<CBookLine>& asks, uint16_t board) const;

    // The board's parameter values; none without its market data.
    std::optional<std::vector<int32_t>> GetSymbolValues(uint16_t board) const;
    // The board's market data into `out` (CSymbolMap::BuildQuotes); the entries copied.
    int32_t UpdateSymbolData(std::map<uint32_t, CQuoteEntry>& out, uint16_t board, uint32_t mode) const;
    // The volatility column of any board, 0 without it.
    int32_t GetVolatility(const CValueColumns& columns) const;
    uint8_t GetSlotState(uint16_t board, uint8_t kind) const { return m_symbols.GetSlotState(board, kind); }
    // The stored value at the column position, 0 when the board or the position is missing.
    int32_t GetColumnValueOr0(int32_t position, uint16_t board) const;
    // The order value, with the live deposit column when the board has a
    // quotations subscription and that value is not 0.
    int64_t GetLiveOrderValue(const CValueColumns& columns, uint16_t board, int64_t quantity, int64_t price, bool sell,
                              bool byPrice, uint16_t percent) const;
    // Kind 17: the option price at time t (all bits set: now) from the underlying
    // and volatility columns; other kinds: the rate value.
    int32_t GetTheoreticalPrice(const CValueColumns& columns, uint64_t t, OptionPriceFn price) const;

private:
    uint32_t m_columnCount = 0;
    CSymbolMap m_symbols;
};

// The option price of the board found for 65534: 100 without the columns'
// values; T = (expiry day + 1) days - t, at least an hour.
int32_t GetOptionPrice(const CSymbolMap& symbols, const CValueColumns& columns, uint64_t t, int32_t expiryDay,
                       bool call, int32_t strike, OptionPriceFn price);

}  // namespace qxa
