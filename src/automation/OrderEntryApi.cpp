#include "automation/OrderEntryApi.h"

#include <limits>
#include <optional>

#include "automation/OrderEntryShared.h"
#include "cache/CacheStores.h"
#include "cache/ClientRights.h"
#include "cache/RoutingOps.h"
#include "cache/SecurityOps.h"
#include "model/TradeCodes.h"
#include "tradeclient/TSClient.h"

namespace qxa::automation {

namespace {

constexpr std::size_t kStopBrokerRefMax = 20;
constexpr uint8_t kPercentDecimals = 2;

// Error-table codes of the refusals.
constexpr uint32_t kTextParameter = 8;
constexpr uint32_t kTextSecurity = 10;
constexpr uint32_t kTextCombination = 11;
constexpr uint32_t kTextNoTrading = 22;
constexpr uint32_t kTextForInstrument = 23;
constexpr uint32_t kTextDigits = 24;
constexpr uint32_t kTextStep = 25;
constexpr uint32_t kTextStepForPrice = 26;
constexpr uint32_t kTextThreeValues = 29;
constexpr uint32_t kTextTwoValues = 30;
constexpr uint32_t kTextTransactionKind = 31;

std::string NewOrderText(NewOrderFault fault, uint8_t condition) {
    switch (fault) {
        case NewOrderFault::None: break;
        case NewOrderFault::UnknownSecurity: return RefusalText(kTextSecurity, {"szSecBoard", "szSecCode"});
        case NewOrderFault::Venue: return RefusalText(kTextParameter, {"szVenue"});
        case NewOrderFault::UnknownClient: return RefusalText(kTextParameter, {"szClient"});
        case NewOrderFault::NoTrading: return RefusalText(kTextNoTrading);
        case NewOrderFault::MarketPriceRight: return RefusalText(kTextParameter, {"bMarketPrice"});
        case NewOrderFault::FillOrKill: return RefusalText(kTextForInstrument, {"nOrderProp(FOK)"});
        case NewOrderFault::NoSplit: return RefusalText(kTextForInstrument, {"bSplit(FALSE)"});
        case NewOrderFault::MarketWithPrice: return RefusalText(kTextCombination, {"bMarketPrice", "dPrice"});
        case NewOrderFault::PriceDigits: return RefusalText(kTextDigits, {"dPrice"});
        case NewOrderFault::PriceRange: return RefusalText(kTextParameter, {"dPrice"});
        case NewOrderFault::PriceStepFixed: return RefusalText(kTextStep, {"dPrice"});
        case NewOrderFault::PriceStepBand: return RefusalText(kTextStepForPrice, {"dPrice"});
        case NewOrderFault::CancelAfterValue: return RefusalText(kTextParameter, {"szCancelAfterTime"});
        case NewOrderFault::CancelAfterMarket: return RefusalText(kTextForInstrument, {"szCancelAfterTime"});
        case NewOrderFault::ConditionBoards: return RefusalText(kTextForInstrument, {"condition"});
        case NewOrderFault::ConditionDigits: return RefusalText(kTextDigits, {"ConditionValue"});
        case NewOrderFault::ConditionValue: return RefusalText(kTextParameter, {"ConditionValue"});
        case NewOrderFault::ConditionKind: return RefusalText(kTextParameter, {"condition"});
        case NewOrderFault::ValidAfter: return RefusalText(kTextParameter, {"szValidAfterTime"});
        case NewOrderFault::ValidBefore: return RefusalText(kTextParameter, {"szValidBeforeTime"});
        case NewOrderFault::TimeWindow:
            if (condition == COND_TIME)
                return RefusalText(kTextThreeValues, {"ConditionValue", "szValidBeforeTime", "szValidAfterTime"});
            return RefusalText(kTextTwoValues, {"szValidBeforeTime", "szValidAfterTime"});
    }
    return std::string();
}

// A stop price in the board's units: 0 is taken, and below it only on a
// board with signed prices (down to -2147483647). With `withStep` the
// board's step must divide it. The refusal's text, or none.
std::optional<std::string> StopPrice(const CSecurityData& security, uint16_t board, uint8_t decimals, double value,
                                     bool withStep, const char* name, int32_t& out) {
    const Units units = ToUnits(value, decimals);
    if (units.outOfRange) return RefusalText(kTextParameter, {name});
    if (units.finer) return RefusalText(kTextDigits, {name});
    const int64_t low = security.IsSignPriceBoard(board) ? int64_t(std::numeric_limits<int32_t>::min()) + 1 : 0;
    if (units.value < low || units.value > std::numeric_limits<int32_t>::max())
        return RefusalText(kTextParameter, {name});
    if (withStep && OffPriceStep(security, board, units.value))
        return RefusalText(security.GetMinStep(board) != 0 ? kTextStep : kTextStepForPrice, {name});
    out = static_cast<int32_t>(units.value);
    return std::nullopt;
}

// A correction or a spread: not negative, in the board's decimals when it is
// in price units, else a percentage with two decimals.
std::optional<std::string> StopDistance(double value, uint8_t decimals, const char* name, int32_t& out) {
    const Units units = ToUnits(value, decimals);
    if (units.outOfRange) return RefusalText(kTextParameter, {name});
    if (units.finer) return RefusalText(kTextDigits, {name});
    if (units.value < 0 || units.value > std::numeric_limits<int32_t>::max())
        return RefusalText(kTextParameter, {name});
    out = static_cast<int32_t>(units.value);
    return std::nullopt;
}

struct StopBuild {
    std::optional<std::string> refusal;
    CTransaction transaction;
};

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
    const uint16_t board = security && !p.szSecBoard.empty() ? security->FindBoardByCode(p.szSecBoard) : kBoardNone;
    if (!security || board == 0 || board == kBoardNone)
        return refuse(RefusalText(kTextSecurity, {"szSecBoard", "szSecCode"}));
    if (!security->AcceptsOrders(board)) return refuse(RefusalText(kTextTransactionKind));
    const std::optional<CClient> client = stores.clients.FindClientByCode(p.szClient);
    if (!client) return refuse(RefusalText(kTextParameter, {"szClient"}));
    const uint32_t rights = GetSecurityRights(stores, static_cast<int32_t>(client->m_id), security->m_wSymbol);
    if (!(rights & kRightTradeable)) return refuse(RefusalText(kTextNoTrading));

