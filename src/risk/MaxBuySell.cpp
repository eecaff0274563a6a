// The largest quantity of each holding that may still be bought or sold: the
// most lots for which the initial requirement, with the order pending, stays
// below the cover. Each probe of the lot search runs on a copy of the
// calculator, so the calculator itself keeps its holdings.
#include <algorithm>
#include <limits>
#include <optional>

#include "common/Log.h"
#include "model/DecimalScale.h"
#include "model/Pit.h"
#include "risk/LotSearch.h"
#include "risk/PortfolioCalc.h"
#include "risk/RiskFlags.h"

namespace qxa {

double CPortfolioCalc::Slack(const CRiskKey& key, const CSecurityData& security, const CClient& client,
                             const IPortfolioMarket& market, const CRiskTemplate* risk, char side, int64_t quantity,
                             CPortfolioCalc& copy) const {
    copy = *this;  // assigned, not constructed: the copy's tree nodes are reused
    if (security.HasOtherCurrency()) {
        AddOrderMoney(copy.Positions, &security, kBoardPrimary, market, client, risk, kPortfolioTotalRegister, side,
                      security.m_rateValue, quantity, 0);
    }
    if (const auto it = copy.Positions.find(key); it != copy.Positions.end()) {
        if (side == 'B') {
            it->second.AddPendingBuy(kPortfolioTotalRegister, quantity);
        } else {
            it->second.AddPendingSell(kPortfolioTotalRegister, quantity);
        }
    }
    copy.Calculate(risk);
    const CPortfolioPosition* total = copy.Total();
    if (!total) return -std::numeric_limits<double>::infinity();
    return total->Cover - static_cast<double>(RoundHalfAway(total->CurrencyReqPlannedTotal + total->InitReq));
}

void CPortfolioCalc::CalcMaxBuySell(const IPortfolioMarket& market, const CRiskTemplate* risk, uint32_t /*id*/,
                                    bool /*isUnion*/, bool useFilter) {
    std::optional<CClient> client;  // the one fetched last
    CPortfolioCalc probes;          // each probe's copy
    std::optional<double> none;     // the slack without an order, the same for every holding
    for (auto& entry : Positions) {
        const CRiskKey& key = entry.first;
        CPortfolioPosition& position = entry.second;
        if (!key.HasSecurity()) continue;
        if (useFilter && !HasSecurity(key.secid)) continue;
        position.MaxBuy = position.MaxSell = 0;
        const CPortfolioPosition probe = position;

        const std::optional<CSecurityData> security = market.GetSecurity(key.secid);
        if (!security) {
            XCLOG(xclog::warning) << "Portfolio: security " << key.secid
                                  << " is not in the cache; no maximum buy and sell";
            continue;
        }
        if (security->IsSwap() || (probe.Flags & kFlagTradeable) == 0 ||
            security->ResolveBoard(kBoardPrimary) == kBoardNone)
            continue;
        const int64_t lot = security->GetLotSize(kBoardPrimary, true);
        if (lot <= 0) {
            // A lot of 0 from the server: no count of lots means anything.
            XCLOG(xclog::warning) << "Portfolio: security " << key.secid
                                  << " has a lot size of 0; no maximum buy and sell";
            continue;
        }

        if (probe.ClientId == kNoClient) {
            client.reset();
        } else if (!client || client->m_id != probe.ClientId) {
            CClient fetched;
            client = market.GetClient(probe.ClientId, fetched) ? std::optional<CClient>(fetched) : std::nullopt;
        }
        const CClient& forOrders = client ? *client : CClient();

        if (!none) none = Slack(key, *security, forOrders, market, risk, 'B', 0, probes);
        const auto sideLots = [&](char side) {
            return MaxLots(
                [&](int64_t lots) { return Slack(key, *security, forOrders, market, risk, side, lots * lot, probes); },
                none);
        };
        int64_t buyLots = probe.GetPendingBuy() / lot + sideLots('B');
        if ((probe.Flags & kFlagLongable) == 0)
            buyLots = std::min(buyLots, std::max<int64_t>(-probe.GetBalance() / lot, 0));
        int64_t sellLots = probe.GetPendingSell() / lot + sideLots('S');
        if ((probe.Flags & kFlagShortable) == 0)
            sellLots = std::min(sellLots, std::max<int64_t>(probe.GetBalance() / lot, 0));
        position.MaxBuy = buyLots * lot;
        position.MaxSell = sellLots * lot;
    }
}

}  // namespace qxa
