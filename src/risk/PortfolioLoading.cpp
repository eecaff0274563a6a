/*
 * Turns the cached positions of a client or of a union's members into the entries of a portfolio
 * calculation. The owner first decides the risk template and the set of members; one Loader then
 * takes the members in turn and files their securities, their money, a margin sum and finally the
 * listed securities. Risk keys carry no client id, so members with equal keys share an entry: the
 * first one initialises it and the later ones add to it. The calculation is not cleared
 * beforehand, so loading twice into the same one adds the figures twice.
 */
#include "risk/PortfolioLoading.h"

#include <optional>
#include <string>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "common/CurrencyDict.h"
#include "model/DecimalScale.h"
#include "risk/CachePortfolioMarket.h"
#include "risk/ClientMargin.h"
#include "risk/RiskClient.h"

namespace qxa {

namespace {

constexpr uint8_t kMarketFlagged = 15;
constexpr uint8_t kMarketMct = 14;
constexpr uint8_t kKindMoneyVmFr = kRiskKindHolding | kRiskKindMoneyPart4;   // 80
// Both money kinds keep the kRiskKindHolding bit, so Calculate takes these entries as holdings and
// does not drop them as totals of an earlier run.
constexpr uint8_t kKindMoneyExtra = kRiskKindHolding | kRiskKindMoneyPart5;  // 96

bool IsDerivatives45(uint8_t market) { return market == 4 || market == 5; }

// The money coefficients of a currency: long and short 0 for the base
// currency (it carries no currency risk), else 1.0 overwritten by the
// template's entry for the currency.
CRiskCoefficients MoneyCoefficients(const CRiskTemplate& risk, int32_t currency, bool base) {
    CRiskCoefficients c;
    c.Reset(base);
    if (!base) risk.GetCurrencyCoefficients(currency, c);
    return c;
}

// Lives for one load and serves all its members, because the list of securities still to be
// entered carries over from one member to the next. It holds references to the stores, the
// template and the calculation, which must outlive it.
class Loader {
public:
    Loader(const CacheStores& stores, const CRiskTemplate& risk, CPortfolioCalc& calc)
        : m_stores(stores), m_risk(risk), m_calc(calc), m_market(stores), m_listed(calc.SecurityFilter) {}

    // Listed securities come last, so that an entry made by a real position is found there and not
    // made anew. The client's market decides how its money is filed; the margin sum is filed only
    // for market 14 and only when it is not zero.
    void Member(const CClient& client, double marginSum) {
        const uint8_t market = client.GetMarket(true);
        if (market == kMarketFlagged && client.m_tradingFlag != 0) m_calc.FlaggedMarket15Clients.insert(client.m_id);
        const CRiskClient riskClient = RiskClientOf(client);
        for (const auto& [secid, asset] : m_stores.assets.ClientPositions(client.m_id, true))
            SecurityPosition(client, riskClient, market, secid, asset);
        for (const auto& [currency, asset] : m_stores.assets.ClientPositions(client.m_id, false))
            MoneyPosition(client, market, currency, asset);
        if (market == kMarketMct && marginSum != 0.0) MarginSum(client, marginSum);
        Listed(client, riskClient, market);
    }

private:
    // The holding of a security, made on first sight: the template's flags and
    // coefficients of the security for the client.
    CPortfolioPosition& SecurityEntry(const CSecurityData& security, const CClient& client,
                                      const CRiskClient& riskClient, bool& made) {
        const int32_t currency = m_risk.GetAssetCurrency(security);
        const uint32_t asset = static_cast<uint32_t>(m_risk.GetInstrumentAssetId(security));
        const CRiskKey key(kRiskKindHolding, static_cast<uint8_t>(currency), security.m_byMarket, security.m_wSymbol,
                           asset);
        // Flags and coefficients are looked up only for a new entry. A second union member with
        // the same security gets the entry as the first member's risk client set it up.
        const auto [it, added] = m_calc.Positions.try_emplace(key);
        made = added;
        if (added) {
            CRiskFlags flags;
            CRiskCoefficients coefficients;
            m_risk.GetInstrumentRisk(&security, &riskClient, flags, coefficients);
            it->second.Init(security, &client, m_market, currency, asset,
                            static_cast<uint32_t>(m_risk.GetAssetK(static_cast<int32_t>(asset))), flags.m_byte,
                            &coefficients);
        }
        return it->second;
    }

    // A money entry under the key, made on first sight with `coefficients`.
    CPortfolioPosition& MoneyEntry(const CRiskKey& key, const CClient& client, int32_t currency, uint32_t asset,
                                   const CRiskCoefficients& coefficients) {
        const auto [it, added] = m_calc.Positions.try_emplace(key);
        if (added) {
            it->second.InitForClient(&client, m_market, currency, asset,
                                     static_cast<uint32_t>(m_risk.GetAssetK(static_cast<int32_t>(asset))),
                                     &coefficients);
        }
        return it->second;
    }

