/*
 * Converts a security to the flat record sent to clients, in two stages: identity fields first,
 * then the trading figures of one board, which need a pit.
 */
#include "cache/events/WebSecurity.h"

#include <cmath>
#include <cstring>

#include "model/DecimalScale.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"

namespace qxa {

bool SecurityToWeb(const CSecurityData& s, const char* zoneName, CWebSecurity& out) {
    // Cleared before the checks, so a refused security leaves an empty record and not the previous
    // one's data.
    out = CWebSecurity{};
    if (s.m_byMarket == 4 && s.m_bySecType != kKindFuture && s.m_bySecType != kKindOption) return false;
    out.marketBit = MarketToBit(s.m_byMarket, s.m_bySecType);
    if (out.marketBit == 0) return false;
    out.code = s.m_code;
    out.kind = s.m_bySecType;
    out.classLetter = s.m_classLetter;
    out.shortName = s.m_shortName;
    out.isin = s.m_isin;
    out.status = s.m_status;
    if (s.m_classLetter == 'Q') SetFixedChars(out.suffix, ".O");
    SetFixedChars(out.zoneName, zoneName ? zoneName : "");
    uint16_t board = s.GetPrimaryBoardId();
    // Without a primary board, a board is looked up by kind 1.
    if (board == kBoardNone) board = s.FindBoardForKind(1, false, false);
    out.mic = s.m_mic;
    out.ticker = s.m_ticker;
    SetFixedChars(out.currency, FixedCharsView(s.m_currencyCode), 3);
    const CPit* pit = s.FindPit(board);
    // Still a success: the record goes out with its identity, while lot, step, costs and the
    // tradeable mark stay 0.
    if (!pit) return true;
    out.boardCode = pit->boardCode;
    out.lotSize = s.GetLotSize(board, false);
    out.minStep = s.GetMinStep(board);
    out.pointCost = s.GetPointCost(board, false);
    out.decimals = pit->decimals;
    out.accruedInt = s.GetAccruedInt(board) * 0.01;
    // With 2 decimals the factor is 1 and the value equals the point cost; with 4 decimals and a
    // point cost of 1 it is 100.
    out.pointValue = 0.01 * Pow10Int(out.decimals) * out.pointCost;
    out.tradeable = s.IsTradeableOnBoard(board) ? 2 : 0;
    return true;
}

}  // namespace qxa
