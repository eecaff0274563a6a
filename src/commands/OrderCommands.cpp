/*
 * Carries out the order commands: each one reads its XML elements, checks them, and passes a
 * request to the sender only once nothing is left to refuse. A new order and a report withdrawal
 * travel as a transaction through the shared send step, while a move and the plain cancels fill a
 * smaller cancel-or-move request. The registered handlers at the end join this work to the trade
 * client. New and move orders go through the order frame, which turns the returned id into the
 * answer; the other handlers take the client's write lock themselves and must hold it until the
 * sender returns. A refusal leaves its text in the output.
 */
#include "commands/OrderCommands.h"

#include <charconv>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>

#include "cache/ops/OrderOps.h"
#include "cache/stores/TSCache.h"
#include "commands/ClientResolution.h"
#include "commands/CommandValues.h"
#include "commands/InstrumentResolver.h"
#include "common/FixedText.h"
#include "common/RWLock.h"
#include "common/XmlEscape.h"
#include "dispatcher/CommandContext.h"
#include "model/TradeCodes.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr const char* kUnknownError = "Unknown error";
// These flags are single bits ORed into the body's flags, so they combine: a market order on
// credit carries 4 | 16 = 20.
constexpr uint8_t kFlagCancelBalance = 1;
constexpr uint8_t kFlagFillOrKill = 2;
constexpr uint8_t kFlagMarket = 4;
constexpr uint8_t kFlagNoSplit = 8;
constexpr uint8_t kFlagUseCredit = 16;
// The most characters kept of MoveOrder's price refusal, which quotes the client's own text. A
// longer message loses its end, closing bracket included.
constexpr std::size_t kIncorrectPriceLimit = 259;

// Null text or a word not listed gives 0, so the order is sent with neither flag and without a
// refusal. The comparison is case-sensitive.
uint8_t UnfilledFlags(const char* text) {
    const std::string_view v = text ? text : "";
    if (v == "IOC" || v == "CancelBalance") return kFlagCancelBalance;
    if (v == "FOK" || v == "ImmOrCancel") return kFlagFillOrKill;
    return 0;
}

}  // namespace

// The instrument comes first because the client, the reference length, the price and the expiry
// are all judged against its security. The first refusal ends the command, and nothing is sent
// before SendTransaction.
std::optional<uint32_t> NewOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output) {
    CTransaction transaction;
    transaction.kind = TRN_NEWORDER;
    COrderBody& body = transaction.order;

    const std::unique_ptr<ResolvedInstrument> instrument = ResolveOrderInstrument(env, command, output);
    if (!instrument) return std::nullopt;
    // A reference into the resolved instrument, so `instrument` must stay alive to the end of the
    // function.
    const CSecurityData& security = instrument->security;
    const uint16_t board = instrument->board.Value();
    body.secId = instrument->GetSecId().Value();
    body.boardId = board;

    // A packet id the server cannot carry is refused, not sent as 0.
    if (!ReadPacketId(command, body.packetId, output)) return std::nullopt;

    const char* clientCode = ChildText(command, "client");
    const char* unionCode = ChildText(command, "union");
    try {
        body.client = static_cast<int32_t>(ResolveClientUnion(env.cache, clientCode, unionCode, security));
    } catch (const cache::ClientResolveError& e) {
        output = e.what();
        return std::nullopt;
    }

    const char* refText = ChildText(command, "brokerref");
    const std::string brokerRef = refText ? refText : "";
    // Must follow the client's resolution, since the allowed length can depend on the client. In
    // notes mode the reference stays in `brokerRef` until an accepted id exists to file it under.
    if (!brokerRef.empty() && !env.notesOn &&
        !ApplyBrokerRef(env, brokerRef, AllowedRefLength(env.cache, security, uint32_t(body.client)), body, output))
        return std::nullopt;

    // The element's presence alone makes a market order; its text is not read, and a `price` sent
    // along with it is ignored.
    if (HasChild(command, "bymarket")) {
        body.flags |= kFlagMarket;
    } else {
        const bool sign = security.IsSignPriceBoard(board);
        const char* price = ChildText(command, "price");
        if (!price) {
            output = "Price not found.";
            return std::nullopt;
        }
        if (!IsNumber(price, sign)) {
            output = "Price have to be a number.";
            return std::nullopt;
        }
        // The two exception types are unrelated branches of the standard hierarchy, so the order
        // of the handlers does not matter. The first replaces the output, the second adds to it.
        try {
            body.price = ParseBoardValue(&security, price, board, true, sign);
        } catch (const std::invalid_argument& e) {
            output = std::string("Price: ") + e.what();
            return std::nullopt;
        } catch (const std::runtime_error& e) {
            output += std::string("Price parsing error: ") + e.what();
            return std::nullopt;
        }
    }
    if (security.m_bySecType == kKindOption && (body.flags & kFlagMarket)) {
        output = "Market order isn't allowed for options.";
        return std::nullopt;
    }

    if (!ReadOrderLots(command, security, body, output)) return std::nullopt;

    if (HasChild(command, "usecredit")) body.flags |= kFlagUseCredit;
    if (HasChild(command, "nosplit")) body.flags |= kFlagNoSplit;
    if (HasChild(command, "unfilled")) body.flags |= UnfilledFlags(ChildText(command, "unfilled"));

    // The `false` takes the expiry as server time, with no conversion from the client's UTC.
    if (!ReadExpiry(command, env, security, false, body.expDate, output)) return std::nullopt;

    // Visible and hidden lots together, 10 and 5 giving 15. The sum is not part of the body; it
    // serves the wording of a shortfall refusal.
    const int64_t total = body.quantity + body.hidden;
    const std::optional<TransactionReply> reply =
        SendTransaction(env, transaction, &total, security.GetLotSize(board, true), output);
    if (!reply) return std::nullopt;

    // The trade client stored the accepted order under the session's lock; a
    // second store here could overwrite what the next poll already made of it.
    const uint32_t id = reply->TransactionId();
    KeepBrokerRefNote(env, brokerRef, id);
    return id;
}

