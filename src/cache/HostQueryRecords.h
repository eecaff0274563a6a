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

// The deposits of a future or an option, in currency units, and its price
// limits in price units.
struct CDepositEntry {
    std::array<char, 8> boardCode{};  // of the primary board
    std::array<char, 26> code{};
    double firstDeposit = 0.0;
    double secondDeposit = 0.0;
    double thirdValue = 0.0;
    double firstPrice = 0.0;
    double secondPrice = 0.0;
};

// A client's rights on a security (kRightTradeable ... kRightMarginBuys).
struct CSecurityRightsEntry {
    std::array<char, 8> boardCode{};  // of the primary board
    std::array<char, 26> code{};
    uint32_t rights = 0;
};

// The decimals and the two trading values of a security: its current price
// and its rate, in those decimals.
struct CSecurityTradingInfo {
    uint8_t decimals = 0;
    int32_t firstValue = 0;
    int32_t secondValue = 0;
};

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
