#pragma once
// A market of hand-made securities, clients and rates for the portfolio
// calculation, and holdings loaded into it as the cache's loader would: a
// position initialised from its security or client and filled from a client
// asset record.
#include <map>
#include <optional>
#include <string>

#include "cache/positions/Asset.h"
#include "model/FixedChars.h"
#include "risk/PortfolioCalc.h"
#include "risk/PortfolioMarket.h"

namespace portfoliotest {

using namespace qxa;

inline constexpr uint8_t kRur = 0;  // dictionary indexes of the predefined currencies
inline constexpr uint8_t kEur = 1;
inline constexpr uint8_t kUsd = 2;

class FakeMarket : public IPortfolioMarket {
public:
    std::map<int32_t, double> rates;
    std::string letters;
    std::map<uint16_t, CSecurityData> securities;
    std::map<uint32_t, CClient> clients;

    bool GetCurrencyRate(int32_t currency, double& rate) const override {
        rate = 1.0;
        const auto it = rates.find(currency);
        if (it == rates.end()) return false;
        rate = it->second;
        return true;
    }
    bool HasServerFlagLetter(char letter) const override {
        return letter != 0 && letters.find(letter) != std::string::npos;
    }
    std::optional<CSecurityData> GetSecurity(uint16_t secid) const override {
        const auto it = securities.find(secid);
        if (it == securities.end()) return std::nullopt;
        return it->second;
    }
    bool GetClient(uint32_t id, CClient& out) const override {
        const auto it = clients.find(id);
        if (it == clients.end()) return false;
        out = it->second;
        return true;
    }
};

// A security that may be traded, bought and sold short, on one primary board
// (id 1) in `boardCurrency` (-2: its own), priced at `price` price units of 2
// decimals, one price unit of one piece costing `pointCost` hundredths.
inline CSecurityData Security(uint16_t secid, uint8_t market, int32_t price, int32_t prevPrice, uint32_t lot = 1,
                              double pointCost = 1.0, int32_t currency = kRur,
                              int32_t boardCurrency = kPitCurrencyOfSecurity) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = market;
    SetFixedChars(s.m_code, "S" + std::to_string(secid));
    s.m_classLetter = 'E';
    s.m_status = kStatusTrading | kStatusTrading2 | kStatusMarketOrders | kStatusShortSales;
    s.m_status2 = kStatus2Margin;
    s.m_defaultDecimals = 2;
    s.m_currency = currency;
    s.m_rateValue = price;
    s.m_prevClose = prevPrice;
    CPit pit;
    pit.m_BoardID = 1;
    SetFixedChars(pit.boardCode, "MAIN");
    pit.lotSize = lot;
    pit.decimals = 2;
    pit.pointCost = pointCost;
    pit.primary = 1;
    pit.boardKinds = kBoardKindOrder;
    pit.currency = boardCurrency;
    s.PlacePit(pit);
    s.InheritPitCurrency();
    return s;
}

// Coefficients in their order long, short, long_x, short_x, Rlong, Rshort,
// Rlong_x, Rshort_x, W, all present.
inline CRiskCoefficients Coefficients(std::array<double, kCoefCount> values, double minPrice = 0.0) {
    CRiskCoefficients c;
    c.Reset(false);
    for (std::size_t i = 0; i < kCoefCount; ++i) c.Set(i, values[i]);
    c.m_minPrice = minPrice;
    return c;
}

inline CAssetFigures Figures(int64_t opening, int64_t bought, int64_t sold, int64_t balance, int64_t pendingBuy = 0,
                             int64_t pendingSell = 0, int64_t blocked = 0, int64_t estimated = 0) {
    CAssetFigures f;
    f[kFigOpening] = opening;
    f[kFigBought] = bought;
    f[kFigSold] = sold;
    f[kFigBalance] = balance;
    f[kFigBuyReserve] = pendingBuy;
    f[kFigSellReserve] = pendingSell;
    f[kFigMoneyOut] = blocked;
    f[kFigMoneyIn] = estimated;
    return f;
}

inline CAsset AssetWith(uint32_t reg, const CAssetFigures& figures) {
    CAsset a;
    a.SetFigures(reg, figures);
    return a;
}

inline CClient Client(uint32_t id, uint8_t market) {
    CClient c;
    c.m_id = id;
    c.m_market = market;
    return c;
}

// A security holding filed as the loader files it.
inline void AddSecurityHolding(CPortfolioCalc& calc, const FakeMarket& market, const CSecurityData& s,
                               const CClient& client, uint8_t currency, uint32_t assetId, const CAsset& asset,
                               const CRiskCoefficients& c, uint8_t flags = 0xFF, uint32_t setoffK = 5000) {
    const CRiskKey key(kRiskKindHolding, currency, s.m_byMarket, s.m_wSymbol, assetId);
    CPortfolioPosition& p = calc.Positions[key];
    p.Reset();
    p.Init(s, &client, market, currency, assetId, setoffK, flags, &c);
    p.AddFigures(asset, false, true);
}

// A money holding of the client in `currency` under `kind` (64, 80 or 96).
inline void AddMoneyHolding(CPortfolioCalc& calc, const FakeMarket& market, const CClient& client, uint8_t currency,
                            const CAsset& asset, uint32_t assetId = 0, uint8_t kind = kRiskKindHolding) {
    const CRiskKey key(kind, currency, client.GetMarket(true), kRiskNoSecurity, assetId);
    CPortfolioPosition& p = calc.Positions[key];
    p.Reset();
    p.InitForClient(&client, market, currency, assetId, 5000, nullptr);
    p.AddFigures(asset, false, true);
}

}  // namespace portfoliotest
