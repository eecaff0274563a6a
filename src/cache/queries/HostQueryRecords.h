#pragma once
// The records the cache's queries for an automation host hand over: plain
// values the caller owns, texts in fixed arrays as the host reads them.
#include <array>
#include <cstdint>
#include <string>

namespace qxa {

// What the host's queries answer besides 0.
inline constexpr int32_t kQueryNothingSelected = -2000;
inline constexpr int32_t kQueryBadParameter = -2005;

// A copy of a transaction result the cache kept for an order it holds.
struct CTransactionResultCopy {
    uint32_t transactionId = 0;
    uint32_t kind = 0;  // the transaction kind
    std::string message;
    uint8_t rejected = 0;
    uint8_t conditional = 0;
    uint8_t buy = 0;
    uint32_t quantity = 0;
    std::string securityName;
};

}  // namespace qxa
