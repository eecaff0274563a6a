/*
 * Builds one portfolio entry on demand by resolving the client's risk template into currency,
 * asset, flags and coefficients and passing them to Init; it adds no asset figures, so the entry's
 * registers are empty.
 */
#include "risk/PortfolioPositionQuery.h"

#include "cache/ops/ClientOps.h"
#include "risk/CachePortfolioMarket.h"
#include "risk/RiskClient.h"
#include "risk/UnionTemplates.h"

namespace qxa {

bool GetPortfolioPosition(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId,
                          uint16_t secId, CPortfolioPosition& out) {
    const CSecurity* security = stores.securities.Get(secId);
    if (!security || !security->IsMarketKindA()) return false;
    const auto client = stores.clients.GetClient(clientId);
    if (!client) return false;
    const CRiskTemplate risk =
        GetClientRiskTemplate(stores, templates, clientId, kTemplateUnionOrOwn).value_or(CRiskTemplate{});
    const int32_t currency = risk.GetAssetCurrency(*security);
    const int32_t asset = risk.GetInstrumentAssetId(*security);
    const CRiskClient riskClient = RiskClientOf(*client);
    CRiskFlags flags;
    CRiskCoefficients coefficients;
    risk.GetInstrumentRisk(security, &riskClient, flags, coefficients);
    const StoresPortfolioMarket market(stores);
    // Init does not clear the registers, header or computed figures, so the old contents have to
    // go first. Resetting any earlier would wipe the caller's entry when a lookup fails.
    out.Reset();
    out.Init(*security, &*client, market, currency, static_cast<uint32_t>(asset),
             static_cast<uint32_t>(risk.GetAssetK(asset)), flags.m_byte, &coefficients);
    return true;
}

}  // namespace qxa
