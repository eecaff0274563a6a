/*
 * Answers two host calls, one for a client's derivatives holdings and one for its limits, by
 * asking the server and flattening the reply. Both follow the same path under the write lock:
 * check for an abort, resolve the client code in the cache, send the request, then copy the
 * figures out. Integer amounts become currency units and rates become fractions on the way. The
 * holdings call also goes back to the cache to name and price the securities in the reply. Results
 * are cleared first and filled only after a reply has arrived, so a refusal leaves them empty.
 */
#include "automation/HoldingsTables.h"

#include <optional>

#include "automation/CallShape.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "tradeclient/requests/HoldingsRequests.h"
#include "tradeclient/requests/ParameterText.h"

namespace qxa::automation {

namespace {

constexpr uint16_t kAllSecurities = 65535;

// Hundredths to currency units: 12345 becomes 123.45.
double Amount(int64_t hundredths) { return static_cast<double>(hundredths) * 0.01; }

// The client of the code when it may be asked about; none with -2005 and text 8.
std::optional<CClient> PlainClient(CTSClient& session, const char* code, int32_t& result, std::string& error) {
    // A null code is looked up as an empty one. The client comes back as a copy, so the callers
    // may use it after the read ends.
    std::optional<CClient> client =
        session.GetCache().Read([&](const CacheStores& s) { return s.clients.FindClientByCode(code ? code : ""); });
    // Unknown clients and multi-currency ones share the same refusal, so a caller can't tell them
    // apart by the result.
    if (client && client->m_kind != kClientKindMct) return client;
    result = kTsResultBadArgument;
    error = ParameterErrorText(kTextUnknownParameter, "szClient");
    return std::nullopt;
}

std::optional<HoldingsTableRow> Row(const CacheStores& s, const CHoldingsRecord& r, uint32_t clientId, bool useCache) {
    // A record whose security the cache does not hold yields no row, so the table can be shorter
    // than the reply.
    const CSecurity* security = s.securities.Get(r.securityId);
    if (!security) return std::nullopt;
    HoldingsTableRow row;
    row.secCode = std::string(security->DisplayCode());
    row.shortName = std::string(FixedCharsView(security->m_shortName));
    // The order is fixed by the host's record; indexes 4 and 5, the open buys and sells, are the
    // ones replaced below.
    row.quantities = {r.startNet, r.todayBuy, r.todaySell, r.totalNet, r.openBuys, r.openSells};
    if (useCache) {
        // The server's two figures stay when the cache has no such position, so the flag never
        // blanks them.
        if (const std::optional<CAsset> held = s.assets.GetAsset(clientId, CAssetId::Security(r.securityId))) {
            row.quantities[4] = held->GetBoughtFigure(kRegisterT0);
            row.quantities[5] = held->GetSoldFigure(kRegisterT0);
        }
    }
    row.varMargin = Amount(r.varMargin);
    row.expirationPos = r.expirationPos;
    row.netto = r.netto;
    row.optMargin = Amount(r.optMargin);
    row.kgo = Amount(r.kgo);
    row.sellSpotLimit = r.sellSpotLimit;
    row.usedSellSpotLimit = r.usedSellSpotLimit;
    row.extra6 = r.extra6;
    // A stored 12345 becomes the fraction 0.12345.
    row.rate = r.extra5 * 0.00001;
    row.price = CurrentPrice(*security, kBoardPrimary);
    return row;
}

}  // namespace

int32_t GetClientHoldingsTable(CTSClient& session, const char* client, bool useCache, std::string& error,
                               HoldingsTable& result) {
    result = HoldingsTable{};
    return UnderWriteLock(session, [&] {
        int32_t code = kTsResultError;
        if (Aborting(session, code, error)) return code;
        const std::optional<CClient> found = PlainClient(session, client, code, error);
        // The helper has already set both the code and the error text, so they are passed on
        // unchanged.
        if (!found) return code;
        CClientHoldingsRequest request;
        request.kind = 0;
        request.clientId = found->m_id;
        request.callerValue = found->m_id;
        request.securityId = kAllSecurities;
        const std::optional<CClientHoldings> holdings = GetClientHoldings(session, request);
        // Nothing has been written to the result yet, so the caller sees an empty table beside the
        // error.
        if (!holdings) return kTsResultError;
        result.clientCode = std::string(found->Code());
        const CHoldingsMoney& m = holdings->money;
        result.money = {Amount(m.moneyCurrent),      Amount(m.moneyBlocked),      Amount(m.moneyFree),
                        Amount(m.collateralCurrent), Amount(m.collateralBlocked), Amount(m.collateralFree),
                        Amount(m.spotBuyLimit),      Amount(m.spotBuyLimitUsed)};
        session.GetCache().Read([&](const CacheStores& s) {
            for (const CHoldingsRecord& r : holdings->records) {
                // End markers are skipped instead of stopping the loop, so records that stand
                // after one are still taken.
                if (r.IsListEnd()) continue;
                if (std::optional<HoldingsTableRow> row = Row(s, r, found->m_id, useCache))
                    result.rows.push_back(std::move(*row));
            }
        });
        return kTsResultOk;
    });
}

int32_t GetClientLimitsRecord(CTSClient& session, const char* client, std::string& error, ClientLimitsRecord& result) {
    // Cleared before the lock and the checks, so figures of an earlier call can't survive a
    // refusal.
    result = ClientLimitsRecord{};
    return UnderWriteLock(session, [&] {
        int32_t code = kTsResultError;
        if (Aborting(session, code, error)) return code;
        const std::optional<CClient> found = PlainClient(session, client, code, error);
        if (!found) return code;
        CClientLimitsRequest request;
        request.clientId = found->m_id;
        request.callerValue = found->m_id;
        const std::optional<CClientLimits> limits = GetClientLimits(session, request);
        if (!limits) return kTsResultError;
        result.clientCode = std::string(found->Code());
        // An empty list, or one that opens with the end marker, still counts as success: the
        // client code is set and the figures stay zero. Records after the first are not read.
        if (!limits->records.empty() && !limits->records.front().IsListEnd()) {
            const CLimitRecord& r = limits->records.front();
            // Stored in tenths: 15 becomes 1.5. The next figure has its own scale, where 15
            // becomes 0.00015.
            result.coverage = r.coverage * 0.1;
            result.liquidityC = r.liquidityC * 0.00001;
            // The positions are the meaning here, since the array carries no names; a change of
            // order changes what the host reads.
            result.amounts = {Amount(r.profit),         Amount(r.moneyCurrent),   Amount(r.moneyReserve),
                              Amount(r.moneyFree),      Amount(r.collatCurrent),  Amount(r.collatBlocked),
                              Amount(r.collatFree),     Amount(r.optionsPremium), Amount(r.exchangeFee),
                              Amount(r.fortsVarMargin), Amount(r.varMargin),      Amount(r.pclMargin),
                              Amount(r.optionsVm),      Amount(r.spotBuyLimit),   Amount(r.usedSpotBuyLimit)};
        }
        return kTsResultOk;
    });
}

}  // namespace qxa::automation