std::optional<uint32_t> MoveOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output) {
    uint32_t id = 0;
    if (!ReadTransactionId(command, id, output)) return std::nullopt;
    // The order is held by value once Read returns, so the steps below work on a snapshot. It
    // supplies the security and board, which the command itself does not name.
    const std::optional<CTradeOrder> order =
        env.cache.Read([&](const CacheStores& s) { return s.orders.GetOrder(id); });
    if (!order) {
        output = "Wrong transactionid value.";
        return std::nullopt;
    }
    const std::optional<CSecurityData> security =
        env.cache.Read([&](const CacheStores& s) { return s.securities.GetSecurityData(order->body.secId); });
    if (!security) {
        output = "Cannot find corresponding security.";
        return std::nullopt;
    }
    const uint16_t board = order->body.boardId;
    const bool sign = security->IsSignPriceBoard(board);

    const char* price = ChildText(command, "price");
    if (!price) {
        output = "Price not found.";
        return std::nullopt;
    }
    if (!IsNumber(price, sign)) {
        output = "Price have to be a number.";
        return std::nullopt;
    }
    // The board's own precision wins; the security's default serves only when it has no pit for
    // that board.
    const CPit* pit = security->FindPit(board);
    const uint8_t decimals = pit ? pit->decimals : security->m_defaultDecimals;
    // The mantissa serves only as a check that the scaled price fits 32 bits: at 2 decimals,
    // 30000000 would become 3000000000 and is refused. What is sent is the double read below.
    int64_t mantissa = 0;
    if (!ParseFixedText(price, decimals, mantissa, 0, 0, sign ? 1 : 0) ||
        mantissa > std::numeric_limits<int32_t>::max() || mantissa < std::numeric_limits<int32_t>::min()) {
        output = ("Incorrect price (" + std::string(price) + ")").substr(0, kIncorrectPriceLimit);
        return std::nullopt;
    }
    double value = 0;
    {
        // The text passed the number test; read it whatever the locale.
        const std::string_view v(price);
        // std::from_chars accepts a leading minus but not a plus, so "+5.5" is read from the 5.
        const char* begin = v.data() + (v.front() == '+' ? 1 : 0);
        std::from_chars(begin, v.data() + v.size(), value);
    }

    uint64_t moveFlag = 0;
    if (!ReadWholeNumber(ChildText(command, "moveflag"), 3,
                         {"Cannot find moveflag.", "Moveflag have to be a number.", "Wrong moveflag value."}, moveFlag,
                         output))
        return std::nullopt;

    uint64_t quantity = 0;
    // For flags 0 and 3 a `quantity` element is not even looked at, and the request carries 0.
    if (moveFlag == 1 || moveFlag == 2) {
        // This limit is wider than the sender's: 3000000000 passes here and is refused there, with
        // the same out-of-range text.
        if (!ReadWholeNumber(ChildText(command, "quantity"), std::numeric_limits<uint32_t>::max(), kQuantityRefusals,
                             quantity, output))
            return std::nullopt;
    }

    CancelMoveRequest request;
    request.kind = TRN_MOVE_ORDER;
    request.transactionId = id;
    request.price = value;
    request.quantity = static_cast<int64_t>(quantity);
    request.moveFlag = static_cast<uint8_t>(moveFlag);
    const CancelMoveOutcome outcome = env.sender.CancelMoveOrder(request);
    if (outcome.code != 0) {
        // A failure code can come without text; the substitute keeps the refusal from being empty.
        output = outcome.error.empty() ? std::string(kUnknownError) : outcome.error;
        return std::nullopt;
    }
    return outcome.transactionId;
}