    const uint8_t decimals = security->GetBoardDecimals(board);
    const char side = p.buy ? 'B' : 'S';
    stop.secId = security->m_wSymbol;
    stop.boardId = board;
    stop.client = static_cast<int32_t>(client->m_id);
    stop.buySell = side;

    if (const StopLossApiPart& sl = p.stopLoss; sl.present) {
        if (sl.bSL_Market && !(rights & kRightMarketOrders)) return refuse(RefusalText(kTextParameter, {"bSL_Market"}));
        if (auto r = StopPrice(*security, board, decimals, sl.dSL_ActivationPrice, false, "dSL_ActivationPrice",
                               stop.slActivationPrice))
            return refuse(*r);
        if (auto r = StopPrice(*security, board, decimals, sl.dSL_Price, true, "dSL_Price", stop.slOrderPrice))
            return refuse(*r);
        if (sl.bSL_Market && stop.slOrderPrice != 0)
            return refuse(RefusalText(kTextCombination, {"bSL_Market", "dSL_Price"}));
        stop.slPresent = 1;
        stop.slByMarket = sl.bSL_Market ? 1 : 0;
        stop.slUseCredit = sl.useCredit && CreditAllowed(rights, side, security->m_byMarket) ? 1 : 0;
        stop.slQuantity = sl.quantity;
        stop.slQuantityInLots = sl.quantityInLots ? 1 : 0;
        stop.slGuardTime = sl.guardTime;
        stop.slBrokerRef = sl.brokerRef.substr(0, kStopBrokerRefMax);
    }
    if (const TakeProfitApiPart& tp = p.takeProfit; tp.present) {
        if (tp.bTP_Market && !(rights & kRightMarketOrders)) return refuse(RefusalText(kTextParameter, {"bTP_Market"}));
        if (auto r = StopPrice(*security, board, decimals, tp.dTP_ActivationPrice, false, "dTP_ActivationPrice",
                               stop.tpActivationPrice))
            return refuse(*r);
        if (auto r = StopDistance(tp.dTP_CorrectionPrice, tp.correctionInPriceUnits ? decimals : kPercentDecimals,
                                  "dTP_CorrectionPrice", stop.tpCorrection))
            return refuse(*r);
        if (auto r = StopDistance(tp.dTP_SpreadPrice, tp.spreadInPriceUnits ? decimals : kPercentDecimals,
                                  "dTP_SpreadPrice", stop.tpGuardSpread))
            return refuse(*r);
        if (tp.bTP_Market && stop.tpGuardSpread != 0)
            return refuse(RefusalText(kTextCombination, {"bTP_Market", "dTP_SpreadPrice"}));
        stop.tpPresent = 1;
        stop.tpByMarket = tp.bTP_Market ? 1 : 0;
        stop.tpUseCredit = tp.useCredit && CreditAllowed(rights, side, security->m_byMarket) ? 1 : 0;
        stop.tpCorrectionFlag = tp.correctionInPriceUnits ? 1 : 0;
        stop.tpGuardSpreadFlag = tp.spreadInPriceUnits ? 1 : 0;
        stop.tpQuantity = tp.quantity;
        stop.tpQuantityInLots = tp.quantityInLots ? 1 : 0;
        stop.tpGuardTime = tp.guardTime;
        stop.tpBrokerRef = tp.brokerRef.substr(0, kStopBrokerRefMax);
    }

