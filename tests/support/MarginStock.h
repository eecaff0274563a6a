#pragma once
// A marginable share of one main board in roubles, and a holding of figures,
// for the tests that work portfolio figures out by hand.
#include <cstdint>

#include "cache/positions/Asset.h"
#include "model/FixedChars.h"
#include "model/Pit.h"
#include "model/SecurityData.h"

namespace qxa::test {

inline CSecurityData MarginStock(uint16_t secid, uint8_t market, const char* code, int32_t price, int32_t prev) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = market;
    SetFixedChars(s.m_code, code);
    s.m_status = kStatusTrading | kStatusTrading2 | kStatusMarketOrders | kStatusShortSales;
    s.m_status2 = kStatus2Margin;
    s.m_defaultDecimals = 2;
    s.m_currency = 0;  // roubles
    s.m_rateValue = price;
    s.m_prevClose = prev;
    CPit pit;
    pit.m_BoardID = 1;
    SetFixedChars(pit.boardCode, "MAIN");
    pit.lotSize = 1;
    pit.decimals = 2;
    pit.pointCost = 1.0;
    pit.primary = 1;
    pit.boardKinds = kBoardKindOrder;
    pit.currency = kPitCurrencyOfSecurity;
    s.PlacePit(pit);
    s.InheritPitCurrency();
    return s;
}

inline CAsset Holding(uint32_t reg, int64_t opening, int64_t balance) {
    CAssetFigures f;
    f[kFigOpening] = opening;
    f[kFigBalance] = balance;
    CAsset a;
    a.SetFigures(reg, f);
    return a;
}

}  // namespace qxa::test