    void SecurityPosition(const CClient& client, const CRiskClient& riskClient, uint8_t clientMarket, uint16_t secid,
                          const CAsset& asset) {
        if (asset.IsEmpty(int32_t(kRegisterAll), true, true, true)) return;
        const std::optional<CSecurityData> security = m_stores.securities.GetSecurityData(secid);
        if (!security) return;
        // Derivatives money of the position is booked in RUR with the client's
        // money, also for a market-5 position whose holding is not valued here.
        if (IsDerivatives45(security->m_byMarket) && asset.operationsValue != 0) BookRur(client, clientMarket, asset);
        // Comes after the RUR booking on purpose: a position refused here has already had its
        // operations money booked.
        if (!security->IsMarketKindA()) return;
        bool made = false;
        SecurityEntry(*security, client, riskClient, made).AddFigures(asset, false, true);
    }

    // Puts the position's operations money, and no other figure of it, into a RUR entry under the
    // client's market, not the security's. Without RUR in the currency dictionary nothing is
    // booked.
    void BookRur(const CClient& client, uint8_t clientMarket, const CAsset& asset) {
        const int32_t rur = CurrencyDictionary().GetIndex("RUR", false);
        if (rur < 0) return;
        const uint32_t assetId = static_cast<uint32_t>(m_risk.GetCurrencyAssetId("RUR"));
        CRiskCoefficients c;
        c.Reset(true);
        m_risk.GetCurrencyCoefficients(rur, c);
        CAsset extra;
        extra.operationsValue = asset.operationsValue;
        const CRiskKey key(kKindMoneyExtra, static_cast<uint8_t>(rur), clientMarket, kRiskNoSecurity, assetId);
        MoneyEntry(key, client, rur, assetId, c).AddFigures(extra, false, true);
    }

    // Files one currency position. Outside market 4 it goes unchanged into a plain holding entry;
    // for market 4 the derivatives figures are taken out and decide the kinds of the entries.
    void MoneyPosition(const CClient& client, uint8_t market, uint16_t currency, const CAsset& asset) {
        if (asset.IsEmpty(int32_t(kRegisterAll), false, true, true)) return;
        const bool base = currency == CurrencyDictionary().FromTableIndex(1);
        const std::string code = CurrencyDictionary().GetCode(currency, false);
        const uint32_t assetId = static_cast<uint32_t>(m_risk.GetCurrencyAssetId(code));
        const CRiskCoefficients coefficients = MoneyCoefficients(m_risk, currency, base);
        // The cached asset is const and belongs to the store, so the figures are moved about in a
        // copy.
        CAsset copy = asset;
        uint8_t kind = kRiskKindHolding;
        int64_t extra = 0;
        // With variation margin 30, financial result 0 and operations 5, the first entry has kind
        // 80 and carries the 30 with operations zero, and the 5 follows in an entry of kind 96.
        // With both margin and result zero, the first entry stays a plain holding.
        if (market == 4) {
            const int64_t vm = asset.variationMargin;
            const int64_t fr = asset.financialResult;
            extra = asset.operationsValue;
            copy.variationMargin = copy.financialResult = copy.operationsValue = 0;
            if (vm != 0 || fr != 0) {
                kind = kKindMoneyVmFr;
                copy.variationMargin = vm;
                copy.financialResult = fr;
            }
        }
        const uint8_t index = static_cast<uint8_t>(currency);
        MoneyEntry(CRiskKey(kind, index, market, kRiskNoSecurity, assetId), client, currency, assetId, coefficients)
            .AddFigures(copy, false, true);
        if (extra != 0) {
            // These two were booked with the first entry and would otherwise count again under
            // kind 96.
            copy.variationMargin = copy.financialResult = 0;
            copy.operationsValue = extra;
            MoneyEntry(CRiskKey(kKindMoneyExtra, index, market, kRiskNoSecurity, assetId), client, currency, assetId,
                       coefficients)
                .AddFigures(copy, false, true);
        }
    }

    void MarginSum(const CClient& client, double sum) {
        const int32_t usd = CurrencyDictionary().GetIndex("USD", false);
        if (usd < 0) return;
        const bool base = usd == CurrencyDictionary().FromTableIndex(1);
        const uint32_t assetId = static_cast<uint32_t>(m_risk.GetCurrencyAssetId("USD"));
        const CRiskKey key(kKindMoneyExtra, static_cast<uint8_t>(usd), kMarketMct, kRiskNoSecurity, assetId);
        // Added rather than assigned, since members of a union share this key. Each sum is rounded
        // before it is added: 100.4 and 50.4 give 150, not 151.
        MoneyEntry(key, client, usd, assetId, MoneyCoefficients(m_risk, usd, base)).Operations += RoundHalfAway(sum);
    }

