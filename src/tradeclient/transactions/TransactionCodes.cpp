/*
 * Translates the codes of kinds, results, statuses, conditions and order properties into names by
 * looking them up in constant tables. A code is the index of its row, and for properties the bit
 * number is, so a row inserted in the middle would rename each code after it. The lookups test the
 * bound first and therefore take any byte. For a code without a name the two kind dumps and the
 * result lookup give a fixed "unknown" text, the others an empty one. The views returned point at
 * string literals and stay valid for the life of the program.
 */
#include "tradeclient/transactions/TransactionCodes.h"

#include <array>

namespace qxa {

namespace {

// The names are kept apart because a kind can have one and lack another: TRN_STOP has a text and a
// dump name but is not named in the order dump.
struct KindNames {
    std::string_view text;  // after "TRANSACTION="
    std::string_view dump;  // transaction and result dumps
    bool inOrderDump;       // the order dump names it too
};

// Indexed by kind; a row with empty names is a kind without a constant.
constexpr std::array<KindNames, 32> kKinds = {{
    {},
    {"NEW_ORDER", "TRN_NEWORDER", true},
    {"CANCEL_ORDER", "TRN_CANCELORDER", false},
    {"CANCEL_ORDER_GROUP", "TRN_ZAP ", false},
    {"NEW_RPS_ORDER", "TRN_NEWRPSORDER", true},
    {"NEW_REPO_ORDER", "TRN_NEWRPSREPO", true},
    {"CANCEL_RPS_ORDER", "TRN_CANCELRPSORDER", false},
    {"NEW_REPORT", "TRN_NEWREPORT4", true},
    {"CANCEL_REPORT", "TRN_CANCELREPORT4", false},
    {},
    {"NEW_AUCT_ORDER", "TRN_AUCTION_MKT_ORDER", true},
    {},
    {"NEW_EXPIRATION", "TRN_NEW_EXPIRATION", true},
    {"UPDATE_EXPIRATION", "TRN_UPDATE_EXPIRATION", false},
    {"NEW_EXT_REPO_ORDER", "TRN_NEWEXTREPO", true},
    {"NEW_EXT_CREPO_ORDER", "TRN_NEWEXTCREPO", true},
    {"NEW_EXT_COMPLEX_REPORT", "TRN_COMPLEX_REPORT", true},
    {"CANCEL_TRADES", "TRN_CANCEL_TRADES", true},
    {"SIMPLE_CLEARING", "TRN_SIMPLECLEARING", true},
    {"MOVE_ORDER", "TRN_MOVE_ORDER", true},
    {"NEW_STOP", "TRN_STOP", false},
    {"NEW_FORTS_OTC_ORDER", "TRN_NEWOTCORDER", true},
    {"CANCEL_FORTS_OTC_ORDER", "TRN_CANCELOTCORDER", false},
    {"CANCEL_STOPORDER", "TRN_CANCELSTOP", false},
    {},
    {},
    {"CCP_REPO_ORDER", "TRN_CCP_REPO_ORDER", true},
    {"CCP_REPOM", "TRN_CCP_REPOM", true},
    // Sent under its name, but no dump has ever named it.
    {"SMALL_ETS", {}, false},
    {},
    {"MULTILEG", "TRN_MULTILEG", false},
    {"CANCEL_MULTILEG", "TRN_CANCEL_MULTILEG", false},
}};

// Codes start at 1, so the empty first row makes 0 read as "unknown", like a value past the end.
constexpr std::array<std::string_view, 7> kResults = {
    {{}, "TRR_SUCCESS", "TRR_REJECT", "TRR_EXPIRY", "TRR_CROSS", "TRR_WRONG", "TRR_PENDING"}};

// The empty first row keeps index and code equal: status 8 is "OS_ACTIVE".
constexpr std::array<std::string_view, 15> kStatuses = {{{},
                                                         "OS_WATCHING",
                                                         "OS_DISABLED",
                                                         "OS_EXPIRED",
                                                         "OS_DENIED",
                                                         "OS_FORWARDING",
                                                         "OS_REJECTED",
                                                         "OS_FAILED",
                                                         "OS_ACTIVE",
                                                         "OS_CANCELLED",
                                                         "OS_REMOVED",
                                                         "OS_MATCHED",
                                                         "OS_REFUSED",
                                                         "OS_WAIT",
                                                         "OS_INACTIVE"}};

constexpr std::array<std::string_view, 10> kConditions = {
    {{}, "BID", "BID_OR_LAST", "ASK", "ASK_OR_LAST", "TIME", "COV_DOWN", "COV_UP", "LAST_UP", "LAST_DOWN"}};

// Bit order is the order of the names in the transaction text.
constexpr std::array<std::string_view, 7> kProperties = {
    {"CancelBalance", "ImmOrCancel", "MarketPrice", "ConstPrice", "UseCredit", "AlterAcc", "GoodTillCancel"}};

// The size comes from the table's type, so the bound follows when a name is added. An empty row
// and a value past the end give the same empty view.
template <size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& table, uint8_t value) {
    return value < N ? table[value] : std::string_view{};
}

}  // namespace

std::string_view TransactionTextName(uint8_t kind, bool conditionalCancel) {
    // The flag counts for this kind alone; with any other kind it is ignored.
    if (kind == TRN_CANCELORDER && conditionalCancel) return "CANCEL_COND_ORDER";
    return kind < kKinds.size() ? kKinds[kind].text : std::string_view{};
}

std::string_view TransactionKindDumpName(uint8_t kind) {
    // The second test is needed for rows inside the table: the gaps, and TRN_SMALL_ETS, which has
    // a text name but no dump name.
    if (kind >= kKinds.size() || kKinds[kind].dump.empty()) return kUnknownKindName;
    return kKinds[kind].dump;
}

std::string_view OrderEntryKindDumpName(uint8_t kind) {
    // The flag alone is enough here, because it is false in the gaps. A row that sets it must
    // therefore have a dump name.
    if (kind >= kKinds.size() || !kKinds[kind].inOrderDump) return kUnknownKindName;
    return kKinds[kind].dump;
}

std::string_view TransactionResultName(uint8_t result) {
    // An empty view covers both 0 and values of 7 and more.
    const std::string_view name = NameAt(kResults, result);
    return name.empty() ? kUnknownResultName : name;
}

std::string_view OrderStatusName(uint8_t status) { return NameAt(kStatuses, status); }

std::string_view ConditionKindName(uint8_t kind) { return NameAt(kConditions, kind); }

// Compares for equality, so a combination such as 0x11 matches no bit and gives an empty name;
// OrderPropertyText is the one that takes combinations.
std::string_view OrderPropertyName(uint8_t bit) {
    for (size_t i = 0; i < kProperties.size(); ++i)
        if (bit == (1u << i)) return kProperties[i];
    return {};
}

std::string OrderPropertyText(uint8_t flags) {
    std::string text;
    for (size_t i = 0; i < kProperties.size(); ++i) {
        if (!(flags & (1u << i))) continue;
        // Put in front of each name but the first, so bits skipped in between leave no stray sign:
        // 0x42 gives "ImmOrCancel+GoodTillCancel".
        if (!text.empty()) text += '+';
        text += kProperties[i];
    }
    return text;
}

}  // namespace qxa
