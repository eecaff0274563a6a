#pragma once
// The bytes of the client's own orders in the main data reply and of the later
// result of a transaction: a new or known order (event 3), an order that
// replaces the cached one or removes it (event 58), the changed fields of an
// order (event 16) and the transaction result (event 15). Texts are
// Windows-1251; the server announces protocol 64, so a condition carries its
// one-cancels-all id.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "testserver/EventEncoders.h"

namespace qxa {

class CSocketStream;

namespace testserver {

inline constexpr uint8_t kEventOrderNew = 3;
inline constexpr uint8_t kEventTransactionResult = 15;
inline constexpr uint8_t kEventOrderModify = 16;
inline constexpr uint8_t kEventOrderRenew = 58;
// The security id of an order body that announces the order's removal.
inline constexpr uint16_t kRemovedOrder = 65535;

// A denial reason and its figures, as a transaction reply's refusal and a
// denied order carry them.
struct Refusal {
    uint8_t code = 0;  // 1 to 32; other values go alone
    int64_t first = 0;
    int64_t second = 0;
    std::string text;                  // code 30 only, at most 512
    std::optional<uint8_t> subBroker;  // the sub-broker mark, sent before the figures when set
};
// The figures that go with the code (the code itself is not written): none for
// 1-6, 10-15, 22, 25-29 and 31; the first for 7; both for 8, 16, 18, 20 and 32;
// for 9, 17, 19 and 21 the second (the first before it only in a stop's form);
// the second for 23 and 24; the text for 30; nothing for any other code.
bool WriteRefusalFigures(CSocketStream& s, const Refusal& refusal, bool stopForm);
// A refusal with its code alone.
inline Refusal Refuse(uint8_t code) {
    Refusal r;
    r.code = code;
    return r;
}

struct OrderCondition {
    uint8_t kind = 0;  // 1 to 9
    int32_t value = 0;
    int32_t validFrom = 0;
    int32_t validBefore = 0;
    uint8_t withinPosition = 0;
    int32_t oneCancelsAll = 0;
};

// The repo figures that follow the order-type byte 'R'.
struct OrderRepoFigures {
    int32_t secondPrice = 0;
    int32_t startDiscount = 0;
    int32_t repoTerm = 0;
    int64_t repoValue = 0;
    int64_t secondRepoValue = 0;
    int64_t repoFigure = 0;
};

// The order body in wire order; a group whose presence bit the body carries is
// written when it is set, and the presence word is built from them.
struct OrderBodyEvent {
    uint16_t security = 0;
    uint16_t board = 0;
    uint32_t client = 0;
    char side = 'B';
    uint8_t flags = 0;  // property flags; 4: a market order
    int32_t price = 0;
    std::optional<int32_t> yield;  // presence bit 1
    int32_t quantity = 0;
    std::string brokerRef;  // at most 20
    OrderCondition condition;
    struct Value {
        int64_t value = 0;
        char settleChar = 0;
        std::string settleCode;  // at most 12
    };
    std::optional<Value> value;  // presence bit 2 (the value, then the settlement after the percent)
    std::string author;          // at most 12
    int32_t acceptTime = 0;
    int64_t orderNo = 0;
    uint8_t status = 0;
    int32_t time = 0;
    int32_t balance = 0;
    std::string canceller;  // at most 12
    int32_t percent = 0;
    std::optional<int32_t> withdrawTime;  // presence bit 4
    std::optional<int32_t> commission;    // presence bit 8
    struct Pair {
        int32_t number = 0;
        char character = 0;
    };
    std::optional<Pair> secondPair;  // presence bit 16
    struct Expiry {
        int32_t date = 0;
        int64_t originOrderNo = 0;
    };
    std::optional<Expiry> expiry;          // presence bit 32
    Refusal denial;                        // with status 4 (denied): the code and its figures
    std::string rejection;                 // with status 6 (rejected): at most 512
    std::optional<int32_t> hidden;         // presence bit 64
    std::optional<uint8_t> routingScheme;  // presence bit 128
    // The bytes of later protocol versions: tail[4] is the order-type byte, and
    // 'R' brings the repo figures after it.
    std::array<uint8_t, 7> tail{};
    OrderRepoFigures repo;
    struct Milliseconds {
        uint16_t time = 0;
        uint16_t withdrawTime = 0;
    };
    std::optional<Milliseconds> milliseconds;  // presence bit 256
};

uint16_t OrderPresence(const OrderBodyEvent& body);
// Event 3: the code, a 2-byte size, the transaction id and the body.
EventBytes EncodeOrderNew(uint32_t transactionId, const OrderBodyEvent& body);
// Event 58 with the whole body: the order replaces the cached one.
EventBytes EncodeOrderRenew(uint32_t transactionId, const OrderBodyEvent& body);
// Event 58 whose body is the security id 65535 alone: the order is removed.
EventBytes EncodeOrderRemoval(uint32_t transactionId);

// The changed fields of one order; the mask is built from the fields present.
struct OrderChange {
    uint32_t transactionId = 0;
    std::optional<uint8_t> status;  // bit 1
    std::optional<int64_t> orderNo;
    std::optional<int32_t> time;
    std::optional<int32_t> price;
    std::optional<int32_t> yield;
    std::optional<int32_t> balance;
    std::optional<std::string> canceller;  // at most 12
    std::optional<int32_t> quantity;
    std::optional<int32_t> withdrawTime;
    std::optional<int32_t> commission;  // bit 512
    // Bit 1024: the details of the order's status (the one sent, else the one the
    // client holds): for 4 the denial code and its figures, for 6 the rejection
    // text, for any other nothing.
    struct Details {
        uint8_t status = 0;
        Refusal denial;
        std::string rejection;
    };
    std::optional<Details> details;
    std::optional<OrderCondition> condition;       // bit 2048
    std::optional<int32_t> hidden;                 // bit 4096
    std::optional<int64_t> repoFigure;             // bit 8192
    std::optional<int64_t> repoValue;              // bit 16384
    std::optional<uint16_t> withdrawMilliseconds;  // bit 32768
};
uint32_t OrderChangeMask(const OrderChange& change);
// Event 16: the code, a 2-byte size, the transaction id, the mask as four
// big-endian bytes, then the fields of its bits in bit order.
EventBytes EncodeOrderModify(const OrderChange& change);

// The later result of a transaction.
struct TransactionResultEvent {
    uint8_t kind = 0;            // the transaction's kind
    uint8_t result = 1;          // 1 success, 2 reject, 3 expiry, 4 cross, 5 wrong, 6 pending
    std::string message;         // at most 512
    uint32_t transactionId = 0;  // the order the transaction made or acted on
    int32_t newBalance = 0;      // orders' kinds with result 4 only
    struct Expiration {
        uint16_t word = 0;
        int32_t first = 0;
        int32_t second = 0;
        int64_t amount = 0;
    };
    Expiration expiration;  // kinds 12 and 13 only
};
// Event 15 (no size): the kind, the result, the message, then by kind the
// transaction id (every kind but 3 and 20), the new balance (the order kinds
// but 30, with result 4) and the expiration fields (kinds 12 and 13).
EventBytes EncodeTransactionResult(const TransactionResultEvent& result);
// The result event of a transaction that succeeded.
EventBytes EncodeSuccessResult(uint8_t kind, uint32_t transactionId);

}  // namespace testserver

}  // namespace qxa
