/*
 * Answers questions about single orders and stop orders: whether one counts as active, how much of
 * its quantity or balance shows, and whether a conditional order's time window holds. The
 * functions keep no state and only read the record passed in. The one-argument IsTimeValid
 * supplies the current local time to the other overload, which does the checking.
 */
#include "cache/stores/OrderPredicates.h"

#include <limits>
#include <optional>

#include "common/DateTime.h"

namespace qxa {

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kYear = 31536000;  // 365 days
constexpr uint8_t kConditionTime = 5;

}  // namespace

bool IsActive(const CTradeOrder& order, bool withConditional) {
    if (order.status == kOrderActive || order.status == kOrderWaiting) return true;
    return withConditional && order.body.condition != 0 &&
           (order.status == kOrderWatching || order.status == kOrderForwarding);
}

bool IsReportKind(uint8_t kind) { return kind == 7 || kind == 16 || kind == 17 || kind == 18; }

int64_t GetTotalQuantity(const CTradeOrder& order) { return order.body.quantity + order.body.hidden; }

int32_t GetTotalQuantityClamped(const CTradeOrder& order) {
    const int64_t total = GetTotalQuantity(order);
    // A total of 2147483647 is returned as it is, while 2147483648 gives 1999999999;
    // GetTotalQuantityOrZero gives 0 for the latter.
    return total > std::numeric_limits<int32_t>::max() ? 1999999999 : static_cast<int32_t>(total);
}

int32_t GetTotalQuantityOrZero(const CTradeOrder& order) {
    const int64_t total = GetTotalQuantity(order);
    return total > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(total);
}

int32_t GetVisibleBalance(const CTradeOrder& order, uint32_t* hiddenRest) {
    if (hiddenRest != nullptr) *hiddenRest = 0;
    // With quantity 100, hidden 400 and balance 250, 100 is visible and 150 goes to hiddenRest. At
    // balance 60 all of it is visible and the rest is 0.
    if (order.body.hidden != 0 && order.balance > order.body.quantity) {
        if (hiddenRest != nullptr) *hiddenRest = static_cast<uint32_t>(order.balance - order.body.quantity);
        return static_cast<int32_t>(order.body.quantity);
    }
    return static_cast<int32_t>(order.balance);
}

bool IsTimeValid(const CTradeOrder& order, int64_t now) {
    const COrderBody& b = order.body;
    if (b.condition == 0) return true;
    const int64_t dayStart = now - now % kDay;
    const bool afterGiven = b.validAfter != 0;
    const int64_t after = afterGiven ? b.validAfter : now;
    int64_t before = b.validBefore;
    // An end of 0 means the last second of today: for now = 100000 the day starts at 86400 and
    // ends at 172799. An end of -1 means 365 days from the start of today.
    if (b.validBefore == 0) before = dayStart + kDay - 1;
    if (b.validBefore == -1) before = dayStart + kYear;
    if (before < after || before < now || before > now + kYear) return false;
    if (b.condition != kConditionTime) return true;
    const int64_t t = b.conditionValue;
    // A value above 86400 is a full timestamp and is compared with the window directly; a smaller
    // one is a second of the day.
    if (t > kDay) return t >= (afterGiven ? after : dayStart) && t <= before;
    // A window of a day or longer contains every time of day.
    if (before - after >= kDay) return true;
    const int64_t low = afterGiven ? after % kDay : 0;
    const int64_t high = before % kDay;
    if (after / kDay == before / kDay) return t >= low && t <= high;
    // The window crosses midnight. From 79200 (22:00) to 21600 (06:00), a time of 82800 passes and
    // 43200 fails, lying in the gap between end and start.
    return !(t < low && t > high);
}

bool IsTimeValid(const CTradeOrder& order) {
    const int64_t utc = CurrentTimeAdjusted();
    // When the conversion yields no local time, the unconverted time is used.
    return IsTimeValid(order, LocalTimeRoundTrip(utc).value_or(utc));
}

bool IsStateActive(const CTradeStop& stop) {
    // The range is open upwards: a status of 24 is active here but not in IsStopListedActive,
    // whose list ends at 23.
    return stop.status == 1 || (stop.status >= 15 && stop.status != 17 && stop.status != 20);
}

bool IsStopListedActive(uint8_t state) {
    switch (state) {
        case 1:
        case 15:
        case 16:
        case 18:
        case 19:
        case 21:
        case 22:
        case 23: return true;
        default: return false;
    }
}

}  // namespace qxa
