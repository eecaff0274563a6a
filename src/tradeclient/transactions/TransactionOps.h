#pragma once
// What the order commands call to reach the server with a transaction: a
// transaction they built, a cancel or a move built here from the cached order,
// and the request that makes a conditional order the caller's own. Each checks
// the session's gates first and turns a failed exchange into the session's
// request failure handling; nothing propagates to the command.
#include <cstdint>
#include <string>

#include "model/Transaction.h"
#include "tradeclient/transactions/TransactRequest.h"

namespace qxa {

class CTSClient;

// The result codes of the operations and their texts (Windows-1251, whatever
// the session's language).
inline constexpr int32_t kTsResultOk = 0;
inline constexpr int32_t kTsResultError = -2000;
inline constexpr int32_t kTsResultBadArgument = -2005;
inline constexpr int32_t kTsResultCryptoError = -2006;
inline constexpr int32_t kTsResultNoConnection = -2007;
// The text of a result code; an unknown code has the text of -2000.
const char* ClientResultText(int32_t code);

// The longest failure text CancelMoveOrder gives.
inline constexpr std::size_t kCancelMoveTextMax = 512;

struct TransactAnswer {
    enum class Status : uint8_t {
        Answered,     // `result` is the server's acceptance or refusal
        NotSent,      // the gates are closed or the session is being torn down
        Refused,      // a value does not fit its field: `text` says which; the session goes on
        CryptoError,  // the text could not be signed; the session goes on
        Failed,       // the exchange failed: the session's request failure handling ran
    };
    Status status = Status::NotSent;
    CTransactionResult result;
    std::string text;
};

// Sends a transaction the command built (session established and reference data loaded).
TransactAnswer Transact(CTSClient& session, const CTransaction& transaction);

// Cancels (kinds 2, 6, 23) or moves (kind 19) the cached order or stop order
// `transactionId`. 0 when the server accepted it (`newTransactionId`, when
// given, receives its id, 0 included); -2005 for a rejected argument, -2007
// when the gates are closed, -2000 for any other failure; `errorText` then
// holds the reason. A tag of -1 is none. The price is in units.
int32_t CancelMoveOrder(CTSClient& session, uint8_t kind, uint32_t transactionId, std::string& errorText, int32_t tag,
                        double price, int32_t quantity, uint8_t moveFlag, uint32_t* newTransactionId);

// A conditional order to make the caller's own, and the server's answer text.
struct CondOrderOwn {
    uint32_t transactionId = 0;
    std::string answer;
};
// RQ_MAKE_COND_OWN (session established and snapshot accepted): false when the
// gates are closed or the exchange failed; the answer text is left as it was
// when the server's reply has no body.
bool MakeCondOrderOwn(CTSClient& session, CondOrderOwn& record);
// The exchange; it takes the lock itself. Throws "RQ_MAKE_COND_OWN send failed",
// "RQ_MAKE_COND_OWN invalid buffer" or the executor's failure.
void MakeCondOwnRequest(CTSClient& session, CondOrderOwn& record);

}  // namespace qxa
