/*
 * Renders one order as XML by appending to the caller's string, element by element in a fixed
 * order. AppendOrderXml drives the work from a copied OrderShown and creates one Moments object,
 * which AppendCondition and AppendConditionValue share, so the display zone is decided in a single
 * place. Each moment is first converted with either the security's or the server's zone and then
 * formatted. Text already appended is not taken back if a later step throws, so a caller that
 * needs all or nothing passes a string of its own.
 */
#include "output/OrderElement.h"

#include <string_view>

#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"
#include "output/EnumerationTexts.h"
#include "output/MarketText.h"
#include "output/MomentText.h"
#include "output/OutputTime.h"

namespace qxa {

namespace {

constexpr uint32_t kDay = 86400;
constexpr uint8_t kConditionTime = 5;
constexpr uint8_t kConditionCovDown = 6;
constexpr uint8_t kConditionCovUp = 7;

// Decides whether expdate and origin_orderno can appear; on other markets both elements are left
// out even when the order carries values.
bool IsDerivativesMarket(uint8_t market) { return market == 4 || market == 5; }

// One writer's moments: the server's zone is looked up once, and only when a
// moment without a security of its own is shown.
class Moments {
public:
    Moments(bool utcTime, const CTSCache& cache, int32_t securityOffset)
        : m_utcTime(utcTime), m_cache(cache), m_securityOffset(securityOffset) {}

    // Passing the offset fills the optional argument even when it is 0, so a security at offset 0
    // does not fall back to the server's zone. With offset 10800, 1728010800 becomes 1728000000.
    uint32_t AtSecurity(uint32_t t) const { return ToUtcTime(t, m_utcTime, m_cache, m_securityOffset); }
    // With UTC display on, each call visits the cache for the session's zone; with it off, t comes
    // back untouched.
    uint32_t AtServer(uint32_t t) const { return ToUtcTime(t, m_utcTime, m_cache); }

