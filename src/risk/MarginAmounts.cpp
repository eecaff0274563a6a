/*
 * Reads client margin records and turns them into single amounts and summaries.
 * GetClientMarginAmount and BuildMctSnapshot obtain the records through GetClientMargin, while
 * MarginMoney and CalcMarginSummary work on a record handed to them and leave it unchanged. The
 * snapshot is the summary calculation repeated over the clients of one kind.
 */
#include "risk/MarginAmounts.h"

#include "risk/AmountTruncation.h"
#include "risk/ClientMargin.h"

namespace qxa {

namespace {

// The part in percent of the equity; none of an equity of 0.
double ShareOf(double part, double equity) { return equity != 0.0 ? part / equity * 100.0 : 0.0; }

}  // namespace

// Only the variation is truncated: 1000 less a commission of 50 with a variation of -12.7 gives
// 938.
int64_t MarginMoney(const CMarginRecord& record) {
    return record.openingMoney - record.moneyCommission + TruncateAmount(record.variationMargin);
}

bool GetClientMarginAmount(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId,
                           uint16_t secId, int64_t& out, bool bySecurity) {
    const std::optional<CMarginRecord> record = GetClientMargin(stores, templates, clientId);
    if (!record) return false;
    // The result tells only whether a record exists. A missing position also returns true with
    // `out` untouched, so the caller must give `out` a value beforehand.
    if (!bySecurity) {
        out = MarginMoney(*record);
    } else if (const auto it = record->positions.find(secId); it != record->positions.end()) {
        out = it->second.quantity - it->second.sellOrderQuantity;
    }
    return true;
}

CMarginSummary CalcMarginSummary(uint32_t clientId, const CMarginRecord& record) {
    CMarginSummary m;
    m.clientId = clientId;
    m.openingMoney = static_cast<double>(record.openingMoney);
    m.openingVariation = record.openingVariationTotal;
    m.tradingVariation = record.tradingVariationTotal;
    // The variation keeps its fraction here, unlike in MarginMoney: 1000 - 50 + 20.5 + 4.2 gives
    // 974.7.
    m.equity = m.openingMoney - static_cast<double>(record.moneyCommission) + m.openingVariation + m.tradingVariation;
    m.requirement = record.requirementTotal;
    // An equity below 0 gives a negative share; only an equity of exactly 0 is replaced by a share
    // of 0.
    m.requirementShare = ShareOf(m.requirement, m.equity);
    // Positions whose security is not held were valued to 0: they add nothing.
    for (const auto& [secid, position] : record.positions) {
        m.requirementWithOrders += position.requirementWithOrders;
        m.commission += position.commission;
    }
    m.requirementWithOrdersShare = ShareOf(m.requirementWithOrders, m.equity);
    // Not held at 0: an equity of 1000 against 1200 required with orders gives -200. It needs the
    // sum over the positions finished above.
    m.freeMargin = m.equity - m.requirementWithOrders;
    m.reserveRequirement = record.reserveRequirementTotal;
    m.longOpeningValue = record.longOpeningValue;
    m.shortOpeningValue = record.shortOpeningValue;
    m.longPositionValue = record.longPositionValue;
    m.shortPositionValue = record.shortPositionValue;
    return m;
}

void BuildMctSnapshot(const CacheStores& stores, const CRiskTemplateStore& templates,
                      std::map<uint32_t, CMarginSummary>& out) {
    out.clear();
    for (const CClient& client : stores.clients.All()) {
        if (client.m_kind != kClientKindMct) continue;
        const std::optional<CMarginRecord> record = GetClientMargin(stores, templates, client.m_id);
        if (record) out.insert_or_assign(client.m_id, CalcMarginSummary(client.m_id, *record));
    }
}

}  // namespace qxa
