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

// Asks for an entry's memory ahead of its turn: the map's nodes lie apart,
// and with many holdings each would otherwise be waited for in turn.
void Prefetch(const PortfolioPositions::value_type& entry) {
    const char* at = reinterpret_cast<const char*>(&entry);
    for (std::size_t offset = 0; offset < sizeof(entry); offset += 64) __builtin_prefetch(at + offset);
}

constexpr std::size_t kPrefetchDistance = 4;

// The holdings in key order, a previous run's totals dropped (they are made
// afresh): one walk of the tree, so that the walk over the holdings knows
// each next entry's place in time to fetch it. The tree is walked from both
// ends at once: with many holdings each step waits on memory, and two walks
// wait side by side.
std::vector<PortfolioPositions::iterator> HoldingsInOrder(PortfolioPositions& positions) {
    using Place = PortfolioPositions::iterator;
    std::vector<Place> holdings;
    std::vector<Place> fromEnd;
    holdings.reserve(positions.size());
    fromEnd.reserve(positions.size() / 2 + 1);
    for (Place front = positions.begin(), back = positions.end(); front != back;) {
        if (IsTotalKey(front->first)) {
            front = positions.erase(front);
        } else {
            holdings.push_back(front++);
        }
        if (front == back) break;
        const Place last = std::prev(back);
        if (last == front) continue;  // one left: the front's next turn takes it
        if (IsTotalKey(last->first)) {
            positions.erase(last);
        } else {
            fromEnd.push_back(last);
            back = last;
        }
    }
    holdings.insert(holdings.end(), fromEnd.rbegin(), fromEnd.rend());
    return holdings;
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
    FortsFinres = FortsOperations = FortsGo = 0;

    // Looked up once per holding: sorted, not searched from the front.
    std::vector<uint16_t> filter = SecurityFilter;
    std::sort(filter.begin(), filter.end());
    const auto named = [&filter](uint16_t secid) { return std::binary_search(filter.begin(), filter.end(), secid); };

    // Holdings come in key order, and the holdings of one asset follow each
    // other: an asset total is filed at once just before the first of them,
    // and a currency total before the first holding of its currency, each
    // without a search of the whole map (the loop has passed both places).
    using Place = PortfolioPositions::iterator;
    std::map<uint8_t, Place> currencyStarts;
    std::map<CRiskKey, Place> currencyTotals;  // in key order: RUR first
    std::vector<Place> assetTotals;            // in key order
    CRiskKey run;                              // the asset of the holdings since runStart
    Place runStart = Positions.end();
    const auto currencyTotal = [&](uint8_t currency, double rate) -> CPortfolioPosition& {
        const CRiskKey totalKey = CRiskKey::CurrencyTotal(currency);
        auto found = currencyTotals.find(totalKey);
        if (found == currencyTotals.end()) {
            CPortfolioPosition made;
            const CRiskCoefficients c = CurrencyCoefficients(risk, currency);
            made.InitWithRate(rate, &c);
            found =
                currencyTotals
                    .emplace(totalKey, Positions.emplace_hint(currencyStarts.at(currency), totalKey, std::move(made)))
                    .first;
        }
        return found->second->second;
    };

    const std::vector<Place> holdings = HoldingsInOrder(Positions);

    const uint8_t rur = RurCurrencyIndex();
    for (std::size_t i = 0; i < holdings.size(); ++i) {
        if (i + kPrefetchDistance < holdings.size()) Prefetch(*holdings[i + kPrefetchDistance]);
        const Place it = holdings[i];
        const CRiskKey& key = it->first;
        CPortfolioPosition& p = it->second;
        currencyStarts.try_emplace(key.currency, it);
        const CRiskKey assetKey = CRiskKey::AssetTotal(key.currency, key.id);
        if (runStart == Positions.end() || !(run == assetKey)) {
            run = assetKey;
            runStart = it;
        }

        if (key.market == kFuturesMarket && p.Go != 0)
            FortsGo += RoundHalfAway(static_cast<double>(p.Go) * p.CrossRate);
        const bool security = key.HasSecurity();
        if (p.IsEmpty(false) && (!security || !named(key.secid))) continue;
        p.Evaluate(security, key.market, !security && key.currency == rur);
        if (key.id != 0) {
            if (assetTotals.empty() || !(assetTotals.back()->first == assetKey))
                assetTotals.push_back(Positions.emplace_hint(runStart, assetKey, CPortfolioPosition()));
            assetTotals.back()->second.AddToAssetTotal(p, security);
        }
        if (!(security && key.market == kMarket15)) {
            currencyTotal(key.currency, p.CurrencyRate)
                .AddToCurrencyTotal(p, key.id == 0, security, key.market, key.currency == rur);
        }
        if (!security && key.market == kFuturesMarket) {
            FortsOperations += RoundHalfAway(static_cast<double>(p.Operations) * p.CrossRate);
            FortsFinres += RoundHalfAway(static_cast<double>(p.Finres + p.Vm) * p.CrossRate);
        }
    }

    for (const Place& asset : assetTotals) {
        currencyTotal(asset->first.currency, asset->second.CurrencyRate)
            .AddAssetToCurrencyTotal(asset->second, asset->first.currency == rur);
    }

    CPortfolioPosition total;
    for (const auto& [key, place] : currencyTotals) total.AddCurrencyToPortfolio(place->second, key.currency == rur);
    total.Cover += static_cast<double>(FortsOperations);
    const CPortfolioPosition& filed =
        Positions.emplace_hint(Positions.end(), CRiskKey::PortfolioTotal(), std::move(total))->second;

    Cover = RoundHalfAway(filed.Cover);
    ExtraMoneyTotal = RoundHalfAway(filed.ExtraMoney);
    Value = filed.Value;
    Equity = Value + ExtraMoneyTotal + FortsOperations + FortsFinres;
    OpenEquity = filed.OpenValue;
}

}  // namespace qxa