// The cache is not consulted, so an id unknown here still goes to the sender. Price, quantity and
// move flag keep the request's defaults.
bool CancelByTransactionId(const TiXmlElement& command, uint8_t kind, IOrderSender& sender, std::string& output) {
    uint32_t id = 0;
    if (!ReadTransactionId(command, id, output)) return false;
    CancelMoveRequest request;
    request.kind = kind;
    request.transactionId = id;
    const CancelMoveOutcome outcome = sender.CancelMoveOrder(request);
    if (outcome.code == 0) return true;
    output = outcome.error;
    return false;
}

bool CancelReport(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output) {
    if (!HasChild(command, "reportid")) {
        output = "You have to specify reportid.";
        return false;
    }
    // No report has an id beyond 32 bits; a cut or clamped id would name another.
    uint64_t id = 0;
    // An empty `reportid` passes the presence test above and arrives here as null text, which is
    // why the first two refusals read the same.
    if (!ReadWholeNumber(ChildText(command, "reportid"), std::numeric_limits<uint32_t>::max(),
                         {"Reportid identifier have to be a number.", "Reportid identifier have to be a number.",
                          "Wrong reportid value."},
                         id, output))
        return false;
    CTransaction transaction;
    transaction.kind = TRN_CANCELREPORT4;
    transaction.targetTransactionId = static_cast<uint32_t>(id);
    // The refusal is collected apart, so the output is written only on failure. With no order
    // quantity to pass, the total is null and the lot size 0.
    std::string refusal;
    if (!SendTransaction(env, transaction, nullptr, 0, refusal)) {
        output = refusal;
        return false;
    }
    return true;
}

bool MakeOrderOwn(const TiXmlElement& command, const CTSCache& cache, IOrderSender& sender, std::string& output) {
    static constexpr const char* kCannot = "Cannot make specified transaction_id an own conditional order";
    // The id is an attribute here, not a child element, so ReadTransactionId does not apply.
    const char* text = command.Attribute("transactionid");
    uint64_t id = 0;
    // The whole id or none: a cut or clamped one would name another order.
    if (!text || !*text || !IsAllDigits(text) || !DigitsValue(text, std::numeric_limits<uint32_t>::max(), id) ||
        id == 0) {
        output = kCannot;
        return false;
    }
    // The existence, condition and status tests share one Read, so they all judge the same copy of
    // the order.
    const bool watched = cache.Read([&](const CacheStores& s) {
        const std::optional<CTradeOrder> order = s.orders.GetOrder(static_cast<uint32_t>(id));
        return order && order->body.condition != COND_NONE && order->status == OS_WATCHING;
    });
    if (!watched) {
        output = kCannot;
        return false;
    }
    const std::optional<std::string> answer = sender.MakeCondOrderOwn(static_cast<uint32_t>(id));
    if (!answer) {
        // Nothing reached the server: saying so spares the client waiting for a change.
        output = "The request was not sent to the server.";
        return false;
    }
    // An empty answer is still a success and leaves the output untouched. The text is escaped
    // because it goes inside a quoted attribute.
    if (!answer->empty()) output = "message=\"" + XmlEscape(*answer) + "\"";
    return true;
}

// --- the registered handlers ---

bool NewOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    return RunInOrderFrame(context, "neworder", output,
                           [&](const OrderCommandEnv& env, std::string& out) { return NewOrder(command, env, out); });
}

bool MoveOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    return RunInOrderFrame(context, "moveorder", output,
                           [&](const OrderCommandEnv& env, std::string& out) { return MoveOrder(command, env, out); });
}

bool CancelOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    CTSClient& client = context.TradeClient();
    CWriteGuard guard(client.GetLock());
    // The temporary sender lives until the call returns, and the guard, declared earlier, is
    // released after it.
    return CancelByTransactionId(command, TRN_CANCELORDER, *MakeOrderSender(client), output);
}

bool CancelNegDealCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    CTSClient& client = context.TradeClient();
    CWriteGuard guard(client.GetLock());
    return CancelByTransactionId(command, TRN_CANCELRPSORDER, *MakeOrderSender(client), output);
}

bool CancelReport4Command(CommandContext& context, TiXmlElement& command, std::string& output) {
    CTSClient& client = context.TradeClient();
    CWriteGuard guard(client.GetLock());
    // The environment keeps only a reference to the sender, so this pointer owns it for the length
    // of the call.
    const std::unique_ptr<IOrderSender> sender = MakeOrderSender(client);
    // Notes are off and the callbacks are empty; a step added to CancelReport that called one
    // would throw std::bad_function_call.
    return CancelReport(command, OrderCommandEnv{context.Cache(), *sender, false, {}, {}}, output);
}

bool MakeOrderOwnCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    CTSClient& client = context.TradeClient();
    CWriteGuard guard(client.GetLock());
    return MakeOrderOwn(command, context.Cache(), *MakeOrderSender(client), output);
}

}  // namespace qxa
