/*
 * Gives the name and the write failure text of a transaction kind, for the messages built when a
 * body is refused or does not fit the request buffer. Both lookups go through one search of a
 * constant table and return an empty view for a kind without a row. Each row carries its own kind,
 * so the order of the rows does not matter.
 */
#include "tradeclient/transactions/TransactionKinds.h"

#include "model/TradeCodes.h"

namespace qxa {

namespace {

// The failure text is stored and not built from the name, because the two do not always agree:
// TRN_CCP_REPOM reports TRN_NEWEXTREPO, and TRN_MULTILEG ends in "write 0 failed".
struct KindRow {
    uint8_t kind;
    std::string_view name;
    std::string_view failure;
};

// Kinds 27 and 28 share the failure texts of the kinds they grew from.
constexpr KindRow kKinds[] = {
    {TRN_NEWORDER, "TRN_NEWORDER", "RQ_TRANSACT TRN_NEWORDER send failed"},
    {TRN_CANCELORDER, "TRN_CANCELORDER", "RQ_TRANSACT TRN_CANCELORDER send failed"},
    {TRN_ZAP, "TRN_ZAP", "RQ_TRANSACT TRN_ZAP send failed"},
    {TRN_NEWRPSORDER, "TRN_NEWRPSORDER", "RQ_TRANSACT TRN_NEWRPSORDER send failed"},
    {TRN_NEWRPSREPO, "TRN_NEWRPSREPO", "RQ_TRANSACT TRN_NEWRPSREPO send failed"},
    {TRN_CANCELRPSORDER, "TRN_CANCELRPSORDER", "RQ_TRANSACT TRN_CANCELRPSORDER send failed"},
    {TRN_NEWREPORT4, "TRN_NEWREPORT4", "RQ_TRANSACT TRN_NEWREPORT4 send failed"},
    {TRN_CANCELREPORT4, "TRN_CANCELREPORT4", "RQ_TRANSACT TRN_CANCELREPORT4 send failed"},
    {TRN_AUCTION_MKT_ORDER, "TRN_AUCTION_MKT_ORDER", "RQ_TRANSACT TRN_AUCTION_MKT_ORDER send failed"},
    {TRN_NEW_EXPIRATION, "TRN_NEW_EXPIRATION", "RQ_TRANSACT TRN_NEW_EXPIRATION send failed"},
    {TRN_UPDATE_EXPIRATION, "TRN_UPDATE_EXPIRATION", "RQ_TRANSACT TRN_UPDATE_EXPIRATION send failed"},
    {TRN_NEWEXTREPO, "TRN_NEWEXTREPO", "RQ_TRANSACT TRN_NEWEXTREPO send failed"},
    {TRN_NEWEXTCREPO, "TRN_NEWEXTCREPO", "RQ_TRANSACT TRN_NEWEXTCREPO send failed"},
    {TRN_COMPLEX_REPORT, "TRN_COMPLEX_REPORT", "RQ_TRANSACT TRN_COMPLEX_REPORT send failed"},
    {TRN_CANCEL_TRADES, "TRN_CANCEL_TRADES", "RQ_TRANSACT TRN_CANCEL_TRADES send failed"},
    {TRN_SIMPLECLEARING, "TRN_SIMPLECLEARING", "RQ_TRANSACT TRN_SIMPLECLEARING send failed"},
    {TRN_MOVE_ORDER, "TRN_MOVE_ORDER", "RQ_TRANSACT TRN_MOVE_ORDER send failed"},
    {TRN_STOP, "TRN_STOP", "RQ_TRANSACT TRN_STOP send failed"},
    {TRN_NEWOTCORDER, "TRN_NEWOTCORDER", "RQ_TRANSACT TRN_NEWOTCORDER send failed"},
    {TRN_CANCELOTCORDER, "TRN_CANCELOTCORDER", "RQ_TRANSACT TRN_CANCELOTCORDER send failed"},
    {TRN_CANCELSTOP, "TRN_CANCELSTOP", "RQ_TRANSACT TRN_CANCELSTOP send failed"},
    {TRN_CCP_REPO_ORDER, "TRN_CCP_REPO_ORDER", "RQ_TRANSACT TRN_CCP_REPO_ORDER send failed"},
    {TRN_CCP_REPOM, "TRN_CCP_REPOM", "RQ_TRANSACT TRN_NEWEXTREPO send failed"},
    {TRN_SMALL_ETS, "TRN_SMALL_ETS", "RQ_TRANSACT TRN_NEWOTCORDER send failed"},
    {TRN_MULTILEG, "TRN_MULTILEG", "RQ_TRANSACT TRN_MULTILEG write 0 failed"},
    {TRN_CANCEL_MULTILEG, "TRN_CANCEL_MULTILEG", "RQ_TRANSACT TRN_CANCEL_MULTILEG send failed"},
};

// Returns a pointer into the constant table, which the caller does not own, or null when no row
// has the kind. If a kind had two rows the first would win.
const KindRow* Find(uint8_t kind) {
    for (const KindRow& row : kKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

}  // namespace

// TRN_ZAP has no trailing blank here, unlike its name in the dumps; the refusal text adds a blank
// of its own after the name.
std::string_view TransactionWireName(uint8_t kind) {
    const KindRow* row = Find(kind);
    return row ? row->name : std::string_view();
}

// A kind that gets a body needs a row here too, or its failed write would be reported with an
// empty text. Later steps of a multileg order and the kill byte of a cancel have texts of their
// own in the body writer.
std::string_view BodyFailureText(uint8_t kind) {
    const KindRow* row = Find(kind);
    return row ? row->failure : std::string_view();
}

}  // namespace qxa