    if (!p.szVenue.empty()) {
        stop.venue = GetRoutingIdByCode(stores, p.szClient, p.szVenue.c_str());
        if (stop.venue == 0) return refuse(RefusalText(kTextParameter, {"szVenue"}));
    }

    const TimeArg expiry = DateFromText(p.szExpirationDate);
    if (expiry.state == TimeArg::State::NoDate || expiry.state == TimeArg::State::Unreadable)
        return refuse(RefusalText(kTextParameter, {"szExpirationDate"}));
    if (expiry.state == TimeArg::State::Value) {
        if (security->IsMarketNot4Or5()) return refuse(RefusalText(kTextForInstrument, {"szExpirationDate"}));
        if (expiry.value > std::numeric_limits<int32_t>::max())
            return refuse(RefusalText(kTextParameter, {"szExpirationDate"}));
        stop.expDate = static_cast<int32_t>(expiry.value);
    }

    const TimeArg before = DateTimeFromText(p.szValidBeforeTime);
    switch (before.state) {
        case TimeArg::State::Empty: break;
        case TimeArg::State::NoDate: stop.validBefore = -1; break;  // no limit
        case TimeArg::State::Unreadable: return refuse(RefusalText(kTextParameter, {"szValidBeforeTime"}));
        case TimeArg::State::Value:
            if (before.value > std::numeric_limits<int32_t>::max())
                return refuse(RefusalText(kTextParameter, {"szValidBeforeTime"}));
            stop.validBefore = static_cast<int32_t>(before.value);
            break;
    }
    return out;
}

int32_t Answer(const EntryResult& r, std::string& errorText, uint32_t* newTransactionId) {
    errorText = r.text;
    if (r.code == kTsResultOk && newTransactionId) *newTransactionId = r.transactionId;
    return r.code;
}

}  // namespace

int32_t NewOrderApi(CTSClient& session, const NewOrderApiParams& p, std::string& errorText,
                    uint32_t* newTransactionId) {
    const EntryResult r = RunEntry(session, [&] {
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
        const NewOrderBuild build = session.GetCache().Read([&](const CacheStores& s) { return CheckNewOrder(s, in); });
        if (build.fault != NewOrderFault::None)
            return EntryResult{kTsResultBadArgument, NewOrderText(build.fault, in.condition), 0};
        return SendEntry(session, build.transaction, RefusalForm::SessionLanguage);
    });
    return Answer(r, errorText, newTransactionId);
}

int32_t NewStopOrderApi(CTSClient& session, const NewStopOrderApiParams& p, std::string& errorText,
                        uint32_t* newTransactionId) {
    const EntryResult r = RunEntry(session, [&] {
        const StopBuild build = session.GetCache().Read([&](const CacheStores& s) { return CheckNewStop(s, p); });
        if (build.refusal) return EntryResult{kTsResultBadArgument, *build.refusal, 0};
        return SendEntry(session, build.transaction, RefusalForm::SessionLanguage);
    });
    return Answer(r, errorText, newTransactionId);
}

}  // namespace qxa::automation