    // FormatTime's text; with milliseconds on, the given ones (0 where the moment has none).
    void Append(std::string& out, int64_t moment, uint32_t milliseconds = 0) {
        FormatTime(moment, m_scratch, milliseconds, MillisecondsInTimes.load());
        out += m_scratch;
    }
    void AppendElement(std::string& out, std::string_view name, int64_t moment, uint32_t milliseconds = 0) {
        out.append(1, '<').append(name).append(1, '>');
        Append(out, moment, milliseconds);
        out.append("</").append(name).append(1, '>');
    }

private:
    bool m_utcTime;
    const CTSCache& m_cache;
    int32_t m_securityOffset;
    // Reused by successive Append calls, so one Moments must not be shared between threads.
    std::string m_scratch;
};

void AppendConditionValue(std::string& out, const OrderShown& shown, Moments& moments) {
    const COrderBody& body = shown.order.body;
    out += "<conditionvalue>";
    // The condition decides the scale of the same raw number: one decimal for 6 and 7, a time for
    // 5, the security's price decimals for the rest.
    switch (body.condition) {
        case kConditionCovDown:
        case kConditionCovUp: AppendFixed(out, body.conditionValue, 1); break;
        case kConditionTime: {
            const uint32_t value = static_cast<uint32_t>(body.conditionValue);
            // Shifting a date by a zone would change the day: 1728000000 is a midnight, and three
            // hours less falls on the evening before.
            moments.Append(out, IsDateOnlyConditionTime(value) ? value : moments.AtServer(value));
            break;
        }
        default: AppendFixed(out, body.conditionValue, shown.decimals); break;
    }
    out += "</conditionvalue>";
}

void AppendCondition(std::string& out, const OrderShown& shown, Moments& moments) {
    const COrderBody& body = shown.order.body;
    const char* name = ConditionName(body.condition);
    // A condition without a name ends the block here, so conditionvalue, validafter and
    // validbefore are absent, not empty.
    if (!name) {
        out += "<condition>None</condition>";
        return;
    }
    AppendElement(out, "condition", name);
    AppendConditionValue(out, shown, moments);
    out += "<validafter>";
    // Zero and negative values both give 0; the test also keeps a negative from turning into a
    // huge unsigned moment in the cast.
    if (body.validAfter > 0)
        moments.Append(out, moments.AtServer(static_cast<uint32_t>(body.validAfter)));
    else
        out += '0';
    // Both sentinels are tested before the sign, because 0xFFFFFF is positive and would otherwise
    // be shown as a moment in July 1970.
    out += "</validafter><validbefore>";
    // Both forms of "till cancelled": an order placed with "till_canceled" carries all bits set.
    if (body.validBefore == kTillCancelled || body.validBefore == kTillCancelledAllBits)
        out += "till_canceled";
    else if (body.validBefore == 0)
        out += '0';
    else if (body.validBefore > 0)
        moments.Append(out, moments.AtServer(static_cast<uint32_t>(body.validBefore)));
    out += "</validbefore>";
}

}  // namespace

// Zero passes the test too, so it is shown without conversion.
bool IsDateOnlyConditionTime(uint32_t value) { return value % kDay == 0; }

void AppendHundredths(std::string& out, int64_t hundredths) {
    // Negating in unsigned arithmetic keeps the lowest int64_t value from overflowing.
    const uint64_t magnitude =
        hundredths < 0 ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
    // The sign is written apart from the whole part, which loses it when that part is 0: -50 gives
    // -0.5.
    if (hundredths < 0) out += '-';
    AppendNumber(out, static_cast<int64_t>(magnitude / 100));
    const uint32_t fraction = static_cast<uint32_t>(magnitude % 100);
    if (fraction == 0) return;
    out += '.';
    out += static_cast<char>('0' + fraction / 10);
    // The tens digit is written even when it is 0, the units digit only when it is not: 1205 gives
    // 12.05 and 1250 gives 12.5.
    if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
}

void AppendOrderXml(std::string& out, const OrderShown& shown, bool utcTime, const CTSCache& cache) {
    const CTradeOrder& order = shown.order;
    const COrderBody& body = order.body;
    Moments moments(utcTime, cache, shown.zoneOffset);

    // The id as the order commands take it back: unsigned, all 32 bits.
    out += "<order transactionid=\"";
    AppendNumber(out, order.transactionId);
    out += "\">";
    AppendNumberElement(out, "orderno", order.orderNo);
    AppendNumberElement(out, "secid", body.secId);
    AppendTextElement(out, "union", shown.unionCode);
    AppendTextElement(out, "board", shown.boardCode);
    AppendTextElement(out, "seccode", shown.secCode);
    AppendTextElement(out, "client", shown.clientCode);
    AppendElement(out, "status", OrderStatusText(order.status));
    out += "<buysell>";
    // An unset side is a zero character, which XML text cannot hold, so the digit 0 stands in for
    // it.
    if (body.buySell == 0)
        out += '0';
    else
        AppendCharText(out, body.buySell);
    out += "</buysell>";
    if (order.time != 0) moments.AppendElement(out, "time", moments.AtSecurity(order.time), order.timeMs);
    if (IsDerivativesMarket(shown.market)) {
        // Goes out without zone conversion, unlike the moments around it.
        if (body.expDate != 0) moments.AppendElement(out, "expdate", body.expDate);
        if (order.originOrderNo != 0) AppendNumberElement(out, "origin_orderno", order.originOrderNo);
    }
    // Accepting a conditional order is timed by the server's clock, hence AtServer and not the
    // security's zone.
    if (body.condition != 0)
        moments.AppendElement(out, "accepttime", moments.AtServer(static_cast<uint32_t>(order.acceptTime)));
    AppendTextElement(out, "brokerref", shown.brokerRef);
    out += "<value>";
    AppendHundredths(out, body.value);
    out += "</value>";
    AppendFixedElement(out, "accruedint", shown.accruedInt, 2);
    AppendTextElement(out, "settlecode", FixedCharsView(body.settleCode));
    AppendNumberElement(out, "balance", order.balance);
    AppendFixedElement(out, "price", body.price, shown.decimals);
    AppendNumberElement(out, "quantity", body.quantity);
    AppendNumberElement(out, "hidden", body.hidden);
    AppendFixedElement(out, "yield", body.yield, 2);
    out += "<withdrawtime>";
    // Unlike time, this element is present even when there is no moment, with 0 as its text.
    if (order.withdrawTime == 0) {
        out += '0';
    } else {
        // Before the exchange numbers the order, its withdrawal is the server's.
        const uint32_t t =
            order.orderNo >= 1 ? moments.AtSecurity(order.withdrawTime) : moments.AtServer(order.withdrawTime);
        moments.Append(out, t, order.withdrawTimeMs);
    }
    out += "</withdrawtime>";
    AppendCondition(out, shown, moments);
    AppendFixedElement(out, "maxcomission", order.maxCommission, 2);
    AppendElement(out, "within_pos", body.withinPos != 0 ? "true" : "false");
    AppendTextElement(out, "result", order.result);
    out += "</order>";
}

}  // namespace qxa
