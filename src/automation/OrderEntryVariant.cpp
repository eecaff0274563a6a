/*
 * Enters, cancels and moves orders from loosely typed host values, and words each local refusal in
 * Russian with the offending value. Both entry points run their body through RunEntry, which tests
 * the gates and turns a throw into a result. Inside it, the cache is read first, the input is
 * checked, and SendEntry is called after the cache read has returned. Every outcome, local or from
 * the server, is an EntryResult that Deliver copies to the caller's outputs.
 */
#include "automation/OrderEntryVariant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "automation/NewOrderChecks.h"
#include "automation/OrderEntryShared.h"
#include "cache/stores/CacheStores.h"
#include "model/TradeCodes.h"
#include "platform/Cp1251Literal.h"
#include "tradeclient/session/TSClient.h"

namespace qxa::automation {

using namespace platform::literals;

namespace {

// Day 25569 of a host date is 1 January 1970.
constexpr double kHostDayOf1970 = 25569.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr std::size_t kMessageMax = 1024;

// The format must end in a zero byte, since snprintf gets only its data pointer. Arguments go
// through C varargs, so strings are passed as c_str(). Text beyond 1023 bytes is cut.
template <typename... Args>
std::string Format(std::string_view format, Args... args) {
    char text[kMessageMax];
    std::snprintf(text, sizeof text, format.data(), args...);
    return text;
}

// Reads a host value as a number, with Empty as 0. A text must be a number as a whole: "12.5"
// followed by spaces gives 12.5, while "12.5x" or a text without digits gives none. Callers choose
// what none becomes: NaN for checking, 0 for display.
std::optional<double> NumberOf(const HostValue& v) {
    switch (v.kind) {
        case HostValue::Kind::Empty: return 0.0;
        case HostValue::Kind::Number:
        case HostValue::Kind::Date: return v.number;
        case HostValue::Kind::Text: {
            const char* begin = v.text.c_str();
            char* end = nullptr;
            const double d = std::strtod(begin, &end);
            // strtod leaves end at the start when it converted nothing, which is how an unreadable
            // text is told from a real 0.
            if (end == begin) return std::nullopt;
            while (*end == ' ') ++end;
            if (*end != 0) return std::nullopt;
            return d;
        }
    }
    return std::nullopt;
}

// The value a message shows.
double Shown(const HostValue& v) { return NumberOf(v).value_or(0.0); }

// A host date as a wall time: none for 0, no date for a time of day alone,
// unreadable before 1970. A text is read as the plain form reads it.
TimeArg TimeOf(const HostValue& v, bool dateOnly) {
    if (v.kind == HostValue::Kind::Empty) return {};
    if (v.kind == HostValue::Kind::Text) return dateOnly ? DateFromText(v.text) : DateTimeFromText(v.text);
    const double d = v.number;
    // Number and Date share this path, so a plain number is taken as a day count too. The tests
    // run from the smallest value up, and NaN, which equals nothing, is caught by the next one.
    if (d == 0) return {};
    if (!std::isfinite(d) || d < 0) return {TimeArg::State::Unreadable, 0};
    if (d < 1) return {TimeArg::State::NoDate, 0};
    // The upper bound is the last second a signed 32-bit count from 1970 can hold: 2147483647 /
    // 86400 is about 24855.13 days, so day counts above roughly 50424.13 are unreadable.
    if (d < kHostDayOf1970 || d > kHostDayOf1970 + double(std::numeric_limits<int32_t>::max()) / kSecondsPerDay)
        return {TimeArg::State::Unreadable, 0};
    // With dateOnly the time of day is dropped: 25570.5 becomes 1 day, or 86400 seconds, instead
    // of 1.5 days, or 129600.
    const double days = (dateOnly ? std::floor(d) : d) - kHostDayOf1970;
    // A day fraction is rarely exact in binary, so the product is rounded to the nearest second;
    // plain truncation could lose one.
    return {TimeArg::State::Value, static_cast<int64_t>(std::llround(days * kSecondsPerDay))};
}

// Maps a fault of CheckNewOrder to its text. The values come from the host's own parameters, not
// the converted input, so the message shows what was handed over. A text that is no number appears
// as 0.000000, and a fault without wording of its own falls through to the general bad-argument
// text.
std::string NewOrderMessage(NewOrderFault fault, const NewOrderVariantParams& p) {
    const double price = Shown(p.varPrice);
    switch (fault) {
        case NewOrderFault::None: break;
        case NewOrderFault::UnknownSecurity:
            return Format(u8"Неверное значение параметров 'bstrBoard'(%s) и/или 'bstrSeccode'(%s)."_w1251,
                          p.bstrBoard.c_str(), p.bstrSeccode.c_str());
        case NewOrderFault::UnknownClient:
            return Format(u8"Неверное значение параметра 'bstrClient'(%s)."_w1251, p.bstrClient.c_str());
        case NewOrderFault::NoTrading: return std::string(u8"Торговые операции по инструменту недоступны."_w1251);
        case NewOrderFault::MarketPriceRight:
            return std::string(u8"Недопустимое значение параметра 'bMarketPrice'(TRUE)."_w1251);
        case NewOrderFault::FillOrKill:
            return std::string(u8"Недопустимое значение параметра 'nOrderProp'(FOK) для данного инструмента."_w1251);
        case NewOrderFault::NoSplit:
            return std::string(u8"Недопустимое значение параметра 'bSplit'(FALSE) для данного инструмента."_w1251);
        case NewOrderFault::PriceDigits:
            return Format(
                u8"Неверное значение параметра 'varPrice'(%f) - слишком много значащих цифр в дробной части."_w1251,
                price);
        case NewOrderFault::PriceRange: return Format(u8"Неверное значение параметра 'varPrice'(%f)."_w1251, price);
        case NewOrderFault::PriceStepFixed:
        case NewOrderFault::PriceStepBand:
            return Format(u8"Неверное значение параметра 'varPrice'(%f) - недопустимый шаг цены."_w1251, price);
        case NewOrderFault::MarketWithPrice:
            return Format(u8"Недопустимое сочетание параметров 'bMarketPrice'(%s) и dPrice(%f)."_w1251,
                          (p.options & kOptionMarketPrice) ? "TRUE" : "FALSE", price);
        case NewOrderFault::CancelAfterMarket:
            return std::string(u8"Недопустимое значение параметра 'CancelAfterTime' для данного инструмента."_w1251);
        case NewOrderFault::CancelAfterValue:
            // A date is shown as its day count, so noon of day 45000 reads 45000.500000.
            return Format(u8"Неверное значение параметра 'CancelAfterTime' (%f)."_w1251, Shown(p.varCancelAfterTime));
        case NewOrderFault::ConditionDigits:
            return Format(
                u8"Неверное значение параметра 'varConditionValue'(%f) - слишком много значащих цифр в дробной части."_w1251,
                Shown(p.varConditionValue));
        case NewOrderFault::ConditionValue:
            return Format(u8"Неверное значение параметра 'varConditionValue'(%f)."_w1251, Shown(p.varConditionValue));
        case NewOrderFault::ValidAfter:
            return Format(u8"Неверное значение параметра 'varValidAfterTime' (%f)."_w1251, Shown(p.varValidAfterTime));
        // The window of the two times is told as the valid-before time.
        case NewOrderFault::ValidBefore:
        case NewOrderFault::TimeWindow:
            return Format(u8"Неверное значение параметра 'varValidBeforeTime' (%f)."_w1251,
                          Shown(p.varValidBeforeTime));
        case NewOrderFault::ConditionKind:
            return Format(u8"Неверное значение параметра 'condition' (%d)."_w1251, int(p.condition));
        // This form names no venue and does not test the boards for a condition.
        case NewOrderFault::Venue:
        case NewOrderFault::ConditionBoards: break;
    }
    return ClientResultText(kTsResultBadArgument);
}

std::string TransactionIdMessage(uint32_t id) {
    return Format(u8"Неверное значение параметра 'TransactionID'(%d)."_w1251, static_cast<int>(id));
}
std::string NotForTransactionMessage(uint32_t id) {
    return Format(u8"Недопустимое значение параметра 'TransactionID'(%d) для данной транзакции."_w1251,
                  static_cast<int>(id));
}

// What the cache holds of the order a cancel or a move acts on.
struct Target {
    // Both members are copies, so they stay usable after the cache read that filled them has
    // ended. The security is looked up for a move only.
    std::optional<CTradeOrder> order;
    std::optional<CSecurityData> security;
};

void Deliver(const EntryResult& r, int32_t& result, std::string& message, uint32_t* newTransactionId) {
    result = r.code;
    message = r.text;
    // The id is written only on acceptance; after a refusal the caller's variable keeps its
    // earlier value. A null pointer means the id is not wanted.
    if (r.code == kTsResultOk && newTransactionId) *newTransactionId = r.transactionId;
}

}  // namespace

// Converts the host values, has CheckNewOrder test them and build the transaction, then sends it.
// The conversion runs inside RunEntry, so a throw there also ends as a result code.
void NewOrderVariant(CTSClient& session, const NewOrderVariantParams& p, int32_t& result, std::string& message,
                     uint32_t* newTransactionId) {
    const EntryResult r = RunEntry(session, [&] {
        NewOrderInput in;
        in.kind = p.kind;
        in.board = p.bstrBoard;
        in.code = p.bstrSeccode;
        in.client = p.bstrClient;
        in.quantity = p.quantity;
        in.side = p.buySell;
        in.brokerRef = p.brokerRef;
        in.options = p.options;
        in.condition = p.condition;
        in.withinPosition = p.withinPosition;
        in.ocoId = p.ocoId;
        in.checkConditionBoards = false;
        // The cancel-after limit is a whole day, so its time of day is cut off; the two validity
        // times below keep theirs.
        in.cancelAfter = TimeOf(p.varCancelAfterTime, true);
        in.validAfter = TimeOf(p.varValidAfterTime, false);
        in.validBefore = TimeOf(p.varValidBeforeTime, false);
        // A value that is no number is out of every range.
        const std::optional<double> price = NumberOf(p.varPrice);
        in.price = price.value_or(std::numeric_limits<double>::quiet_NaN());
        // One host value serves two meanings. Under COND_TIME it is read as a date and time,
        // otherwise as a number, and the field not chosen keeps its default.
        if (p.condition == COND_TIME) {
            in.conditionTime = TimeOf(p.varConditionValue, false);
        } else {
            in.conditionValue = NumberOf(p.varConditionValue).value_or(std::numeric_limits<double>::quiet_NaN());
        }
        // The whole check runs in one cache read, so every rule sees the same state of the stores.
        const NewOrderBuild build = session.GetCache().Read([&](const CacheStores& s) { return CheckNewOrder(s, in); });
        if (build.fault != NewOrderFault::None)
            return EntryResult{kTsResultBadArgument, NewOrderMessage(build.fault, p), 0};
        return SendEntry(session, build.transaction, RefusalForm::AsItStands);
    });
    Deliver(r, result, message, newTransactionId);
}

// A move is checked against the order's security and names the order by its exchange number; a
// cancel is checked against the kind that entered the order and names it by transaction id. A move
// does not use tag, and a cancel does not use dPrice, quantity or moveFlag.
void CancelMoveOrderVariant(CTSClient& session, uint8_t kind, uint32_t TransactionID, int32_t& result,
                            std::string& message, int32_t tag, double dPrice, int32_t quantity, uint8_t moveFlag,
                            uint32_t* newTransactionId) {
    const EntryResult r = RunEntry(session, [&] {
        auto refuse = [](std::string text) { return EntryResult{kTsResultBadArgument, std::move(text), 0}; };
        // Orders only: a stop order or another kind has no order to act on here.
        if (kind != TRN_CANCELORDER && kind != TRN_CANCELRPSORDER && kind != TRN_MOVE_ORDER)
            return refuse(NotForTransactionMessage(TransactionID));
        // Order and security are taken in one read so that they belong together.
        const Target target = session.GetCache().Read([&](const CacheStores& s) {
            Target found;
            found.order = s.orders.GetOrder(TransactionID);
            if (found.order && kind == TRN_MOVE_ORDER) {
                if (const CSecurity* security = s.securities.Get(found.order->body.secId))
                    found.security = static_cast<const CSecurityData&>(*security);
            }
            return found;
        });
        if (!target.order) return refuse(TransactionIdMessage(TransactionID));
        const CTradeOrder& order = *target.order;

        CTransaction t;
        t.kind = kind;
        if (kind == TRN_MOVE_ORDER) {
            const std::optional<CSecurityData>& security = target.security;
            // A security missing from the cache is refused with the same text as one whose market
            // does not allow a move.
            if (!security || security->IsMarketNot4Or5()) return refuse(NotForTransactionMessage(TransactionID));
            const CPit* pit = security->FindPit(order.body.boardId);
            // Without a pit for the board, the security's default decimals serve for the digit and
            // range tests, so those refusals still come first; the step test then refuses the
            // price.
            const Units units = ToUnits(dPrice, pit ? pit->decimals : security->m_defaultDecimals);
            // This must come before the range test, because a finer value is still in six-place
            // units. With 2 decimals, 1.005 leaves 5000 over 10000 and stops here.
            if (units.finer)
                return refuse(Format(
                    u8"Неверное значение параметра 'dPrice'(%f) - слишком много значащих цифр в дробной части."_w1251,
                    dPrice));
            // The price field has 32 bits, so the casts below rely on this test. With 2 decimals
            // the highest price let through is 21474836.47. The lowest 32-bit value is refused as
            // well.
            if (units.outOfRange || units.value <= std::numeric_limits<int32_t>::min() ||
                units.value > std::numeric_limits<int32_t>::max())
                return refuse(Format(u8"Неверное значение параметра 'dPrice'(%f)."_w1251, dPrice));
            if (!pit || !pit->IsPriceOnStep(static_cast<int32_t>(units.value)))
                return refuse(
                    Format(u8"Неверное значение параметра 'dPrice'(%f) - недопустимый шаг цены."_w1251, dPrice));
            t.order.secId = security->m_wSymbol;
            t.order.orderNo = static_cast<uint64_t>(order.orderNo);
            t.order.price = static_cast<int32_t>(units.value);
            t.order.moveFlag = moveFlag;
            t.order.quantity = quantity;
        } else {
            const uint8_t entered = order.kind;
            const bool negotiated = entered == TRN_NEWRPSORDER || entered == TRN_NEWRPSREPO ||
                                    entered == TRN_NEWEXTREPO || entered == TRN_NEWEXTCREPO;
            // Each order is withdrawn by the cancel of the kind that entered it.
            if ((entered == TRN_NEWORDER && kind != TRN_CANCELORDER) || (negotiated && kind != TRN_CANCELRPSORDER))
                return refuse(NotForTransactionMessage(TransactionID));
            t.targetTransactionId = TransactionID;
            // The field keeps its default when no tag is given, since -1 stands for none and is
            // not sent as a tag.
            if (tag != -1) t.order.orderTag = tag;
        }
        return SendEntry(session, t, RefusalForm::AsItStands);
    });
    Deliver(r, result, message, newTransactionId);
}

}  // namespace qxa::automation
