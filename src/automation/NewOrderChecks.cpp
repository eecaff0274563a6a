/*
 * Checks a new order against the cache and builds its transaction in the same pass: CheckNewOrder
 * fills the order body as values pass and stops at the first one refused. The security and its
 * board are resolved first, because the decimals, the sign rule, the price step and the admitted
 * options come from them. CheckPrice and CheckCondition write their converted values into that
 * same body, and the time window is tested last, over the finished condition fields. The two text
 * readers at the end produce the TimeArg states these checks tell apart.
 */
#include "automation/NewOrderChecks.h"

#include <algorithm>
#include <limits>

#include "automation/OrderEntryShared.h"
#include "cache/ops/RoutingOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/queries/ClientRights.h"
#include "cache/stores/CacheStores.h"
#include "cache/stores/OrderPredicates.h"
#include "common/DateTime.h"
#include "model/TradeCodes.h"
#include "model/TradeOrder.h"

namespace qxa::automation {

namespace {

// Must not exceed the size of the body's brokerRef array, since up to this many characters are
// copied into it.
constexpr std::size_t kBrokerRefMax = 21;
constexpr uint8_t kTenthsDecimals = 1;

// Takes a price already converted to the board's units. A signed board admits zero and negatives
// down to -2147483647, any other board starts at 1. The upper limit lets callers narrow the value
// to int32_t afterwards.
bool PriceInRange(int64_t v, bool signedBoard) {
    const bool low = signedBoard ? v > std::numeric_limits<int32_t>::min() : v > 0;
    return low && v <= std::numeric_limits<int32_t>::max();
}

// Guards the narrowing to the body's 32-bit time fields. Midnight of 19.01.2038 is 2147472000 and
// fits; a day later it is 2147558400 and does not.
bool FitsTime(const TimeArg& t) { return t.value >= 0 && t.value <= std::numeric_limits<int32_t>::max(); }

// The reference cut to what the security's type allows: a negative setting
// is that many characters less the client's code.
void CopyBrokerRef(const CacheStores& stores, const CSecurityData& security, const CClient& client,
                   const std::string& text, COrderBody& body) {
    // The cast makes the flag signed: a stored 236 reads as -20, which with a client code of 5
    // characters leaves 15 for the reference.
    const int32_t setting = static_cast<int8_t>(stores.lists.GetSecTypeFlagById(security.m_bySecType));
    int32_t allowed = setting >= 0 ? setting : -setting - static_cast<int32_t>(client.Code().size());
    // A long client code can push the count below zero (-3 with 5 characters gives -2), which
    // would become a huge size_t in the copy; the clamp makes it 0.
    allowed = std::clamp<int32_t>(allowed, 0, int32_t(kBrokerRefMax));
    // Zeroed first because std::string::copy writes no terminator.
    body.brokerRef.fill(0);
    text.copy(body.brokerRef.data(), std::min<std::size_t>(text.size(), std::size_t(allowed)));
}

// Sets body.price only on success. The order of the tests decides which fault is named: conversion
// range, then digits, then sign, and the step last because it needs the converted value.
NewOrderFault CheckPrice(const CSecurityData& security, uint16_t board, uint8_t decimals, const NewOrderInput& in,
                         COrderBody& body) {
    const Units units = ToUnits(in.price, decimals);
    if (in.options & kOptionMarketPrice) {
        // A market order has to come with a price of 0, so even a number too large to convert is
        // reported as this conflict and not as a range fault.
        if (units.outOfRange || units.raw != 0) return NewOrderFault::MarketWithPrice;
        body.price = 0;
        return NewOrderFault::None;
    }
    if (units.outOfRange) return NewOrderFault::PriceRange;
    if (units.finer) return NewOrderFault::PriceDigits;
    if (!PriceInRange(units.value, security.IsSignPriceBoard(board))) return NewOrderFault::PriceRange;
    // A non-zero minimum step means a fixed one; zero means the step depends on the price. The two
    // get separate faults so that they can be worded differently.
    if (OffPriceStep(security, board, units.value))
        return security.GetMinStep(board) != 0 ? NewOrderFault::PriceStepFixed : NewOrderFault::PriceStepBand;
    body.price = static_cast<int32_t>(units.value);
    return NewOrderFault::None;
}

// Converts the condition value by kind (price, time or tenths), then the validity times, and
// finally tests them together. The body may be partly written when a fault is returned.
NewOrderFault CheckCondition(const CSecurityData& security, uint16_t board, uint8_t decimals, const NewOrderInput& in,
                             COrderBody& body) {
    if (in.checkConditionBoards && !security.AcceptsOrders(kBoardFirst)) return NewOrderFault::ConditionBoards;
    switch (in.condition) {
        case COND_BID:
        case COND_BID_OR_LAST:
        case COND_ASK:
        case COND_ASK_OR_LAST:
        case COND_LAST_UP:
        case COND_LAST_DOWN: {
            // The value is a price in the board's decimals, under the same sign rule as the order
            // price but without the step test.
            const Units units = ToUnits(in.conditionValue, decimals);
            if (units.outOfRange) return NewOrderFault::ConditionValue;
            if (units.finer) return NewOrderFault::ConditionDigits;
            if (!PriceInRange(units.value, security.IsSignPriceBoard(board))) return NewOrderFault::ConditionValue;
            body.conditionValue = static_cast<int32_t>(units.value);
            break;
        }
        case COND_TIME:
            // A time condition needs a day and a time that fit the field.
            if (in.conditionTime.state != TimeArg::State::Value || !FitsTime(in.conditionTime))
                return NewOrderFault::ConditionValue;
            body.conditionValue = static_cast<int32_t>(in.conditionTime.value);
            break;
        case COND_COV_DOWN:
        case COND_COV_UP: {
            // Tenths are used whatever the board's decimals, so 1.5 becomes 15. Negative values
            // are allowed, hence the plain int32_t bounds here in place of PriceInRange.
            const Units units = ToUnits(in.conditionValue, kTenthsDecimals);
            if (units.outOfRange) return NewOrderFault::ConditionValue;
            if (units.finer) return NewOrderFault::ConditionDigits;
            if (units.value < std::numeric_limits<int32_t>::min() || units.value > std::numeric_limits<int32_t>::max())
                return NewOrderFault::ConditionValue;
            body.conditionValue = static_cast<int32_t>(units.value);
            break;
        }
        default: return NewOrderFault::ConditionKind;
    }
    body.condition = in.condition;

    // A zero date is refused as a start; only the end of the window gives it a meaning.
    switch (in.validAfter.state) {
        case TimeArg::State::Empty: body.validAfter = 0; break;
        case TimeArg::State::Value:
            if (!FitsTime(in.validAfter)) return NewOrderFault::ValidAfter;
            body.validAfter = static_cast<int32_t>(in.validAfter.value);
            break;
        case TimeArg::State::NoDate:
        case TimeArg::State::Unreadable: return NewOrderFault::ValidAfter;
    }
    switch (in.validBefore.state) {
        case TimeArg::State::Empty: body.validBefore = 0; break;
        case TimeArg::State::NoDate: body.validBefore = -1; break;  // no limit
        case TimeArg::State::Value:
            if (!FitsTime(in.validBefore)) return NewOrderFault::ValidBefore;
            body.validBefore = static_cast<int32_t>(in.validBefore.value);
            break;
        case TimeArg::State::Unreadable: return NewOrderFault::ValidBefore;
    }
    // IsTimeValid takes a whole order, so the body is copied into a temporary one. This has to
    // follow the assignments above, or it would judge unset times.
    CTradeOrder order;
    order.body = body;
    if (!IsTimeValid(order)) return NewOrderFault::TimeWindow;
    return NewOrderFault::None;
}

}  // namespace

// A refused result still carries the partly filled transaction, so callers must look at the fault
// before using it.
NewOrderBuild CheckNewOrder(const CacheStores& stores, const NewOrderInput& in) {
    NewOrderBuild out;
    auto refuse = [&](NewOrderFault fault) {
        out.fault = fault;
        return out;
    };
    CTransaction& t = out.transaction;
    t.kind = in.kind;
    COrderBody& body = t.order;

    const std::optional<CSecurityData> security = GetSecurityByCode(stores, in.code, "", in.board);
    // An empty board code names no board here.
    const uint16_t board = security && !in.board.empty() ? security->FindBoardByCode(in.board) : kBoardNone;
    if (!security || board == 0 || board == kBoardNone) return refuse(NewOrderFault::UnknownSecurity);

    if (!in.venue.empty()) {
        // The venue is looked up before the client is checked, so a request that fails both is
        // refused for its venue.
        body.venue = GetRoutingIdByCode(stores, in.client, in.venue.c_str());
        if (body.venue == 0) return refuse(NewOrderFault::Venue);
    }

    const uint8_t decimals = security->GetBoardDecimals(board);
    const std::optional<CClient> client = stores.clients.FindClientByCode(in.client);
    if (!client) return refuse(NewOrderFault::UnknownClient);

    const uint32_t rights = GetSecurityRights(stores, static_cast<int32_t>(client->m_id), security->m_wSymbol);
    if (!(rights & kRightTradeable)) return refuse(NewOrderFault::NoTrading);

    uint8_t options = in.options;
    if ((options & kOptionMarketPrice) && !(rights & kRightMarketOrders))
        return refuse(NewOrderFault::MarketPriceRight);
    const uint8_t admitted = security->GetOrderOptionMask();
    if ((options & kOptionFillOrKill) && !(admitted & kAdmitsFillOrKill)) return refuse(NewOrderFault::FillOrKill);
    // Credit that is not allowed is dropped without a refusal, unlike the other options. Options
    // 0x34 become 0x24 here and 0x04 after kOptionCleared is removed.
    if ((options & kOptionCredit) && !CreditAllowed(rights, in.side, security->m_byMarket))
        options = static_cast<uint8_t>(options & ~kOptionCredit);
    if ((options & kOptionNoSplit) && !(admitted & kAdmitsNoSplit)) return refuse(NewOrderFault::NoSplit);
    options = static_cast<uint8_t>(options & ~kOptionCleared);

    body.secId = security->m_wSymbol;
    body.boardId = board;
    body.client = static_cast<int32_t>(client->m_id);
    body.buySell = in.side;
    body.flags = options;
    body.quantity = in.quantity;
    body.withinPos = in.withinPosition == 1 ? 1 : 0;
    body.ocoId = in.ocoId;
    CopyBrokerRef(stores, *security, *client, in.brokerRef, body);

    const NewOrderFault price = CheckPrice(*security, board, decimals, in, body);
    if (price != NewOrderFault::None) return refuse(price);

    // An empty text leaves expDate as it was; a zero date is refused here, although validBefore
    // accepts one.
    switch (in.cancelAfter.state) {
        case TimeArg::State::Empty: break;
        case TimeArg::State::NoDate:
        case TimeArg::State::Unreadable: return refuse(NewOrderFault::CancelAfterValue);
        case TimeArg::State::Value:
            if (security->IsMarketNot4Or5()) return refuse(NewOrderFault::CancelAfterMarket);
            if (!FitsTime(in.cancelAfter)) return refuse(NewOrderFault::CancelAfterValue);
            body.expDate = static_cast<int32_t>(in.cancelAfter.value);
            break;
    }

    // The validity times are read only by CheckCondition, so without a condition they do not reach
    // the order.
    if (in.condition != COND_NONE) {
        const NewOrderFault condition = CheckCondition(*security, board, decimals, in, body);
        if (condition != NewOrderFault::None) return refuse(condition);
    }
    return out;
}

// Sorts the parser's result: 0 is Empty, -1 a zero date, other negatives Unreadable. A Value is
// therefore greater than 0.
TimeArg DateFromText(const std::string& text) {
    const int64_t v = ParseDateText(text.c_str(), '.', 1, 1, 1, 1);
    if (v == 0) return {};
    if (v == -1) return {TimeArg::State::NoDate, 0};
    if (v < 0) return {TimeArg::State::Unreadable, 0};
    return {TimeArg::State::Value, v};
}

// The zero date is -2 here, while -1 counts as Unreadable, so the mapping of DateFromText cannot
// be reused.
TimeArg DateTimeFromText(const std::string& text) {
    const int64_t v = ParseDateTimeText(text.c_str(), ':', 1, 1, 1, '/');
    if (v == 0) return {};
    if (v == -2) return {TimeArg::State::NoDate, 0};
    if (v < 0) return {TimeArg::State::Unreadable, 0};
    return {TimeArg::State::Value, v};
}

}  // namespace qxa::automation
