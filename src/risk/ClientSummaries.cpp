/*
 * Turns a client's cached positions into summary entries, the entries into an updated summary, and
 * the summary into a flat row, each function building on the one before. The client's risk
 * template is fetched once per build and supplies the flags, coefficients and asset currency of
 * its securities. The functions keep no state of their own: results go into the containers the
 * caller passes.
 */
#include "risk/ClientSummaries.h"

#include "cache/ops/ClientOps.h"
#include "cache/rates/CurrencyRates.h"
#include "risk/RiskClient.h"
#include "risk/RiskTemplateStore.h"

namespace qxa {

namespace {

// The client's currency as a summary's market byte: its dictionary index,
// 255 for a client without money currency.
uint8_t SummaryCurrency(const CClient& client) {
    const CurrencyIndex index = CurrencyIndexOf(MoneyId(client.GetMoneyId()));
    return index.IsValid() ? static_cast<uint8_t>(index.value) : uint8_t{255};
}

}  // namespace

bool BuildClientSummaries(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId,
                          SummaryEntries& entries) {
    const CClient* client = stores.clients.Find(clientId);
    if (!client) return false;
    // The second argument chooses the kind of position: true for securities, false for money.
    const auto securities = stores.assets.ClientPositions(clientId, true);
    const auto money = stores.assets.ClientPositions(clientId, false);
    if (securities.empty() && money.empty()) return false;

    // The result of Get is not checked, because a client without a template is valued with these
    // defaults rather than refused.
    CRiskTemplate risk;  // none: the empty template's defaults
    templates.Get(GetClientTemplateId(stores, clientId, kTemplateUnionOrOwn), &risk);
    const CRiskClient riskClient = RiskClientOf(*client);

    for (const auto& [secid, asset] : securities) {
        if (asset.IsEmpty(int32_t(kRegisterAll), true, true, true)) continue;
        const CSecurity* security = stores.securities.Get(secid);
        if (!security || !security->IsPermissionSecurity(true)) continue;
        CRiskFlags flags;
        CRiskCoefficients coefficients;
        risk.GetInstrumentRisk(security, &riskClient, flags, coefficients);
        CPortfolioSummaryEntry entry;
        entry.InitFromSecurity(*security, *client, flags.m_byte, &coefficients);
        entry.AddAsset(asset, false);
        const auto currency = static_cast<uint8_t>(risk.GetAssetCurrency(*security));
        // An entry already under this key is replaced, not added to, so building twice into the
        // same map does not double a position. Entries of positions that have since gone would
        // stay, however, so a caller reusing a map has to empty it first.
        entries.insert_or_assign(CMarketIdKey(currency, secid), std::move(entry));
    }
    // Money has no security to take coefficients from, so the entry starts from its defaults. The
    // balances are recalculated after the asset is added, since before that there is nothing to
    // count.
    for (const auto& [currency, asset] : money) {
        CPortfolioSummaryEntry entry;
        entry.AddAsset(asset, false);
        entry.RecalcBalances(false);
        entry.SetMoneyProfit(false);
        // Currency index 3 is filed as {3, 65534}, which keeps the money of different currencies
        // in separate entries.
        entries.insert_or_assign(CMarketIdKey(static_cast<uint8_t>(currency), kSummaryMoneyEntryId), std::move(entry));
    }
    return true;
}

bool BuildClientSummary(const CacheStores& stores, const CRiskTemplateStore& templates, uint32_t clientId,
                        CPortfolioSummary& summary) {
    const CClient* client = stores.clients.Find(clientId);
    if (!client) return false;
    // Clearing waits until the client is found, so that an unknown client leaves the caller's
    // summary as it was.
    summary.Clear();
    summary.SetFlag(SummaryCurrency(*client));
    // False only means that no entries were filed for this held client; Update still has to run so
    // that the figures match the empty summary.
    BuildClientSummaries(stores, templates, clientId, summary.Entries);
    summary.Update();
    return true;
}

bool BuildClientSummaryRecord(const CacheStores& stores, const CRiskTemplateStore& templates,
                              std::map<uint32_t, CPortfolioSummaryRow>& out, uint32_t clientId) {
    const CClient* client = stores.clients.Find(clientId);
    if (!client) return false;
    // A fresh summary for each call keeps one client's figures out of another's row.
    CPortfolioSummary summary;
    BuildClientSummary(stores, templates, clientId, summary);
    CPortfolioSummaryRow row;
    row.clientId = clientId;
    row.code = client->m_code;
    row.currency = summary.TotalMarket;
    row.figures = summary.S;
    out.insert_or_assign(clientId, row);
    return true;
}

}  // namespace qxa
