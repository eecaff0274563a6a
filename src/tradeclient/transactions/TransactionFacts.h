#pragma once
// What the body and the signed text of a transaction need besides the
// transaction itself: the server's version and mode and the records the
// transaction request looks up in the cache before it writes anything. Copies,
// so that nothing points into the cache while the request is built.
#include <cstdint>
#include <optional>
#include <string>

namespace qxa {

// The security a transaction names (for a group cancel, the group security).
struct TransactionSecurity {
    std::string code;        // as cached; the text shows twelve "?" for an empty one
    std::string marketName;  // the name of its market id in the markets list; empty for none
    uint8_t marketId = 0;
    // The decimals of its prices on the transaction's board (the stop's board
    // for a stop): the board entry's, else the security's default.
    uint8_t decimals = 0;
};

// The cached order, stop order or report a cancel acts on.
struct TransactionTarget {
    uint32_t transactionId = 0;
    int64_t orderNo = 0;  // the exchange's order number; a report's number
};

struct TransactionFacts {
    uint32_t serverVersion = 0;
    bool serverModeM = false;

    std::optional<TransactionSecurity> security;  // none when unknown
    std::string boardCode;                        // of the kind's board id; empty when unknown
    std::string clientCode;                       // of the kind's client id; empty when unknown
    std::string venueText;                        // routing text of the client and venue; empty when unknown
    std::string counterpartyClientCode;           // kind 15
    std::string groupMarketName;                  // kind 3 with the market flag; empty outside the list

    std::optional<TransactionTarget> target;  // none when the cache does not hold it
    // A cancel of an order found in the cache that is not active.
    bool conditionalCancel = false;
    // The short-sale cover amount of a new sell order; none when it was not
    // computed, and then the body carries no cover field at all.
    std::optional<int64_t> coverAmount;
};

}  // namespace qxa
