#pragma once
// A cache that holds a few securities of each kind the market-data messages tell
// apart, their boards and a column list, for the market-data message tests.
#include <cstdint>
#include <string>
#include <vector>

#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "model/SecurityData.h"

namespace qxa::test {

inline constexpr uint16_t kShare = 10;   // SBER on TQBR (1), 2 decimals
inline constexpr uint16_t kFuture = 20;  // SiH4 on SPBFUT (2), 0 decimals
inline constexpr uint16_t kOption = 30;  // Si75C on SPBFUT, 0 decimals, buyer's deposit 123.45
inline constexpr uint16_t kBond = 40;    // OFZ on TQOB (3), 3 decimals, accrued interest 12.34
inline constexpr uint16_t kUnknown = 99;

inline CSecurityData MarketSecurity(uint16_t secid, uint8_t kind, const std::string& code, uint16_t board,
                                    uint8_t decimals, const std::string& boardCode = "") {
    CSecurityData sec;
    sec.m_wSymbol = secid;
    sec.m_byMarket = kind == kKindFuture || kind == kKindOption ? 4 : 1;
    sec.m_bySecType = kind;
    SetFixedChars(sec.m_code, code);
    sec.m_defaultDecimals = 1;
    CPit pit;
    pit.m_BoardID = board;
    pit.decimals = decimals;
    pit.primary = 1;
    pit.boardKinds = kBoardKindOrder;
    pit.pointCost = 12.3456789;
    pit.lotSize = 1;
    SetFixedChars(pit.boardCode, boardCode.empty() ? std::string("B") + std::to_string(board) : boardCode);
    if (kind == kKindBond) pit.accruedInt = 1234;
    sec.PlacePit(pit);
    if (kind == kKindOption) sec.m_optBuyerDeposit = 12345;
    return sec;
}

inline CBoard MarketBoardRecord(uint16_t id, const std::string& code) {
    CBoard b;
    b.id = id;
    b.market = 1;
    SetFixedChars(b.code, code);
    return b;
}

inline CSymbolColumn Column(uint8_t id) {
    CSymbolColumn c;
    c.id = id;
    return c;
}

struct MarketCache {
    explicit MarketCache(const std::vector<uint8_t>& columnIds = {}) {
        cache.Write([&](CacheStores& s) {
            s.lists.PutBoard(MarketBoardRecord(1, "TQBR"));
            s.lists.PutBoard(MarketBoardRecord(2, "SPBFUT"));
            s.lists.PutBoard(MarketBoardRecord(3, "TQOB"));
            for (uint8_t id : columnIds) s.lists.PutSymbolColumn(Column(id));
            PutSecurity(s, MarketSecurity(kShare, kKindShare, "SBER", 1, 2));
            PutSecurity(s, MarketSecurity(kFuture, kKindFuture, "SiH4", 2, 0));
            PutSecurity(s, MarketSecurity(kOption, kKindOption, "Si75C", 2, 0));
            PutSecurity(s, MarketSecurity(kBond, kKindBond, "OFZ", 3, 3));
        });
    }
    CTSCache cache{nullptr};
};

}  // namespace qxa::test
