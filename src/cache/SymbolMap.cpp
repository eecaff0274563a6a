/*
 * Holds one security's market data separately for each board: the quotes by price, the column
 * values, and the counters and flags kept with them. Quote updates, quote clearing and
 * single-column reads go through Find, which lets the primary and first aliases stand for the only
 * board. The version, flag and whole-column methods use GetData, which takes the board id
 * literally. Boards are created only by Add; the other methods do nothing, or return an empty
 * result, for a board not held.
 */
#include "cache/SymbolMap.h"

#include "model/Pit.h"
#include "model/SecurityData.h"

namespace qxa {

// Every column starts as kNoValue, which keeps "never set" apart from a real 0.
CSymbolData::CSymbolData(uint32_t columnCount) : m_values(columnCount, kNoValue) {}

// The column values themselves survive; only the quotes, their changes and both version counters
// start over.
void CSymbolData::ClearMarketData() {
    m_quoteChanges.clear();
    m_quotes.clear();
    m_bookVersion = 0;
    m_valuesVersion = 0;
}

// The params-changed flag is not touched, whether or not market data is dropped.
void CSymbolData::Reset(bool marketData) {
    if (marketData) ClearMarketData();
    m_keyDirection = 0;
    m_flag2 = 0;
}

int32_t CSymbolData::GetColumnValue(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_values.size()) return 0;
    return m_values[index] == kNoValue ? 0 : m_values[index];
}

CSymbolMap::CSymbolMap(uint32_t columnCount, uint16_t firstBoard) {
    // These three ids do not name a board of their own, so the map starts empty for them.
    if (firstBoard != kBoardNone && firstBoard != kBoardPrimary && firstBoard != kBoardFirst) {
        Add(columnCount, firstBoard);
    }
}

CSymbolData& CSymbolMap::Add(uint32_t columnCount, uint16_t board) {
    // A board already held keeps its data, and the column count is then ignored.
    return m_boards.try_emplace(board, columnCount).first->second;
}

CSymbolData* CSymbolMap::Find(uint16_t board) {
    return const_cast<CSymbolData*>(static_cast<const CSymbolMap*>(this)->Find(board));
}

const CSymbolData* CSymbolMap::Find(uint16_t board) const {
    // With two or more boards an alias is ambiguous, so it is looked up like any other id.
    if ((board == kBoardPrimary || board == kBoardFirst) && m_boards.size() == 1) return &m_boards.begin()->second;
    return GetData(board);
}

CSymbolData* CSymbolMap::GetData(uint16_t board) {
    auto it = m_boards.find(board);
    return it == m_boards.end() ? nullptr : &it->second;
}

const CSymbolData* CSymbolMap::GetData(uint16_t board) const {
    auto it = m_boards.find(board);
    return it == m_boards.end() ? nullptr : &it->second;
}

void CSymbolMap::PutQuote(const CQuoteEntry& e, uint16_t board) {
    CSymbolData* data = Find(board);
    if (!data) return;
    auto it = data->m_quotes.find(e.price);
    if (it == data->m_quotes.end()) {
        // A new price level needs a quantity of at least 1 on one side; a removal for an unknown
        // price adds nothing.
        if (e.buy >= 1 || e.sell >= 1) data->m_quotes.emplace(e.price, e);
    } else {
        CQuoteEntry& held = it->second;
        // A side of -2 or less means unchanged, while 0 or -1 overwrites. Held 5/0 with an update
        // of -1/-2 becomes -1/0, and the level is erased.
        if (e.buy > -2) held.buy = e.buy;
        if (e.sell > -2) held.sell = e.sell;
        if (held.buy < 1 && held.sell < 1) data->m_quotes.erase(it);
    }
    // Counts every update that reaches a held board, even one that changed nothing.
    ++data->m_bookVersion;
}

void CSymbolMap::ClearQuotes(uint16_t board, std::vector<CQuoteEntry>* removed) {
    CSymbolData* data = Find(board);
    if (!data) return;
    if (removed) {
        for (const auto& [price, level] : data->m_quotes) {
            if (level.buy <= 0 && level.sell <= 0) continue;
            CQuoteEntry entry = level;
            // Sides that had a quantity are reported as -1, the form PutQuote takes as a removal:
            // a level of 7/0 is reported as -1/0.
            if (entry.buy > 0) entry.buy = -1;
            if (entry.sell > 0) entry.sell = -1;
            removed->push_back(entry);
        }
    }
    // This also sets both versions back to 0, so a version can go down as well as up.
    data->ClearMarketData();
}

const std::vector<int32_t>* CSymbolMap::GetColumnValues(uint16_t board) const {
    const CSymbolData* data = GetData(board);
    return data ? &data->m_values : nullptr;
}

bool CSymbolMap::GetColumnValue(int32_t index, int32_t* out, uint16_t board) const {
    const CSymbolData* data = Find(board);
    if (!data || index < 0 || static_cast<size_t>(index) >= data->m_values.size()) return false;
    *out = data->m_values[index];
    return true;
}

int32_t CSymbolMap::GetColumnValueRaw(int32_t index, uint16_t board) const {
    int32_t value = 0;
    // A column never set comes back as kNoValue here, unlike CSymbolData::GetColumnValue, which
    // turns it into 0. Zero here can mean a missing board, a bad index or a real 0.
    return GetColumnValue(index, &value, board) ? value : 0;
}

uint32_t CSymbolMap::GetBookVersion(uint16_t board) const {
    const CSymbolData* data = GetData(board);
    return data ? data->m_bookVersion : 0;
}

uint32_t CSymbolMap::GetValuesVersion(uint16_t board) const {
    const CSymbolData* data = GetData(board);
    return data ? data->m_valuesVersion : 0;
}

void CSymbolMap::IncBookVersion(uint16_t board) {
    // An alias is not resolved here, even when only one board is held.
    if (CSymbolData* data = GetData(board)) ++data->m_bookVersion;
}

void CSymbolMap::IncValuesVersion(uint16_t board) {
    if (CSymbolData* data = GetData(board)) ++data->m_valuesVersion;
}

void CSymbolMap::ResetBookVersion(uint16_t board) {
    if (CSymbolData* data = GetData(board)) data->m_bookVersion = 0;
}

void CSymbolMap::ResetValuesVersion(uint16_t board) {
    if (CSymbolData* data = GetData(board)) data->m_valuesVersion = 0;
}

void CSymbolMap::SetStatResult(uint16_t board, int32_t direction) {
    // Kept in the field that CSymbolData::Reset sets to 0.
    if (CSymbolData* data = GetData(board)) data->m_keyDirection = direction;
}

int32_t CSymbolMap::GetStatResult(uint16_t board) const {
    const CSymbolData* data = GetData(board);
    return data ? data->m_keyDirection : 0;
}

void CSymbolMap::SetParamsChanged(uint16_t board) {
    // Stays set through later updates and resets until ClearParamsChanged is called for the same
    // board.
    if (CSymbolData* data = GetData(board)) data->m_paramsChanged = 1;
}

void CSymbolMap::ClearParamsChanged(uint16_t board) {
    if (CSymbolData* data = GetData(board)) data->m_paramsChanged = 0;
}

bool CSymbolMap::IsParamsChanged(uint16_t board) const {
    const CSymbolData* data = GetData(board);
    return data && data->m_paramsChanged != 0;
}

}  // namespace qxa
