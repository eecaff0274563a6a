// The valuation of a margin position: CMarginTable::RefreshPosition gathers
// from the cache what CMarginTable::CalcPosition values with.
#include "cache/margin/MarginTable.h"
#include "cache/ops/ClientOps.h"
#include "cache/stores/CacheStores.h"
#include "model/FixedChars.h"

namespace qxa {

// kNoValue marks an absent column value; it becomes 0 here so that the marker is not taken for a
// price.
int32_t GetUnderlyingPrice(const CacheStores& stores, const CSecurity& security) {
    const int32_t value = security.Symbols().GetColumnValueRaw(stores.lists.GetValueColumns().underlying, kBoardFirst);
    return value == kNoValue ? 0 : value;
}

// Clears the valued figures before the lookup, so a security no longer held leaves zeros instead
// of the last valuation. The rest is gathered into the inputs, and CalcPosition needs no access to
// the cache.
bool CMarginTable::RefreshPosition(CMarginPosition& position, const CacheStores& stores, uint32_t clientId,
                                   uint16_t secId, const MarginRiskFn& risk) {
    position.ClearValuation();
    const CSecurity* security = stores.securities.Get(secId);
    if (!security) return false;
    // A client the cache does not hold values with money id 0: no rate then.
    const CClient client = stores.clients.GetClient(clientId).value_or(CClient{});
    const CurrencyIndex currency(security->m_currency);
    const MoneyId money(client.m_moneyId);
    CMarginValuationInputs inputs;
    // A rate never received values nothing rather than something unconverted.
    inputs.costRate = stores.rates2.GetCrossRate(currency, money).value_or(0.0);
    inputs.valuationRate = stores.rates1.GetCrossRate(currency, money).value_or(0.0);
    // A client in a union gets the union's template, otherwise that of its own category. Without a
    // risk function the inputs keep their default risk, and a coefficient absent there takes the
    // fallback in LoadCoefficients.
    if (risk) inputs.risk = risk(GetClientTemplateId(stores, clientId, kTemplateUnionOrOwn), *security, client);
    inputs.underlyingPrice = GetUnderlyingPrice(stores, *security);
    inputs.serverLetters = FixedCharsView(stores.session.flagLetters);
    return CalcPosition(position, security, &client, inputs);
}

bool CMarginTable::CalcPosition(CMarginPosition& position, const CSecurityData* security, const CClient* client,
                                const CMarginValuationInputs& inputs) {
    position.ClearValuation();
    if (!security) return false;
    bool result = false;
    // Only this branch sets a price and a point cost, and only it can make the result true.
    if (const CPit* pit = security->GetMarket14MainPit()) {
        position.pointCost = pit->pointCost;
        position.decimals = pit->decimals;
        position.closePrice = security->m_prevClose;
        position.price = security->m_rateValue;
        position.costRate = inputs.costRate;
        // Converted once the cost rate is in the position and before tradingVariation reads
        // tradeMoney below.
        position.ConvertPendingMoney();
        // The opening quantity counts as bought at the previous close, hence the minus: 2 at 100
        // with rate 1 cost -200.
        position.openingCost = -(double(position.openingQuantity) * position.closePrice) * position.costRate;
        result = position.costRate != 0.0;
    }
    if (client) LoadCoefficients(position, *security, *client, inputs);
    const double base = position.price * position.pointCost * inputs.valuationRate;
    // An option's requirement is scaled without the position's own price; the underlying price
    // goes into Requirement as an argument.
    const double factor = security->IsOccOption() ? position.pointCost * inputs.valuationRate : base;
    const int64_t q = position.quantity;
    position.requirement = position.Requirement(q, 0, 0, *security, inputs.underlyingPrice) * factor;
    position.requirementWithOrders = position.Requirement(q, position.buyOrderQuantity, position.sellOrderQuantity,
                                                          *security, inputs.underlyingPrice) *
                                     factor;
    // Cost and present value are netted, then the point cost applies: opening cost -200, quantity
    // 2, price 105, rate 1 and point cost 10 give (-200 + 210) x 10 = 100.
    position.openingVariation =
        (position.openingCost + double(position.openingQuantity) * position.price * position.costRate) *
        position.pointCost;
    position.tradingVariation =
        (position.tradeMoney + double(position.tradedQuantity) * position.price * position.costRate) *
        position.pointCost;
    position.reserveRequirement = position.ReserveRequirement(q) * base;
    return result;
}

void CMarginTable::LoadCoefficients(CMarginPosition& position, const CSecurityData& security, const CClient& client,
                                    const CMarginValuationInputs& inputs) {
    // Hundredths of a percent times percent: 10000 x 100 is 1.0.
    const double fallback = double(uint32_t{security.m_baseCoefficient} * uint32_t{client.m_marginPercent}) * 1e-6;
    const CInstrumentMarginRisk& risk = inputs.risk;
    // Each rate falls back alone, so a template with just a long rate leaves the other three to
    // the fallback. A base coefficient of 2000 and a margin percent of 50 make that 100000 x 1e-6
    // = 0.1. A given rate of 0 is kept, since only an absent one is replaced.
    position.risk.longRate = risk.longRate.value_or(fallback);
    position.risk.shortRate = risk.shortRate.value_or(fallback);
    position.risk.reserveLongRate = risk.reserveLongRate.value_or(fallback);
    position.risk.reserveShortRate = risk.reserveShortRate.value_or(fallback);
    CRightsClient rightsClient;
    rightsClient.tradingFlag = client.m_tradingFlag;
    rightsClient.kind = client.m_kind;
    rightsClient.unionId = client.m_unionId;
    rightsClient.assetValue = position.register7Value;
    const uint32_t rights =
        security.GetTradingRights(&rightsClient, risk.flags ? &*risk.flags : nullptr, true, inputs.serverLetters);
    // These three are rewritten on each call, while derivatives below keeps a value already set.
    position.risk.tradeable = (rights & kRightTradeable) ? 1 : 0;
    position.risk.marketable = (rights & kRightMarketOrders) ? 1 : 0;
    position.risk.shortable = (rights & kRightShortSales) ? 1 : 0;
    if (position.risk.derivatives == CSecRiskParams::kNotSet) {
        position.risk.derivatives = security.IsDerivativesMarket() ? 1 : 0;
    }
}

}  // namespace qxa
