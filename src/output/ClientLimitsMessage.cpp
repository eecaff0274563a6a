/*
 * Builds the limits message of one client by walking the reply's records and appending to a single
 * string. WriteClientLimitsXml picks the records and stops at the end marker, AppendRecord fixes
 * the order of the elements, and Figure drops the zeros. Several records of the same client put
 * their figures one after another inside the one element.
 */
#include "output/ClientLimitsMessage.h"

#include "output/MarketText.h"
#include "output/MessageFragments.h"

namespace qxa {

namespace {

// A zero writes no element, so the receiver sees an absent figure and a zero one alike.
void Figure(std::string& out, std::string_view name, int64_t value, uint32_t decimals = 2) {
    if (value != 0) AppendFixedElement(out, name, value, decimals);
}

void AppendRecord(std::string& out, const CLimitRecord& r) {
    Figure(out, "cbplimit", r.cbpLimit);
    Figure(out, "cbplused", r.cbpUsed);
    Figure(out, "cbplplanned", r.cbpPlanned);
    Figure(out, "fob_varmargin", r.fobVarMargin);
    Figure(out, "coverage", r.coverage, 1);
    Figure(out, "liquidity_c", r.liquidityC, 5);
    Figure(out, "profit", r.profit);
    Figure(out, "money_current", r.moneyCurrent);
    Figure(out, "money_reserve", r.moneyReserve);
    Figure(out, "money_free", r.moneyFree);
    Figure(out, "options_premium", r.optionsPremium);
    Figure(out, "exchange_fee", r.exchangeFee);
    Figure(out, "forts_varmargin", r.fortsVarMargin);
    Figure(out, "varmargin", r.varMargin);
    Figure(out, "pclmargin", r.pclMargin);
    Figure(out, "options_vm", r.optionsVm);
    Figure(out, "spot_buy_limit", r.spotBuyLimit);
    Figure(out, "used_spot_buy_limit", r.usedSpotBuyLimit);
    Figure(out, "collat_current", r.collatCurrent);
    Figure(out, "collat_blocked", r.collatBlocked);
    Figure(out, "collat_free", r.collatFree);
}

}  // namespace

std::string WriteClientLimitsXml(std::string_view clientCode, uint32_t clientId, const CClientLimits& reply) {
    std::string out;
    QuoteValue(out, "<clientlimits client=\"", clientCode).append(">");
    for (const CLimitRecord& r : reply.records) {
        // Tested before the client id, so nothing from the end record on is taken as data.
        if (r.IsListEnd()) break;
        if (r.clientId == clientId) AppendRecord(out, r);
    }
    out += "</clientlimits>";
    return out;
}

}  // namespace qxa
