#pragma once
// The names under which the trade client writes the transaction and order codes:
// into the signed transaction text and into the diagnostic dumps of its log. The
// codes themselves are shared with the cache and the output (model/TradeCodes.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "model/TradeCodes.h"

namespace qxa {

// What the dumps print for a kind, a result they cannot name.
inline constexpr std::string_view kUnknownKindName = "TRN unknown";
inline constexpr std::string_view kUnknownResultName = "unknown";

// The name written after "TRANSACTION=": "NEW_ORDER" and so on; a cancel of a
// conditional order is "CANCEL_COND_ORDER". Empty for a kind without a name.
std::string_view TransactionTextName(uint8_t kind, bool conditionalCancel = false);

// The constant name that the transaction and the result dumps print ("TRN_ZAP " keeps
// the blank those dumps write after it). TRN_SMALL_ETS and kinds without a constant
// are "TRN unknown".
std::string_view TransactionKindDumpName(uint8_t kind);
// The same for the kind that entered an order, as the order dump prints it: it names
// only the kinds that make orders, so TRN_UPDATE_EXPIRATION and TRN_STOP, among
// others, are "TRN unknown" there.
std::string_view OrderEntryKindDumpName(uint8_t kind);

// "TRR_SUCCESS" to "TRR_PENDING"; "unknown" for any other value.
std::string_view TransactionResultName(uint8_t result);
// "OS_WATCHING" to "OS_INACTIVE"; empty for a status without a name.
std::string_view OrderStatusName(uint8_t status);
// "BID" to "LAST_DOWN"; empty for 0 (no condition) and for values without a name.
std::string_view ConditionKindName(uint8_t kind);

// The name of one property bit ("CancelBalance" ... "GoodTillCancel"); empty for 0x80
// and for anything that is not a single named bit.
std::string_view OrderPropertyName(uint8_t bit);
// The names of the set flags in bit order joined by "+" (0x11 gives
// "CancelBalance+UseCredit"); bit 0x80 adds nothing.
std::string OrderPropertyText(uint8_t flags);
// The dumps print the flags byte unless it is 0 or a plain market order (exactly 0x04).
inline constexpr bool DumpShowsPropertyFlags(uint8_t flags) { return flags != 0 && flags != PROP_MARKET_PRICE; }

// "BUY" for 'B', "SELL" for any other letter.
inline constexpr std::string_view SideTextName(char side) { return side == kSideBuy ? "BUY" : "SELL"; }
// " Buy " for 'B', " Sell " for any other letter.
inline constexpr std::string_view SideDumpText(char side) { return side == kSideBuy ? " Buy " : " Sell "; }

}  // namespace qxa
