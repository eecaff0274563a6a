/*
 * Turns a request with named parameters into one transaction and sends it. Both entry points
 * follow the same path inside RunEntry: the request is checked and the transaction built within a
 * single cache Read, and SendEntry is reached only after that read has returned without a refusal.
 * New orders use the shared CheckNewOrder, whose fault NewOrderText puts into words; stop orders
 * are checked by CheckNewStop, which words its refusals as it meets them. Answer then copies the
 * outcome to the caller's output arguments.
 */
#include "automation/OrderEntryApi.h"

#include <limits>
#include <optional>

#include "automation/MantissaConversion.h"
#include "automation/OrderEntryShared.h"
#include "cache/ops/RoutingOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/queries/ClientRights.h"
#include "cache/stores/CacheStores.h"
#include "common/ErrorTexts.h"
#include "model/TradeCodes.h"
#include "tradeclient/session/TSClient.h"

namespace qxa::automation {

namespace {

constexpr std::size_t kStopBrokerRefMax = 20;
// With two decimals a percentage of 1.25 is sent as 125.
constexpr uint8_t kPercentDecimals = 2;

// Error-table codes of the refusals.
constexpr uint32_t kTextParameter = 8;
constexpr uint32_t kTextSecurity = 10;
// Takes the names of two parameters that exclude each other, such as a market flag and a price.
constexpr uint32_t kTextCombination = 11;
constexpr uint32_t kTextNoTrading = 22;
// For a parameter that the security or its market does not admit, as opposed to kTextParameter,
// which rejects the value itself.
constexpr uint32_t kTextForInstrument = 23;
constexpr uint32_t kTextDigits = 24;
// The step texts differ by board: this one is for a fixed step, the next for a step that depends
// on the price.
constexpr uint32_t kTextStep = 25;
constexpr uint32_t kTextStepForPrice = 26;
constexpr uint32_t kTextThreeValues = 29;
constexpr uint32_t kTextTwoValues = 30;
constexpr uint32_t kTextTransactionKind = 31;

// Maps each fault to an error-table text and the parameter names the host knows. The switch has no
// default, so a fault added to the enum without a case here would give an empty text. The
// condition matters only for TimeWindow.
std::string NewOrderText(NewOrderFault fault, uint8_t condition) {
    switch (fault) {
        case NewOrderFault::None: break;
        case NewOrderFault::UnknownSecurity: return ErrorCodeText(kTextSecurity, {"szSecBoard", "szSecCode"});
        case NewOrderFault::Venue: return ErrorCodeText(kTextParameter, {"szVenue"});
        case NewOrderFault::UnknownClient: return ErrorCodeText(kTextParameter, {"szClient"});
        case NewOrderFault::NoTrading: return ErrorCodeText(kTextNoTrading);
        case NewOrderFault::MarketPriceRight: return ErrorCodeText(kTextParameter, {"bMarketPrice"});
        case NewOrderFault::FillOrKill: return ErrorCodeText(kTextForInstrument, {"nOrderProp(FOK)"});
        case NewOrderFault::NoSplit: return ErrorCodeText(kTextForInstrument, {"bSplit(FALSE)"});
        case NewOrderFault::MarketWithPrice: return ErrorCodeText(kTextCombination, {"bMarketPrice", "dPrice"});
        case NewOrderFault::PriceDigits: return ErrorCodeText(kTextDigits, {"dPrice"});
        case NewOrderFault::PriceRange: return ErrorCodeText(kTextParameter, {"dPrice"});
        case NewOrderFault::PriceStepFixed: return ErrorCodeText(kTextStep, {"dPrice"});
        case NewOrderFault::PriceStepBand: return ErrorCodeText(kTextStepForPrice, {"dPrice"});
        case NewOrderFault::CancelAfterValue: return ErrorCodeText(kTextParameter, {"szCancelAfterTime"});
        case NewOrderFault::CancelAfterMarket: return ErrorCodeText(kTextForInstrument, {"szCancelAfterTime"});
        case NewOrderFault::ConditionBoards: return ErrorCodeText(kTextForInstrument, {"condition"});
        case NewOrderFault::ConditionDigits: return ErrorCodeText(kTextDigits, {"ConditionValue"});
        case NewOrderFault::ConditionValue: return ErrorCodeText(kTextParameter, {"ConditionValue"});
        case NewOrderFault::ConditionKind: return ErrorCodeText(kTextParameter, {"condition"});
        case NewOrderFault::ValidAfter: return ErrorCodeText(kTextParameter, {"szValidAfterTime"});
        case NewOrderFault::ValidBefore: return ErrorCodeText(kTextParameter, {"szValidBeforeTime"});
        case NewOrderFault::TimeWindow:
            // With a time condition the condition's own time is named along with the two validity
            // times, hence the text with three names.
            if (condition == COND_TIME)
                return ErrorCodeText(kTextThreeValues, {"ConditionValue", "szValidBeforeTime", "szValidAfterTime"});
            return ErrorCodeText(kTextTwoValues, {"szValidBeforeTime", "szValidAfterTime"});
    }
    return std::string();
}

// A stop price in the board's units (PriceToMantissa): 0 is taken, and below
// it only on a board with signed prices. With `withStep` it must lie on the
// board's step. The refusal's text, or none.
std::optional<std::string> StopPrice(const CSecurityData& security, uint16_t board, double value, bool withStep,
                                     const char* name, int32_t& out) {
    std::string refusal;
    // The result is turned round: true from PriceToMantissa means the price was stored, and the
    // caller gets an empty optional. That lets callers test for a refusal in the same statement
    // that converts.
    if (PriceToMantissa(value, out, security, board, refusal, name, withStep)) return std::nullopt;
    return refusal;
}

// A correction or a spread: not negative, in the board's decimals when it is
// in price units, else a percentage with two decimals.
std::optional<std::string> StopDistance(double value, uint8_t decimals, const char* name, int32_t& out) {
    // The same number gives different units by decimals: 0.5 is 50 as a percentage, but 5000 in
    // price units on a board with four decimals.
    const Units units = ToUnits(value, decimals);
    if (units.outOfRange) return ErrorCodeText(kTextParameter, {name});
    if (units.finer) return ErrorCodeText(kTextDigits, {name});
    // Zero passes, which a market take-profit relies on for its spread. The upper bound protects
    // the narrowing below.
    if (units.value < 0 || units.value > std::numeric_limits<int32_t>::max())
        return ErrorCodeText(kTextParameter, {name});
    out = static_cast<int32_t>(units.value);
    return std::nullopt;
}

// The transaction is complete only when there is no refusal; otherwise it holds whatever was
// filled before the failing check.
struct StopBuild {
    std::optional<std::string> refusal;
    CTransaction transaction;
};

// Fills the stop body while checking, and the first refusal ends it. The board and client come
// first because the later checks need the decimals and rights; then come the stop-loss, the
// take-profit, the venue and the two times. A request with several errors is thus answered with
// the earliest in that order.
StopBuild CheckNewStop(const CacheStores& stores, const NewStopOrderApiParams& p) {
    StopBuild out;
    auto refuse = [&](std::string text) {
        out.refusal = std::move(text);
        return out;
    };
    CTransaction& t = out.transaction;
    t.kind = TRN_STOP;
    CStopBody& stop = t.stop;

    const std::optional<CSecurityData> security = GetSecurityByCode(stores, p.szSecCode, "", p.szSecBoard);
    // As in CheckNewOrder, an empty board code names no board, so the request is refused and no
    // default board is chosen.
    const uint16_t board = security && !p.szSecBoard.empty() ? security->FindBoardByCode(p.szSecBoard) : kBoardNone;
    if (!security || board == 0 || board == kBoardNone)
        return refuse(ErrorCodeText(kTextSecurity, {"szSecBoard", "szSecCode"}));
    if (!security->AcceptsOrders(board)) return refuse(ErrorCodeText(kTextTransactionKind));
    const std::optional<CClient> client = stores.clients.FindClientByCode(p.szClient);
    if (!client) return refuse(ErrorCodeText(kTextParameter, {"szClient"}));
    // One set of rights serves the trading check here and the market-order and credit checks of
    // both parts below.
    const uint32_t rights = GetSecurityRights(stores, static_cast<int32_t>(client->m_id), security->m_wSymbol);
    if (!(rights & kRightTradeable)) return refuse(ErrorCodeText(kTextNoTrading));

    const uint8_t decimals = security->GetBoardDecimals(board);
    const char side = p.buy ? 'B' : 'S';
    stop.secId = security->m_wSymbol;
    stop.boardId = board;
    stop.client = static_cast<int32_t>(client->m_id);
    stop.buySell = side;

    // The two parts are independent and each is skipped unless present. Its present flag is set
    // only after all its checks have passed.
    if (const StopLossApiPart& sl = p.stopLoss; sl.present) {
        if (sl.bSL_Market && !(rights & kRightMarketOrders))
            return refuse(ErrorCodeText(kTextParameter, {"bSL_Market"}));
        // The activation price need not lie on the board's step, but the order price below must,
        // because withStep differs between the two calls.
        if (auto r = StopPrice(*security, board, sl.dSL_ActivationPrice, false, "dSL_ActivationPrice",
                               stop.slActivationPrice))
            return refuse(*r);
        if (auto r = StopPrice(*security, board, sl.dSL_Price, true, "dSL_Price", stop.slOrderPrice)) return refuse(*r);
        // Tested on the converted price, so it has to follow StopPrice. That function accepts 0,
        // which is how a market stop-loss passes.
        if (sl.bSL_Market && stop.slOrderPrice != 0)
            return refuse(ErrorCodeText(kTextCombination, {"bSL_Market", "dSL_Price"}));
        stop.slPresent = 1;
        stop.slByMarket = sl.bSL_Market ? 1 : 0;
        // Credit the client may not use is sent as 0 and not refused, the same treatment a new
        // order gets.
        stop.slUseCredit = sl.useCredit && CreditAllowed(rights, side, security->m_byMarket) ? 1 : 0;
        stop.slQuantity = sl.quantity;
        // The flag tells how the quantity above is to be read: 5000 is 5000 lots when it is set,
        // and 50 percent when it is not.
        stop.slQuantityInLots = sl.quantityInLots ? 1 : 0;
        stop.slGuardTime = sl.guardTime;
        // A longer reference is cut without a refusal; a shorter one is taken whole.
        stop.slBrokerRef = sl.brokerRef.substr(0, kStopBrokerRefMax);
    }
    if (const TakeProfitApiPart& tp = p.takeProfit; tp.present) {
        if (tp.bTP_Market && !(rights & kRightMarketOrders))
            return refuse(ErrorCodeText(kTextParameter, {"bTP_Market"}));
        if (auto r = StopPrice(*security, board, tp.dTP_ActivationPrice, false, "dTP_ActivationPrice",
                               stop.tpActivationPrice))
            return refuse(*r);
        // The correction and the spread each choose their own unit, so one may be a price distance
        // while the other is a percentage.
        if (auto r = StopDistance(tp.dTP_CorrectionPrice, tp.correctionInPriceUnits ? decimals : kPercentDecimals,
                                  "dTP_CorrectionPrice", stop.tpCorrection))
            return refuse(*r);
        if (auto r = StopDistance(tp.dTP_SpreadPrice, tp.spreadInPriceUnits ? decimals : kPercentDecimals,
                                  "dTP_SpreadPrice", stop.tpGuardSpread))
            return refuse(*r);
        // A market take-profit leaves no room for a spread, so only a spread that converts to 0 is
        // accepted with it.
        if (tp.bTP_Market && stop.tpGuardSpread != 0)
            return refuse(ErrorCodeText(kTextCombination, {"bTP_Market", "dTP_SpreadPrice"}));
        stop.tpPresent = 1;
        stop.tpByMarket = tp.bTP_Market ? 1 : 0;
        stop.tpUseCredit = tp.useCredit && CreditAllowed(rights, side, security->m_byMarket) ? 1 : 0;
        // These flags have to agree with the decimals chosen in the conversions above; otherwise
        // 50 meant as half a percent would be read as a price distance.
        stop.tpCorrectionFlag = tp.correctionInPriceUnits ? 1 : 0;
        stop.tpGuardSpreadFlag = tp.spreadInPriceUnits ? 1 : 0;
        stop.tpQuantity = tp.quantity;
        stop.tpQuantityInLots = tp.quantityInLots ? 1 : 0;
        stop.tpGuardTime = tp.guardTime;
        stop.tpBrokerRef = tp.brokerRef.substr(0, kStopBrokerRefMax);
    }

    // Looked up after both parts, so a bad price is reported before a bad venue. An ID of 0 means
    // the client has no such venue.
    if (!p.szVenue.empty()) {
        stop.venue = GetRoutingIdByCode(stores, p.szClient, p.szVenue.c_str());
        if (stop.venue == 0) return refuse(ErrorCodeText(kTextParameter, {"szVenue"}));
    }

    const TimeArg expiry = DateFromText(p.szExpirationDate);
    // A zero date is no answer for the expiry, while an empty text simply leaves expDate
    // untouched.
    if (expiry.state == TimeArg::State::NoDate || expiry.state == TimeArg::State::Unreadable)
        return refuse(ErrorCodeText(kTextParameter, {"szExpirationDate"}));
    if (expiry.state == TimeArg::State::Value) {
        if (security->IsMarketNot4Or5()) return refuse(ErrorCodeText(kTextForInstrument, {"szExpirationDate"}));
        // Only the upper bound needs a test, since DateFromText gives the Value state to positive
        // results alone. The same holds for validBefore below.
        if (expiry.value > std::numeric_limits<int32_t>::max())
            return refuse(ErrorCodeText(kTextParameter, {"szExpirationDate"}));
        stop.expDate = static_cast<int32_t>(expiry.value);
    }

    // Unlike a new order's, this time is checked on every request, as a stop order has no separate
    // condition to depend on.
    const TimeArg before = DateTimeFromText(p.szValidBeforeTime);
    switch (before.state) {
        case TimeArg::State::Empty: break;
        case TimeArg::State::NoDate: stop.validBefore = -1; break;  // no limit
        case TimeArg::State::Unreadable: return refuse(ErrorCodeText(kTextParameter, {"szValidBeforeTime"}));
        case TimeArg::State::Value:
            if (before.value > std::numeric_limits<int32_t>::max())
                return refuse(ErrorCodeText(kTextParameter, {"szValidBeforeTime"}));
            stop.validBefore = static_cast<int32_t>(before.value);
            break;
    }
    return out;
}

// The error text is overwritten on success too, so no earlier message survives. The transaction ID
// is stored only on success, and the pointer may be null when the caller does not want it.
int32_t Answer(const EntryResult& r, std::string& errorText, uint32_t* newTransactionId) {
    errorText = r.text;
    if (r.code == kTsResultOk && newTransactionId) *newTransactionId = r.transactionId;
    return r.code;
}

}  // namespace

int32_t NewOrderApi(CTSClient& session, const NewOrderApiParams& p, std::string& errorText,
                    uint32_t* newTransactionId) {
    const EntryResult r = RunEntry(session, [&] {
        // The texts are parsed before the cache is read. checkConditionBoards is not set and keeps
        // its default of true, so the board test for conditions applies here.
        NewOrderInput in;
        in.kind = p.kind;
        in.board = p.szSecBoard;
        in.code = p.szSecCode;
        in.client = p.szClient;
        in.price = p.dPrice;
        in.quantity = p.quantity;
        in.side = p.buySell;
        in.brokerRef = p.brokerRef;
        in.options = p.options;
        in.cancelAfter = DateFromText(p.szCancelAfterTime);
        in.condition = p.condition;
        in.conditionValue = p.ConditionValue;
        in.conditionTime = DateTimeFromText(p.szConditionTime);
        in.validAfter = DateTimeFromText(p.szValidAfterTime);
        in.validBefore = DateTimeFromText(p.szValidBeforeTime);
        in.withinPosition = p.withinPosition;
        in.ocoId = p.ocoId;
        in.venue = p.szVenue;
        // The build is returned by value, so it can be used after the read has ended.
        const NewOrderBuild build = session.GetCache().Read([&](const CacheStores& s) { return CheckNewOrder(s, in); });
        if (build.fault != NewOrderFault::None)
            return EntryResult{kTsResultBadArgument, NewOrderText(build.fault, in.condition), 0};
        return SendEntry(session, build.transaction, RefusalForm::SessionLanguage);
    });
    return Answer(r, errorText, newTransactionId);
}

int32_t NewStopOrderApi(CTSClient& session, const NewStopOrderApiParams& p, std::string& errorText,
                        uint32_t* newTransactionId) {
    // The parameters go to CheckNewStop as they are, with no intermediate input record, because
    // the stop checks have only this one form.
    const EntryResult r = RunEntry(session, [&] {
        const StopBuild build = session.GetCache().Read([&](const CacheStores& s) { return CheckNewStop(s, p); });
        // A refusal ends the entry before anything is sent, with 0 for the transaction ID.
        if (build.refusal) return EntryResult{kTsResultBadArgument, *build.refusal, 0};
        return SendEntry(session, build.transaction, RefusalForm::SessionLanguage);
    });
    return Answer(r, errorText, newTransactionId);
}

}  // namespace qxa::automation
