/*
 * Works out one client's figures for one security by three routes that fill the same packet entry.
 * The margin and summary routes do everything inside one cache read, while the portfolio route
 * reads only the client and security there, then loads a calculation of its own and runs it. In
 * each route the quantity and factors are settled before the money, because the money is
 * multiplied by the first factor. When no position supplies factors, the caller's initial ones
 * take part in that product.
 */
#include "risk/ClientSecurityRisk.h"

#include <algorithm>
#include <optional>

#include "model/DecimalScale.h"
#include "risk/AmountTruncation.h"
#include "risk/ClientMargin.h"
#include "risk/ClientSummaries.h"
#include "risk/CrossRates.h"
#include "risk/MarginAmounts.h"
#include "risk/PortfolioLoading.h"

namespace qxa {

namespace {

// Either bit alone is enough to get the money filled; the net bit does not need the plain one
// beside it.
constexpr uint8_t kRiskAmountAny = kRiskAmount | kRiskAmountNet;

// 1 / rate for a rate above 0.000001; a rate of 0, unknown or negative is no
// rate to invert: 1.0.
double InverseRate(std::optional<double> rate) { return rate && *rate > 0.000001 ? 1.0 / *rate : 1.0; }

// Tested before anything is written, so that a refusal leaves the caller's entry untouched.
bool Holds(const CacheStores& s, uint32_t clientId, uint16_t secId) {
    return s.clients.Find(clientId) != nullptr && s.securities.HasSecurity(secId);
}

// The summary's entry of the security, whatever currency it is filed under.
const CPortfolioSummaryEntry* SecurityEntry(const CPortfolioSummary& summary, uint16_t secId) {
    // BuildClientSummaries files a security under a single currency, so the first match is the
    // only one.
    for (const auto& [key, entry] : summary.Entries) {
        if (key.id == secId) return &entry;
    }
    return nullptr;
}

const CPortfolioPosition* SecurityHolding(const CPortfolioCalc& calc, uint16_t secId) {
    for (const auto& [key, position] : calc.Positions) {
        // Keys that stand for no security are passed over before their secid is compared.
        if (key.HasSecurity() && key.secid == secId) return &position;
    }
    return nullptr;
}

}  // namespace

bool CalcClientSecurityRisk(const CTSCache& cache, const CRiskTemplateStore& templates, uint32_t clientId,
                            uint16_t secId, uint8_t flags, CPacketClientEntry& out) {
    return cache.Read([&](const CacheStores& s) {
        if (!Holds(s, clientId, secId)) return false;
        const std::optional<CMarginRecord> record = GetClientMargin(s, templates, clientId);
        if (!record) return false;
        out.inverseRate = InverseRate(GetSecToClientRate(s, secId, clientId));
        if (flags & kRiskBalance) {
            // A client without this position is still a success: quantity and factors stay as the
            // caller set them and the amount is worked out all the same.
            if (const auto it = record->positions.find(secId); it != record->positions.end()) {
                out.quantity = it->second.quantity;
                out.factors = {1.0, 1.0, 1.0, 1.0};
            }
        }
        if (flags & kRiskAmountAny) {
            int64_t amount = MarginMoney(*record);
            if (flags & kRiskAmountNet) amount -= RoundHalfAway(record->regTRequirement);
            // The floor comes before the factor. Money of 1000 with a requirement of 300.4 gives
            // 1000 - 300 = 700; with a requirement of 1500 it gives -500, which becomes 0.
            amount = std::max<int64_t>(amount, 0);
            out.money = TruncateAmount(static_cast<double>(amount) * out.factors[0]);
        }
        return true;
    });
}

bool CalcClientSecurityRiskBySummary(const CTSCache& cache, const CRiskTemplateStore& templates, uint32_t clientId,
                                     uint16_t secId, uint8_t flags, CPacketClientEntry& out) {
    return cache.Read([&](const CacheStores& s) {
        if (!Holds(s, clientId, secId)) return false;
        CPortfolioSummary summary;
        BuildClientSummary(s, templates, clientId, summary);
        out.inverseRate = InverseRate(GetSecToClientRate(s, secId, clientId));
        if (flags & kRiskBalance) {
            if (const CPortfolioSummaryEntry* entry = SecurityEntry(summary, secId)) {
                out.quantity = entry->GetBalance();
                out.factors = {entry->coefLong, entry->coefShort, 1.0, 1.0};
            }
        }
        if (flags & kRiskAmountAny) {
            // The net bit wins when both amount bits are set.
            const int64_t amount = (flags & kRiskAmountNet) ? summary.S[13] : summary.S[3];
            // The floor comes after the factor here: -500 at a factor of 0.5 becomes -250 and then
            // 0.
            out.money = std::max<int64_t>(TruncateAmount(static_cast<double>(amount) * out.factors[0]), 0);
        }
        return true;
    });
}

bool CalcClientSecurityRiskByPortfolio(const CTSCache& cache, const CRiskTemplateStore& templates, uint32_t clientId,
                                       uint16_t secId, uint8_t flags, CPacketClientEntry& out) {
    // The optional carries two answers: none for an unknown client or security, otherwise whether
    // the client stands alone (true) or belongs to a union (false).
    const std::optional<bool> single = cache.Read([&](const CacheStores& s) -> std::optional<bool> {
        const CClient* client = s.clients.Find(clientId);
        if (!client || !s.securities.HasSecurity(secId)) return std::nullopt;
        return client->m_unionId == 0;
    });
    if (!single) return false;
    CPortfolioCalc calc;
    calc.SecurityFilter = {secId};
    CRiskTemplate risk;
    if (!CalcClientMoney(cache, templates, PortfolioOwner{clientId, false, *single}, calc, &risk)) return false;
    // On the loaded copy, with the cache's lock released.
    calc.Calculate(&risk);
    // The holding fills rate, quantity and factors whatever the flags say, so an amount asked for
    // without the balance is still multiplied by the holding's long coefficient. Without a holding
    // all three stay as the caller set them.
    if (const CPortfolioPosition* holding = SecurityHolding(calc, secId)) {
        out.inverseRate = InverseRate(holding->CurrencyRate);
        out.quantity = holding->GetBalance();
        out.factors = {holding->Coefs[kCoefLong], holding->Coefs[kCoefShort], holding->Coefs[kCoefRLong],
                       holding->Coefs[kCoefRShort]};
    }
    if (flags & kRiskAmountAny) {
        double amount = static_cast<double>(calc.Value);
        if (flags & kRiskAmountNet) {
            // The cover less the initial requirement as get_mc_portfolio reports it.
            const CPortfolioPosition* total = calc.Total();
            // A cover of 1000 with a planned requirement of 200 and an initial one of 300 leaves
            // 500. A calculation without a total leaves 0.
            const double spare = total ? total->Cover - (total->CurrencyReqPlannedTotal + total->InitReq) : 0.0;
            amount = static_cast<double>(std::max<int64_t>(0, TruncateAmount(spare)));
        }
        // This route rounds where the other two truncate: 500 at a factor of 0.3333 is 166.65 and
        // is reported as 167.
        out.money = std::max<int64_t>(RoundHalfAway(amount * out.factors[0]), 0);
    }
    return true;
}

}  // namespace qxa
