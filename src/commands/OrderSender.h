#pragma once
// What the order commands ask of the trade client: send a transaction they
// built, have it build and send a cancel or a move of a cached order, and make a
// conditional order the caller's own. The commands hold the trade client's lock
// around these calls; the trade client takes it again inside.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/Transaction.h"

namespace qxa {

class CTSClient;
struct CTransactionResult;

// The server's answer to a transaction.
struct TransactionReply {
    uint8_t status = 0;  // 0 accepted, 1 to 32 refusal codes
    uint8_t subbroker = 0;
    uint32_t acceptTime = 0;  // server time
    int64_t figureB = 0;      // accepted: the transaction id in its low 32 bits
    uint32_t thirdValue = 0;  // a new ordinary order's packet id
    int64_t figureA = 0;
    std::string message;  // the server's own text

    uint32_t TransactionId() const { return static_cast<uint32_t>(figureB); }
};

// The result of a cancel or a move: code 0 when the server accepted it, else a
// negative code with the reason in `error`.
struct CancelMoveOutcome {
    int32_t code = -2000;
    std::string error;
    uint32_t transactionId = 0;  // of the accepted transaction
};

// What a cancel or a move asks for.
struct CancelMoveRequest {
    uint8_t kind = 0;  // TRN_ kind
    uint32_t transactionId = 0;
    int32_t tag = -1;  // none
    double price = 0;  // a move's new price, in units
    int64_t quantity = 0;
    uint8_t moveFlag = 0;
};

class IOrderSender {
public:
    virtual ~IOrderSender() = default;
    // nullopt when nothing came back: not logged in, data not loaded, the
    // connection being aborted, a value that does not fit its field, the text not
    // signed, or the exchange failed; `failure` then says why when it is known.
    virtual std::optional<TransactionReply> Transact(CTransaction& transaction, std::string& failure) = 0;
    virtual CancelMoveOutcome CancelMoveOrder(const CancelMoveRequest& request) = 0;
    // The server's answer text, or nullopt when the request was not sent or failed.
    virtual std::optional<std::string> MakeCondOrderOwn(uint32_t transactionId) = 0;
};

// The answer the commands read from the trade client's result record.
TransactionReply ReplyOf(const CTransactionResult& result);

// The sender over the session's trade client.
std::unique_ptr<IOrderSender> MakeOrderSender(CTSClient& client);

}  // namespace qxa
