#pragma once
// The immediate reply of a transaction, as the transaction request hands it to
// the command handlers: the server's verdict, the ids it gave, the figures of a
// refusal and its text. Built empty; the request fills it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qxa {

struct CTransactionResult {
    uint8_t resumeCode = 0;      // 0 accepted; otherwise the server's reason code (1 to 32)
    uint8_t subbroker = 0;       // the reason is a sub-broker's constraint
    uint32_t transactionId = 0;  // the key of the order record that will carry it
    int64_t firstValue = 0;      // accepted: the order number; refused: the reason's second figure
    uint32_t secondId = 0;       // given with some kinds (a stop order's)
    int64_t secondValue = 0;     // refused: the reason's first figure
    // A mass cancellation: the keys of the orders concerned; none otherwise.
    std::optional<std::vector<uint32_t>> orders;
    std::string message;  // the reason text
};

}  // namespace qxa
