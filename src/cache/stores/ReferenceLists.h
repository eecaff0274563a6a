#pragma once
// The server's reference lists: markets, board types, boards and security types
// in vectors indexed by id, candle kinds in order of period, the parameter columns
// with their index, the settlement-code records.
//
// No lock of its own: the cache holds it under its lock (CTSCache), which is the
// only way in for readers on other threads, so nothing here hands out an address.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cache/securities/ValueColumns.h"
#include "model/ReferenceRecords.h"

namespace qxa {

class CReferenceLists {
public:
    // Parameter ids from this one on are the library's own columns: kept, not indexed.
    static constexpr uint8_t kFirstOwnColumn = 241;
    static constexpr size_t kBoardReserve = 64;

    // Every slot the list grows by holds the empty market record, so market 0,
    // once stored, is never overwritten and an unused slot never reads as market 0.
    // A currency the dictionary does not hold is logged and dropped (0).
    void PutMarket(const CMarket& market);
    bool GetMarket(uint8_t id, CMarket* out) const;
    const std::vector<CMarket>& Markets() const { return m_markets; }

    void PutBoardType(const CBoardType& type);
    // False, nothing stored, when the slot holds another board type of another name.
    bool UpdateBoardType(const CBoardType& type);
    const std::vector<CBoardType>& BoardTypes() const { return m_boardTypes; }

    void PutBoard(const CBoard& board);
    // False, nothing stored, when the slot holds another board with another code.
    bool UpdateBoard(const CBoard& board);
    const std::vector<CBoard>& Boards() const { return m_boards; }
    // Beyond the list: an empty text, 0, false.
    std::string GetBoardCode(uint16_t board) const;
    std::string GetBoardName(uint16_t board) const;
    bool SetBoardName(uint16_t board, const char* name);
    uint8_t GetBoardFlag(uint16_t board) const;
    // The id of the first board with the code; kNoBoard when none has it.
    uint16_t FindBoardByCode(const char* code) const;

    void PutSecType(const CSecType& type);
    const std::vector<CSecType>& SecTypes() const { return m_secTypes; }
    std::string GetSecTypeName(uint8_t type) const;  // the full name
    int32_t GetSecTypeFlagById(uint8_t type) const;  // 0 for an unknown type
    bool GetSecTypeBit1ById(uint8_t type) const;
    bool GetSecTypeBit2ById(uint8_t type) const;

    // Goes in at its place by period, after the kinds of the same period: a
    // load of any size and order costs a search per kind, never a sort.
    void PutCandleKind(const CCandleKind& kind);
    // Sorted by period; kinds of one period in the order they came.
    std::vector<CCandleKind> CandleKinds() const;
    // Of two kinds with one id the one nearer the end of the sorted list counts.
    int32_t FindCandleKind(uint8_t id) const;   // its position, -1 when none
    int32_t GetCandlePeriod(uint8_t id) const;  // 0 when none
    int32_t GetCandleShift(uint8_t id) const;   // 0 when none
    // The start of the candle of the kind that holds t: 0 for an unknown kind;
    // t itself for a kind of period 0.
    int64_t AlignToCandle(int64_t t, uint8_t id) const;

    void PutSymbolColumn(const CSymbolColumn& column);
    // Indexed: the number of value slots of every security's parameter table;
    // otherwise every column kept.
    int32_t GetSymbolColumnCount(bool indexed) const;
    int32_t GetSymbolColumnIndex(uint8_t parameterId) const;  // -1 without a column
    const std::vector<CSymbolColumn>& SymbolColumns() const { return m_columns; }
    // The column positions of the parameter ids the values read.
    CValueColumns GetValueColumns() const;

    void PutSettleCode(const CSettleCodeRecord& record);
    size_t SettleCodeCount() const { return m_settleCodes.size(); }
    const std::vector<CSettleCodeRecord>& SettleCodes() const { return m_settleCodes; }
    // A refresh fetches the list again from its start.
    void ClearSettleCodes() { m_settleCodes.clear(); }

    // The 13-byte short records, kept for the cache's users; nothing reads them.
    void AddShortRecord(const std::array<uint8_t, 13>& record) { m_shortRecords.push_back(record); }
    std::size_t ShortRecordCount() const { return m_shortRecords.size(); }

    void Clear();

private:
    std::vector<std::array<uint8_t, 13>> m_shortRecords;
    const CCandleKind* FindCandleKindBackwards(uint8_t id) const;

    std::vector<CMarket> m_markets;
    std::vector<CBoardType> m_boardTypes;
    std::vector<CBoard> m_boards;
    std::vector<CSecType> m_secTypes;
    struct ByPeriod {
        bool operator()(const CCandleKind& a, const CCandleKind& b) const { return a.period < b.period; }
    };
    // A multiset puts an element after its equals.
    std::multiset<CCandleKind, ByPeriod> m_candleKinds;
    std::vector<CSymbolColumn> m_columns;
    std::map<uint8_t, int32_t> m_columnIndex;
    int32_t m_indexedColumns = 0;
    std::vector<CSettleCodeRecord> m_settleCodes;
};

// A settlement code as a number: "Y0" 2, "T0" 1, "Y1" 3, "Y2" 4, any other text
// starting with 'Y' 5, "C" 0, "R" 6, "W" 7; null and anything else -1.
int32_t ParseSettleCode(const char* code);

}  // namespace qxa
