#include "commands/OrderSender.h"

#include "tradeclient/session/TSClient.h"
#include "tradeclient/transactions/TransactionOps.h"

namespace qxa {

namespace {

// The exchange broke off after the transaction may have left: sending it again
// could place it twice, so the trader is told to look before doing so.
constexpr const char* kFateUnknown =
    "The connection was lost during the transaction: the server may have taken it; see the orders once connected "
    "again before sending it anew.";

class TradeClientOrderSender final : public IOrderSender {
public:
    explicit TradeClientOrderSender(CTSClient& client) : m_client(client) {}

    std::optional<TransactionReply> Transact(CTransaction& transaction, std::string& failure) override {
        const TransactAnswer answer = qxa::Transact(m_client, transaction);
        switch (answer.status) {
            case TransactAnswer::Status::Answered: break;
            case TransactAnswer::Status::Refused: failure = answer.text; return std::nullopt;
            case TransactAnswer::Status::CryptoError:
                failure = ClientResultText(kTsResultCryptoError);
                return std::nullopt;
            case TransactAnswer::Status::NotSent:
                failure = ClientResultText(kTsResultNoConnection);
                return std::nullopt;
            case TransactAnswer::Status::Failed: failure = kFateUnknown; return std::nullopt;
        }
        return ReplyOf(answer.result);
    }

    CancelMoveOutcome CancelMoveOrder(const CancelMoveRequest& request) override {
        CancelMoveOutcome outcome;
        // The seam carries the quantity wide; the wire's field is 32 bits.
        if (request.quantity < 0 || request.quantity > INT32_MAX) {
            outcome.code = kTsResultBadArgument;
            outcome.error = "Quantity value is out of range.";
            return outcome;
        }
        outcome.code = qxa::CancelMoveOrder(m_client, request.kind, request.transactionId, outcome.error, request.tag,
                                            request.price, static_cast<int32_t>(request.quantity), request.moveFlag,
                                            &outcome.transactionId);
        return outcome;
    }

    std::optional<std::string> MakeCondOrderOwn(uint32_t transactionId) override {
        CondOrderOwn record;
        record.transactionId = transactionId;
        if (!qxa::MakeCondOrderOwn(m_client, record)) return std::nullopt;
        return record.answer;
    }

private:
    CTSClient& m_client;
};

}  // namespace

TransactionReply ReplyOf(const CTransactionResult& r) {
    TransactionReply reply;
    reply.status = r.resumeCode;
    reply.subbroker = r.subBroker;
    reply.acceptTime = r.acceptTime;
    reply.thirdValue = r.packetId;
    reply.message = r.message;
    // The record's first value is figure B (the order's id on acceptance, the
    // reason's second figure on refusal) and its second value figure A.
    reply.figureB = static_cast<int64_t>(r.orderId);
    if (r.resumeCode != 0) reply.figureA = static_cast<int64_t>(r.secondValue);
    return reply;
}

std::unique_ptr<IOrderSender> MakeOrderSender(CTSClient& client) {
    return std::make_unique<TradeClientOrderSender>(client);
}

}  // namespace qxa