    // Each listed security once, for the first member that may trade it.
    void Listed(const CClient& client, const CRiskClient& riskClient, uint8_t market) {
        // Taken by reference so that a security can be struck off the working copy; the
        // calculation's own SecurityFilter stays intact, and Calculate needs it to value listed
        // securities with nothing held.
        for (uint16_t& secid : m_listed) {
            if (secid >= kRiskNoSecurity) continue;
            const std::optional<CSecurityData> security = m_stores.securities.GetSecurityData(secid);
            // A security this member may not trade stays in the list and is tried again with the
            // next member.
            if (!security || !security->IsMarketKindA() ||
                !security->IsAllowedForClientMarket(market, client.HasDerivativesAccount() ? 1 : 0,
                                                    client.ClassFilter()))
                continue;
            bool made = false;
            CPortfolioPosition& entry = SecurityEntry(*security, client, riskClient, made);
            // An entry that a position already made keeps its registers as they are.
            if (made) entry.Registers[kPortfolioTotalRegister];
            // Struck off even when the entry existed before, so no later member enters it a second
            // time.
            secid = kRiskNoSecurity;
        }
    }

    const CacheStores& m_stores;
    const CRiskTemplate& m_risk;
    CPortfolioCalc& m_calc;
    StoresPortfolioMarket m_market;
    std::vector<uint16_t> m_listed;  // a working copy: an id entered once becomes 65535
};

}  // namespace

// When it returns false, templateId is left as the caller set it.
bool PortfolioTemplateId(const CacheStores& stores, const PortfolioOwner& owner, uint8_t& templateId) {
    if (owner.single) {
        templateId = GetClientTemplateId(stores, owner.id, kTemplateUnionOrOwn);
        return true;
    }
    uint32_t unionId = owner.id;
    if (!owner.isUnion) {
        const CClient* client = stores.clients.Find(owner.id);
        if (!client || client->m_unionId == 0) return false;
        unionId = client->m_unionId;
    }
    templateId = GetUnionTemplateId(stores, unionId);
    return true;
}

bool CalcClientMoney(const CacheStores& stores, const CRiskTemplate& risk, const PortfolioOwner& owner,
                     CPortfolioCalc& calc, const ClientMarginSum& marginSum) {
    uint8_t templateId = 0;
    // Must run before the members are gathered: for an owner that is neither single nor a union it
    // proves that the client is held and has a union, which the unchecked Find below relies on.
    if (!PortfolioTemplateId(stores, owner, templateId)) return false;
    CIdSet members;
    if (owner.single) {
        members.insert(owner.id);
    } else {
        const uint32_t unionId = owner.isUnion ? owner.id : stores.clients.Find(owner.id)->m_unionId;
        GetUnionMembers(stores, unionId, members);
    }
    Loader loader(stores, risk, calc);
    bool loaded = false;
    // The order matters for the result: the lowest id initialises shared entries and has the first
    // claim on listed securities.
    for (const uint32_t id : members) {  // ascending
        const CClient* client = stores.clients.Find(id);
        if (!client) continue;
        // An empty function must not be called, so without one the sum is 0 and nothing is filed
        // for it.
        const double sum = client->m_kind == kClientKindMct && marginSum ? marginSum(stores, id) : 0.0;
        loader.Member(*client, sum);
        loaded = true;
    }
    return loaded;
}

bool CalcClientMoney(const CTSCache& cache, const CRiskTemplateStore& templates, const PortfolioOwner& owner,
                     CPortfolioCalc& calc, CRiskTemplate* used, const ClientMarginSum& marginSum) {
    // The stores are used only inside this callback, so the template choice, the margin sums and
    // the loading all see the cache under one hold of its read lock.
    return cache.Read([&](const CacheStores& s) {
        uint8_t templateId = 0;
        if (!PortfolioTemplateId(s, owner, templateId)) return false;
        CRiskTemplate risk;
        templates.Get(templateId, &risk);  // none: the empty template's defaults
        // Stands in when the caller passes no function; it takes the templates by reference and is
        // used only within this call.
        const ClientMarginSum tableSum = [&templates](const CacheStores& stores, uint32_t clientId) {
            double sum = 0.0;
            GetClientMarginSum(stores, templates, clientId, sum);
            return sum;
        };
        const bool loaded = CalcClientMoney(s, risk, owner, calc, marginSum ? marginSum : tableSum);
        // Moved out only after loading, because the loader reads the template through a reference.
        // It is also handed over when no member was loaded, but not when the owner gives no
        // template id.
        if (used) *used = std::move(risk);
        return loaded;
    });
}

// To be called after loading, as it works on the security holdings already in the calculation.
// With listedOnly the choice follows SecurityFilter, which loading leaves unchanged. The result is
// always true and says nothing about whether a holding was found.
bool AddClientPositions(CPortfolioCalc& calc, const CRiskTemplate& risk, const IPortfolioMarket& market,
                        const PortfolioOwner& owner, bool listedOnly) {
    calc.CalcMaxBuySell(market, &risk, owner.id, !owner.single, listedOnly);
    return true;
}

}  // namespace qxa
