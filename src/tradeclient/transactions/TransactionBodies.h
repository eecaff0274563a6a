#pragma once
// The body of a transaction request: the kind byte and the fields of that kind,
// written into the socket stream that was reset for writing.
#include <cstdint>
#include <string>

#include "model/Transaction.h"
#include "tradeclient/transactions/TransactionFacts.h"

namespace qxa {

class CSocketStream;

// The first server versions that take the one-cancels-all id of a condition
// and the kill byte of a cancel.
inline constexpr uint32_t kVersionOcoId = 63;
inline constexpr uint32_t kVersionKillFlag = 64;
// Below this version a multileg order is a block with a two-byte length.
inline constexpr uint32_t kVersionPlainMultileg = 63;

struct BodyOutcome {
    enum class Status : uint8_t {
        Written,
        // A value does not fit its field, or the kind has no body: nothing was
        // written and nothing may be sent. The text names the field and the value.
        Refused,
        // The request buffer is full; the text is the kind's failure text.
        WriteFailed,
    };
    Status status = Status::Written;
    std::string text;

    bool Ok() const { return status == Status::Written; }
};

// Checks every value of the transaction and of the facts against the width of
// the field it goes into (on the wire and in the signed text), then writes the
// body. A refused transaction leaves the stream as it was.
BodyOutcome WriteTransactionBody(CSocketStream& stream, const CTransaction& transaction, const TransactionFacts& facts);

// The check alone, for a caller that must refuse before it builds anything
// else (the signed text's counter steps with every text built). Empty when
// every value fits, else the refusal text.
std::string CheckTransactionValues(const CTransaction& transaction, const TransactionFacts& facts);

// The stop mask of a stop transaction, from its stop body.
uint16_t StopMask(const CStopBody& stop);

}  // namespace qxa
