#include "commands/ReportCommands.h"

#include <limits>

#include "cache/ops/OrderOps.h"
#include "cache/stores/TSCache.h"
#include "model/TradeCodes.h"
#include "model/TradeOrder.h"

namespace qxa {

namespace {

constexpr const char* kLegName = "ustrade_leg";

// One leg's trade number and side; false with the refusal in `output`. A
// number that is not all digits, or that no trade has, is refused: sent as 0
// or cut short it would name no trade, or another one.
bool ReadLeg(const TiXmlElement& leg, uint64_t& tradeNo, char& side, std::string& output) {
    const char* number = ChildText(leg, "ustradeno");
    if (!number) {
        output = "\"ustradeno\" element not found";
        return false;
    }
    if (!ReadWholeNumber(number, std::numeric_limits<int64_t>::max(),
                         {"", "Ustradeno have to be a number.", "Ustradeno value is out of range."}, tradeNo, output))
        return false;
    if (tradeNo == 0) {
        output = "Ustradeno value is out of range.";
        return false;
    }
    const char* buySell = ChildText(leg, "buysell");
    if (!buySell) {
        output = "\"buysell\" element not found";
        return false;
    }
    if (buySell[0] != 'B' && buySell[0] != 'S') {
        output = "Buysell can be only 'B' or 'S'.";
        return false;
    }
    side = buySell[0];
    return true;
}

// The report as the order list keeps it until the server's own record of it comes.
CTradeOrder ReportOrder(const CTransaction& transaction, const TransactionReply& reply) {
    CTradeOrder order;
    order.body = transaction.order;
    order.kind = TRN_NEWREPORT4;
    order.transactionId = reply.TransactionId();
    order.acceptTime = static_cast<int32_t>(reply.acceptTime);
    order.status = OS_FORWARDING;
    order.stateFlags = 1;
    for (std::size_t i = 0; i < order.legs.size(); ++i)
        order.legs[i] = {static_cast<int64_t>(order.body.tradeNo[i]), static_cast<uint8_t>(order.body.tradeKind[i])};
    return order;
}

}  // namespace

std::optional<uint32_t> NewReport4(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output) {
    CTransaction transaction;
    transaction.kind = TRN_NEWREPORT4;
    COrderBody& body = transaction.order;

    const TiXmlElement* leg = command.FirstChildElement(kLegName);
    if (!leg) {
        output = "No \"ustrade_leg\" element found";
        return std::nullopt;
    }
    std::size_t taken = 0;
    for (; leg; leg = leg->NextSiblingElement(kLegName)) {
        if (taken == body.tradeNo.size()) {
            output = "More than 4 \"ustrade_leg\" elements found";
            return std::nullopt;
        }
        if (!ReadLeg(*leg, body.tradeNo[taken], body.tradeKind[taken], output)) return std::nullopt;
        ++taken;
    }

    const std::optional<TransactionReply> reply = SendTransaction(env, transaction, nullptr, 0, output);
    if (!reply) return std::nullopt;
    const CTradeOrder order = ReportOrder(transaction, *reply);
    env.cache.Write([&](CacheStores& s) { return SetOrder(s, order, nullptr, 0, nullptr, false); });
    return order.transactionId;
}

bool NewReport4Command(CommandContext& context, TiXmlElement& command, std::string& output) {
    return RunInOrderFrame(context, "newreport4", output,
                           [&](const OrderCommandEnv& env, std::string& out) { return NewReport4(command, env, out); });
}

}  // namespace qxa
