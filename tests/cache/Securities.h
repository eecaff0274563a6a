/*
 * Builds the data that cache tests start from. FillLists puts markets, boards and parameter
 * columns into a cache, and Record makes a security whose boards come from BoardPit without
 * storing it. A test normally fills the lists and then hands the record to PutSecurity. Board ids
 * 1 to 4 have their codes written both in FillLists and in BoardPit, so a change to one must be
 * made in the other.
 */
#pragma once
// A cache with the reference lists a security needs, and security records to store.
#include <cstring>
#include <vector>

#include "cache/ops/SecurityOps.h"
#include "cache/rates/RateOps.h"
#include "model/FixedChars.h"

namespace qxa::test {

// Parameter columns: ids 1, 4, 5, 6, 7, 14 (key), 15 (change), 24, 35, 54, 55.
inline const std::vector<uint8_t> kColumnIds = {1, 4, 5, 6, 7, 14, 15, 24, 35, 54, 55};

inline void FillLists(CacheStores& cache) {
    for (uint8_t id : {0, 1, 4, 14}) {
        CMarket market;
        market.id = id;
        market.keyColumn = 14;
        SetFixedChars(market.name, id == 1 ? "Stock market" : "Market");
        cache.lists.PutMarket(market);
    }
    for (uint16_t id : {1, 2, 3, 4}) {
        CBoard board;
        board.id = id;
        SetFixedChars(board.code, id == 1 ? "TQBR" : id == 2 ? "SMAL" : id == 3 ? "PSEQ" : "FUTS");
        SetFixedChars(board.name, id == 1 ? "Main" : "Other");
        cache.lists.PutBoard(board);
    }
    for (uint8_t id : kColumnIds) {
        CSymbolColumn column;
        column.id = id;
        cache.lists.PutSymbolColumn(column);
    }
}

inline CPit BoardPit(uint16_t board, bool primary = false, uint8_t decimals = 2) {
    CPit pit;
    pit.m_BoardID = board;
    pit.primary = primary ? 1 : 0;
    pit.boardKinds = kBoardKindOrder;
    pit.lotSize = 10;
    pit.pointCost = 1.0;
    pit.decimals = decimals;
    SetFixedChars(pit.boardCode, board == 1 ? "TQBR" : board == 2 ? "SMAL" : board == 3 ? "PSEQ" : "FUTS");
    return pit;
}

inline CSecurityData Record(uint16_t secid, uint8_t market, const char* code, const char* shortName = "Name",
                            std::vector<uint16_t> boards = {1, 2}) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = market;
    s.m_status = 0x0F;
    SetFixedChars(s.m_code, code);
    SetFixedChars(s.m_shortName, shortName);
    // A position in kColumnIds counted from 0, not an id: a column inserted before 14 would shift
    // both fields.
    s.m_keyColumn = 5;     // id 14
    s.m_changeColumn = 6;  // id 15
    // The first board listed becomes the primary one.
    bool first = true;
    for (uint16_t board : boards) {
        s.PlacePit(BoardPit(board, first));
        first = false;
    }
    return s;
}

}  // namespace qxa::test
