#pragma once
// The one-byte codes of transactions and orders that the server, the trade client,
// the cache and the message output share: transaction kinds, transaction results,
// the verdict of a transaction reply, order statuses, side letters, property flags
// and condition kinds. Records keep the raw byte, so a value with no constant here
// stays as the server sent it.
#include <cstdint>

namespace qxa {

// The kind of a transaction (RQ_TRANSACT and its R_RES result); an order keeps the
// kind that entered it. 9, 11, 24, 25 and 29 are unused.
enum TSTransactionKind : uint8_t {
    TRN_NEWORDER = 1,
    TRN_CANCELORDER = 2,
    TRN_ZAP = 3,
    TRN_NEWRPSORDER = 4,
    TRN_NEWRPSREPO = 5,
    TRN_CANCELRPSORDER = 6,
    TRN_NEWREPORT4 = 7,
    TRN_CANCELREPORT4 = 8,
    TRN_AUCTION_MKT_ORDER = 10,
    TRN_NEW_EXPIRATION = 12,
    TRN_UPDATE_EXPIRATION = 13,
    TRN_NEWEXTREPO = 14,
    TRN_NEWEXTCREPO = 15,
    TRN_COMPLEX_REPORT = 16,
    TRN_CANCEL_TRADES = 17,
    TRN_SIMPLECLEARING = 18,
    TRN_MOVE_ORDER = 19,
    TRN_STOP = 20,
    TRN_NEWOTCORDER = 21,
    TRN_CANCELOTCORDER = 22,
    TRN_CANCELSTOP = 23,
    TRN_CCP_REPO_ORDER = 26,
    TRN_CCP_REPOM = 27,
    TRN_SMALL_ETS = 28,
    TRN_MULTILEG = 30,
    TRN_CANCEL_MULTILEG = 31,
};

// The result byte of the transaction-result event R_RES.
enum TSTransactionResult : uint8_t {
    TRR_SUCCESS = 1,
    TRR_REJECT = 2,
    TRR_EXPIRY = 3,
    TRR_CROSS = 4,
    TRR_WRONG = 5,
    TRR_PENDING = 6,
};

// The verdict that opens a transaction reply and that a denied order keeps. Every
// value but 0 is the server's refusal code and is shown as a number.
enum TSResumeCode : uint8_t {
    RSM_OK = 0,
    // A stop order denied with this code may come without a message text.
    RSM_SPECIAL = 30,
};

// The refusals for want of the client's own securities or of room for a short
// position: the reply's figure B is then the count of securities missing, and the
// largest quantity still allowed, in lots, is worked out from the order.
inline constexpr bool IsSecuritiesShortfall(uint8_t resume) {
    return resume == 9 || resume == 17 || resume == 19 || resume == 21;
}

// The whole lots of an order of `totalQuantity` lots (its visible and hidden parts)
// that remain when `missing` securities are taken off: (Q x lot - missing) / lot,
// truncated. False, and `lots` untouched, when the lot size is 0 or the figures do
// not fit in 64 bits: the figure is then shown as the server sent it.
inline constexpr bool ShortfallAllowedLots(int64_t totalQuantity, uint32_t lotSize, int64_t missing, int64_t& lots) {
    if (lotSize == 0) return false;
    const int64_t lot = int64_t(lotSize);
    int64_t whole = 0, rest = 0;
    if (__builtin_mul_overflow(totalQuantity, lot, &whole) || __builtin_sub_overflow(whole, missing, &rest))
        return false;
    lots = rest / lot;
    return true;
}

// The status byte of an order record.
enum TSOrderStatus : uint8_t {
    OS_WATCHING = 1,
    OS_DISABLED = 2,
    OS_EXPIRED = 3,
    OS_DENIED = 4,  // carries a resume code and a message text
    OS_FORWARDING = 5,
    OS_REJECTED = 6,  // carries a message text
    OS_FAILED = 7,
    OS_ACTIVE = 8,
    OS_CANCELLED = 9,
    OS_REMOVED = 10,
    OS_MATCHED = 11,
    OS_REFUSED = 12,
    OS_WAIT = 13,
    OS_INACTIVE = 14,
};

// The side letter of an order body, a multileg head and each leg; any letter but
// 'B' counts as a sale.
inline constexpr char kSideBuy = 'B';
inline constexpr char kSideSell = 'S';

// The property-flags byte of an order body; bit 0x80 has no meaning.
enum TSOrderProperty : uint8_t {
    PROP_CANCEL_BALANCE = 0x01,
    PROP_IMM_OR_CANCEL = 0x02,
    PROP_MARKET_PRICE = 0x04,  // a market order: it has no price
    PROP_CONST_PRICE = 0x08,
    PROP_USE_CREDIT = 0x10,
    PROP_ALTER_ACC = 0x20,
    PROP_GOOD_TILL_CANCEL = 0x40,
};

// The condition byte of an order body: 0 is an ordinary order, any other value a
// conditional one. The condition value is a price in the board's decimals for the
// price kinds, a time for COND_TIME and tenths of a percent for the two COV kinds.
enum TSConditionKind : uint8_t {
    COND_NONE = 0,
    COND_BID = 1,
    COND_BID_OR_LAST = 2,
    COND_ASK = 3,
    COND_ASK_OR_LAST = 4,
    COND_TIME = 5,
    COND_COV_DOWN = 6,
    COND_COV_UP = 7,
    COND_LAST_UP = 8,
    COND_LAST_DOWN = 9,
};

// The valid-for time of a condition that never runs out (0 means no limit as well,
// but is written as no limit rather than as forever).
inline constexpr uint32_t kConditionValidForever = 0xFFFFFFFFu;

inline constexpr bool IsMarketOrder(uint8_t propertyFlags) { return (propertyFlags & PROP_MARKET_PRICE) != 0; }

// An order is active while it is on the market or waiting for it; with
// `includeConditional` a conditional order whose condition is still being watched or
// is being forwarded counts as well.
inline constexpr bool IsOrderActive(uint8_t status, uint8_t conditionKind, bool includeConditional) {
    if (status == OS_ACTIVE || status == OS_WAIT) return true;
    return includeConditional && conditionKind != COND_NONE && (status == OS_WATCHING || status == OS_FORWARDING);
}

}  // namespace qxa
