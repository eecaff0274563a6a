/*
 * Writes the positions of a holdings reply, then its money blocks, into one body. The whole text
 * is built inside a single cache read, so the clients, unions and securities shown come from one
 * visit to the stores. The loop over the records also sums their variation margin, which the money
 * block shows afterwards, so positions must be walked first. Securities missing from the cache are
 * still written, with a placeholder code, and their ids are handed back to the caller.
 */
#include "output/FortsPositionsMessage.h"

#include <optional>

#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "output/MarketText.h"
#include "platform/Cp1251Literal.h"

namespace qxa {

using namespace platform::literals;

namespace {

constexpr uint32_t kMoneyDecimals = 2;
// A record with this security id ends the list just as an end record does.
constexpr uint16_t kNoSecurityId = 65535;
// A bit mask, not a value: flags of 6 contain it, flags of 3 do not.
constexpr uint8_t kSellSpotLimitFlag = 4;
constexpr const char* kUnknownCode = "????????";
constexpr const char* kMarkets = "<markets><market>4</market></markets>";
// This name and the two below are converted to Windows-1251 by the literal suffix and appended as
// ready markup.
constexpr std::string_view kMoneyName = u8"<shortname>Деньги FORTS</shortname>"_w1251;
constexpr std::string_view kCollateralName = u8"<shortname>Залоги FORTS</shortname>"_w1251;
constexpr std::string_view kSpotLimitName = u8"<shortname>Лимит покупки СПОТ</shortname>"_w1251;

// A client of the answer other than the one asked for, as the cache holds it.
struct LineClient {
    CClient client;
    std::string unionCode;
};

// Needs the stores of a running cache read. The client asked for is taken from the caller's record
// without a client lookup; another one comes from the cache, or is a default record when absent.
// The union code is looked up in both cases and is empty when there is none.
LineClient ClientOf(const CacheStores& s, const CClient& asked, uint32_t id) {
    LineClient line;
    line.client = id == asked.m_id ? asked : s.clients.GetClient(id).value_or(CClient{});
    line.unionCode = GetClientUnion(s, id, false).value_or(std::string());
    return line;
}

void AppendPosition(std::string& out, const CacheStores& s, const LineClient& line, const CHoldingsRecord& r,
                    std::vector<uint16_t>& unknown) {
    const CSecurity* security = s.securities.Get(r.securityId);
    // Added once per position, so a security held by two clients of the reply appears twice in the
    // list.
    if (!security) unknown.push_back(r.securityId);
    const bool spotLimit = security && (security->m_derivFlags & kSellSpotLimitFlag) != 0;
    out += "<forts_position>";
    AppendTextElement(out, "client", line.client.Code());
    AppendNumberElement(out, "secid", r.securityId);
    AppendTextElement(out, "union", line.unionCode);
    if (security) {
        AppendTextElement(out, "seccode", security->DisplayCode());
    } else {
        AppendElement(out, "seccode", kUnknownCode);
    }
    out += kMarkets;
    AppendNumberElement(out, "startnet", r.startNet);
    AppendNumberElement(out, "openbuys", r.openBuys);
    AppendNumberElement(out, "opensells", r.openSells);
    AppendNumberElement(out, "totalnet", r.totalNet);
    AppendNumberElement(out, "todaybuy", r.todayBuy);
    AppendNumberElement(out, "todaysell", r.todaySell);
    AppendFixedElement(out, "optmargin", r.optMargin, kMoneyDecimals);
    AppendFixedElement(out, "varmargin", r.varMargin, kMoneyDecimals);
    // -1 is shown as 0; other values, negative ones included, pass unchanged.
    AppendNumberElement(out, "expirationpos", r.expirationPos == -1 ? 0 : r.expirationPos);
    // Limited to known securities that carry the flag; even then a zero figure gets no element.
    if (spotLimit) {
        const auto optional = [&out](const char* name, int64_t value) {
            if (value != 0) AppendFixedElement(out, name, value, kMoneyDecimals);
        };
        optional("usedsellspotlimit", r.usedSellSpotLimit);
        optional("sellspotlimit", r.sellSpotLimit);
        optional("netto", r.netto);
        optional("kgo", r.kgo);
    }
    out += "</forts_position>";
}

// The three blocks are decided independently, so a reply may yield none, some or all of them.
// varMarginSum is the total over the positions already written, not a field of the money record.
void AppendMoney(std::string& out, const LineClient& line, const CHoldingsMoney& m, int64_t varMarginSum) {
    const auto head = [&](std::string_view element, bool withUnion) {
        out.append("<").append(element).append(">");
        AppendTextElement(out, "client", line.client.Code());
        if (withUnion) AppendTextElement(out, "union", line.unionCode);
        out += kMarkets;
    };
    // A non-zero margin sum opens the block even when the blocked and free money are both zero.
    if (m.moneyBlocked != 0 || m.moneyFree != 0 || varMarginSum != 0) {
        head("forts_money", true);
        out += kMoneyName;
        AppendFixedElement(out, "blocked", m.moneyBlocked, kMoneyDecimals);
        AppendFixedElement(out, "varmargin", varMarginSum, kMoneyDecimals);
        // A union member's zero figures are the union's to show.
        const bool always = line.client.m_unionId == 0;
        // For a client without a union, a current figure of 0 is still written; for a member of
        // union 3 the element is left out.
        if (always || m.moneyCurrent != 0) AppendFixedElement(out, "current", m.moneyCurrent, kMoneyDecimals);
        if (always || m.moneyFree != 0) AppendFixedElement(out, "free", m.moneyFree, kMoneyDecimals);
        out += "</forts_money>";
    }
    if (m.collateralCurrent != 0 || m.collateralBlocked != 0 || m.collateralFree != 0) {
        head("forts_collaterals", true);
        out += kCollateralName;
        AppendFixedElement(out, "current", m.collateralCurrent, kMoneyDecimals);
        AppendFixedElement(out, "blocked", m.collateralBlocked, kMoneyDecimals);
        AppendFixedElement(out, "free", m.collateralFree, kMoneyDecimals);
        out += "</forts_collaterals>";
    }
    if (m.spotBuyLimit != 0 || m.spotBuyLimitUsed != 0) {
        head("spot_limit", false);
        out += kSpotLimitName;
        AppendFixedElement(out, "buylimit", m.spotBuyLimit, kMoneyDecimals);
        AppendFixedElement(out, "buylimitused", m.spotBuyLimitUsed, kMoneyDecimals);
        out += "</spot_limit>";
    }
}

}  // namespace

FortsPositionsText WriteFortsPositionsXml(const CTSCache& cache, const CClient& client, const CClientHoldings& reply) {
    FortsPositionsText result;
    result.body = cache.Read([&](const CacheStores& s) {
        std::string out;
        int64_t varMarginSum = 0;
        for (const CHoldingsRecord& r : reply.records) {
            // Checked before the sum and the output, so the ending record adds to neither.
            if (r.IsListEnd() || r.securityId == kNoSecurityId) break;
            varMarginSum += r.varMargin;
            AppendPosition(out, s, ClientOf(s, client, r.clientId), r, result.unknownSecurities);
        }
        // The money belongs only to an answer of kind 0 for all securities; with a single security
        // the margin sum would cover just part of the holdings.
        const bool withMoney = reply.kind == 0 && reply.securityId == CClientHoldingsRequest::kAllSecurities;
        // The positions collected so far are still returned when the money is left out.
        if (reply.clientId == kNoClient || !withMoney) return out;
        AppendMoney(out, ClientOf(s, client, reply.clientId), reply.money, varMarginSum);
        return out;
    });
    return result;
}

bool WantsHoldings(const CClient& client) { return client.m_kind != kClientKindMct; }

}  // namespace qxa
