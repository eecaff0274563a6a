#pragma once
// RQ_TRANSACT: one transaction to the server. The cache is looked up for what
// the body and the signed text need, the body (and, when the session signs,
// the text with its trailer) is written, the request is exchanged and the
// answer becomes a result record and the cache's changes: a new order or stop
// order is stored under the id the server gave it, the orders a cancel or a
// move acts on are marked as waiting for the server.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Transaction.h"
#include "tradeclient/transactions/TransactionFacts.h"

namespace qxa {

class CSocketStream;
class CTSClient;
struct CacheStores;

// The server's answer to a transaction.
struct CTransactionResult {
    uint8_t resumeCode = 0;  // 0 accepted, any other value the server's refusal
    uint8_t subBroker = 0;
    uint32_t acceptTime = 0;
    uint64_t orderId = 0;  // in a refusal the reason's second figure (B)
    uint32_t packetId = 0;
    uint64_t secondValue = 0;   // in a refusal the reason's first figure (A)
    std::vector<uint32_t> ids;  // the orders a group cancel cancelled
    std::string message;        // the refusal's text

    // What the caller reports as the transaction id; 0 is a valid id.
    uint32_t TransactionId() const { return static_cast<uint32_t>(orderId); }
};

struct TransactOutcome {
    enum class Status : uint8_t {
        Answered,       // the server answered: `result` holds its acceptance or refusal
        Aborted,        // the session is being torn down: nothing was sent
        Refused,        // a value does not fit its field (or the kind has no body): nothing was sent
        SigningFailed,  // the crypto provider could not sign the text: nothing was sent
    };
    Status status = Status::Aborted;
    CTransactionResult result;
    std::string text;  // the refusal's text
};

// What the body and the text of the transaction need, looked up in the
// stores; also the key of the order a move acts on (0 when not held).
// The short-sale cover amount of a sale of shares or bonds of the share
// market: its pieces, plus what the client sold today, less what it opened the
// day with, when that is more than `recorded` (the most covered so far this
// session), else 0; none for any other transaction.
std::optional<int64_t> CoverAmount(const CacheStores& stores, const CTransaction& transaction, int64_t recorded);
TransactionFacts LookUpTransactionFacts(const CacheStores& stores, const CTransaction& transaction, uint32_t& movedKey);

// Sends the transaction. The caller may hold the session's lock (it is
// re-entrant). Throws the failure's text (logged with the stream's trace) when
// the exchange fails or the answer cannot be read; the caller runs the
// session's request failure handling then.
TransactOutcome TransactRequest(CTSClient& session, const CTransaction& transaction);

// Reads the figures of a refusal with `resumeCode` into `result`; with
// `subBroker` the sub-broker byte first, when the session has one. False when
// a figure is missing or the code has no layout.
bool ReadRefusal(CSocketStream& stream, uint8_t resumeCode, bool subBroker, bool sessionHasSubBroker, bool stop,
                 CTransactionResult& result);

}  // namespace qxa
