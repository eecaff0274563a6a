/*
 * Values a position from its price, accrued interest, lot and quantity, then optionally weights it
 * by the risk rates of the client's template. It takes no lock itself and works on the stores
 * passed in. An unknown security or board gives 0, the same as a position worth nothing.
 */
#include "risk/CachePositionValue.h"

#include <algorithm>
#include <cmath>

#include "cache/ops/ClientOps.h"
#include "risk/RiskClient.h"
#include "risk/RiskTemplateStore.h"

namespace qxa {

int64_t CalcPositionValue(const CacheStores& stores, const CRiskTemplateStore& templates, uint16_t secId,
                          uint16_t board, uint32_t clientId, int64_t quantity, int64_t price, bool longSide,
                          bool withoutCoefficients) {
    const CSecurity* security = stores.securities.Get(secId);
    const CPit* pit = security ? security->FindPit(board) : nullptr;
    if (!pit) return 0;
    const uint8_t market = security->m_byMarket;
    const double lot = market == 4 || market == 5 || market == 14 ? 1.0 : double(pit->lotSize);
    // Accrued interest is added per unit, before the lot: price 100, point cost 2, interest 10 and
    // lot 10 give 2100, and a quantity of 3 makes 6300.
    const double value = (double(price) * pit->pointCost + double(pit->accruedInt)) * lot;
    double result = value * double(quantity);
    if (!withoutCoefficients) {
        const CClient* client = stores.clients.Find(clientId);
        const CRiskClient riskClient = client ? RiskClientOf(*client) : CRiskClient{};
        const uint8_t id = GetClientTemplateId(stores, clientId, kTemplateUnionOrOwn);
        const CInstrumentRisk risk = templates.GetInstrumentRisk(id, *security, client ? &riskClient : nullptr);
        double longRate = 0.0, shortRate = 0.0, rLong = 0.0, rShort = 0.0;
        risk.coefficients.GetBaseRates(&longRate, &shortRate, &rLong, &rShort);
        // Each rate is floored at zero on its own, so a negative one cannot offset the other: -0.2
        // and 0.3 give 0.3.
        const double pair = longSide ? std::max(0.0, longRate) + std::max(0.0, rLong)
                                     : std::max(0.0, shortRate) + std::max(0.0, rShort);
        result *= pair;
    }
    // Rounded only once, at the end, with halves going away from zero.
    return static_cast<int64_t>(std::llround(result));
}

}  // namespace qxa
