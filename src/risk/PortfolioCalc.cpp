#include "risk/PortfolioCalc.h"

#include <algorithm>

#include "model/DecimalScale.h"

namespace qxa {

namespace {

constexpr uint8_t kFuturesMarket = 4;
constexpr uint8_t kMarket15 = 15;

bool IsTotalKey(const CRiskKey& key) { return key.KindBit6Clear() || key.IsCurrencyTotal(); }

CRiskCoefficients CurrencyCoefficients(const CRiskTemplate* risk, uint8_t currency) {
    CRiskCoefficients c;
    c.Reset(false);
    if (risk) risk->GetCurrencyCoefficients(currency, c);
    return c;
}

// The currency total of the currency, made at the rate of the entry that
// brings it when new.
CPortfolioPosition& CurrencyTotalOf(PortfolioPositions& totals, uint8_t currency, double rate,
                                    const CRiskTemplate* risk) {
    const CRiskKey key = CRiskKey::CurrencyTotal(currency);
    auto it = totals.find(key);
    if (it == totals.end()) {
        it = totals.emplace(key, CPortfolioPosition()).first;
        const CRiskCoefficients c = CurrencyCoefficients(risk, currency);
        it->second.InitWithRate(rate, &c);
    }
    return it->second;
}

}  // namespace

void CPortfolioCalc::Reset(bool clearPositions) {
    if (clearPositions) Positions.clear();
    FortsFinres = FortsOperations = FortsGo = 0;
    OpenEquity = Equity = Cover = Value = ExtraMoneyTotal = 0;
    SecurityFilter.clear();
}

bool CPortfolioCalc::HasSecurity(uint16_t secid) const {
    return std::find(SecurityFilter.begin(), SecurityFilter.end(), secid) != SecurityFilter.end();
}

void CPortfolioCalc::ReplaceSecurity(uint16_t from, uint16_t to) {
    const auto it = std::find(SecurityFilter.begin(), SecurityFilter.end(), from);
    if (it != SecurityFilter.end()) *it = to;
}

bool CPortfolioCalc::CollectSecurities(std::set<uint16_t>& secids) const {
    for (const auto& [key, position] : Positions) {
        if (key.HasSecurity()) secids.insert(key.secid);
    }
    return !secids.empty();
}

const CPortfolioPosition* CPortfolioCalc::Total() const {
    const auto it = Positions.find(CRiskKey::PortfolioTotal());
    return it == Positions.end() ? nullptr : &it->second;
}

void CPortfolioCalc::Calculate(const CRiskTemplate* risk) {
    std::erase_if(Positions, [](const auto& entry) { return IsTotalKey(entry.first); });
    FortsFinres = FortsOperations = FortsGo = 0;

    // Looked up once per holding: sorted, not searched from the front.
    std::vector<uint16_t> filter = SecurityFilter;
    std::sort(filter.begin(), filter.end());
    const auto named = [&filter](uint16_t secid) { return std::binary_search(filter.begin(), filter.end(), secid); };

    const uint8_t rur = RurCurrencyIndex();
    PortfolioPositions assetTotals;
    PortfolioPositions currencyTotals;
    // Holdings come in key order, so those of one asset follow each other:
    // the last asset total found serves the next holding without a search.
    auto lastAsset = assetTotals.end();

    for (auto& [key, p] : Positions) {
        if (key.market == kFuturesMarket && p.Go != 0)
            FortsGo += RoundHalfAway(static_cast<double>(p.Go) * p.CrossRate);
        const bool security = key.HasSecurity();
        if (p.IsEmpty(false) && (!security || !named(key.secid))) continue;
        p.Evaluate(security, key.market, !security && key.currency == rur);
        if (key.id != 0) {
            const CRiskKey assetKey = CRiskKey::AssetTotal(key.currency, key.id);
            if (lastAsset == assetTotals.end() || !(lastAsset->first == assetKey))
                lastAsset = assetTotals.try_emplace(assetKey).first;
            lastAsset->second.AddToAssetTotal(p, security);
        }
        if (!(security && key.market == kMarket15)) {
            CurrencyTotalOf(currencyTotals, key.currency, p.CurrencyRate, risk)
                .AddToCurrencyTotal(p, key.id == 0, security, key.market, key.currency == rur);
        }
        if (!security && key.market == kFuturesMarket) {
            FortsOperations += RoundHalfAway(static_cast<double>(p.Operations) * p.CrossRate);
            FortsFinres += RoundHalfAway(static_cast<double>(p.Finres + p.Vm) * p.CrossRate);
        }
    }

    for (const auto& [key, asset] : assetTotals) {
        Positions.insert_or_assign(key, asset);
        CurrencyTotalOf(currencyTotals, key.currency, asset.CurrencyRate, risk)
            .AddAssetToCurrencyTotal(asset, key.currency == rur);
    }

    CPortfolioPosition total;
    for (const auto& [key, currency] : currencyTotals) {
        Positions.insert_or_assign(key, currency);
        total.AddCurrencyToPortfolio(currency, key.currency == rur);
    }
    total.Cover += static_cast<double>(FortsOperations);
    const CPortfolioPosition& filed = Positions.insert_or_assign(CRiskKey::PortfolioTotal(), total).first->second;

    Cover = RoundHalfAway(filed.Cover);
    ExtraMoneyTotal = RoundHalfAway(filed.ExtraMoney);
    Value = filed.Value;
    Equity = Value + ExtraMoneyTotal + FortsOperations + FortsFinres;
    OpenEquity = filed.OpenValue;
}

}  // namespace qxa
