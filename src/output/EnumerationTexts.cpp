/*
 * Maps the server's coded values to fixed words through tables indexed by the code itself. Lookup
 * answers null for a code without a word, and the public functions either replace that null with
 * an error text or, for condition names, hand it to the caller. The status writers wrap the chosen
 * word in its element.
 */
#include "output/EnumerationTexts.h"

#include <array>
#include <iterator>

namespace qxa {

namespace {

// The position is the code, so an entry inserted or moved renames the kinds after it: 4 is "FUT"
// and 5 is "OPT".
constexpr std::array<const char*, 17> kInstrumentKinds = {"SHARE", "BOND", "GKO",    "FOB",          "FUT",     "OPT",
                                                          "GZP",   "IDX",  "QUOTES", "CURRENCY",     "ADR",     "NYSE",
                                                          "METAL", "OIL",  "MCT",    "ETS_CURRENCY", "ETS_SWAP"};

constexpr std::array<const char*, 15> kOrderStatuses = {"none",       "watching", "disabled", "expired", "denied",
                                                        "forwarding", "rejected", "failed",   "active",  "cancelled",
                                                        "removed",    "matched",  "refused",  "wait",    "inactive"};

// Null where the state is not one a stop order takes.
constexpr std::array<const char*, 24> kStopStates = {
    "none",          "watching",     "disabled",    "expired",       "denied",        nullptr,
    "rejected",      "failed",       nullptr,       "cancelled",     nullptr,         nullptr,
    nullptr,         nullptr,        nullptr,       "linkwait",      "sl_guardtime",  "sl_executed",
    "sl_forwarding", "tp_guardtime", "tp_executed", "tp_correction", "tp_forwarding", "tp_correction_guardtime"};

// Slot 0 is held by a null so that kind 1 lands on "Bid".
constexpr std::array<const char*, 10> kConditions = {nullptr, "Bid",     "BidOrLast", "Ask",    "AskOrLast",
                                                     "Time",  "CovDown", "CovUp",     "LastUp", "LastDown"};

// Null stands both for a code past the end and for a gap inside the table: stop state 15 gives
// "linkwait", while 5 and 24 both give null.
template <size_t N>
const char* Lookup(const std::array<const char*, N>& table, uint8_t code) {
    return code < N ? table[code] : nullptr;
}

// The text must not be null and goes out unescaped, which holds for the literals passed here.
void WriteStatus(std::ostream& out, const char* text) { out << "<status>" << text << "</status>"; }

}  // namespace

const char* InstrumentKindText(uint8_t kind) {
    const char* text = Lookup(kInstrumentKinds, kind);
    return text ? text : "ERROR";
}

const char* OrderStatusText(uint8_t status) {
    const char* text = Lookup(kOrderStatuses, status);
    return text ? text : "erorr: unknown status";
}

const char* StopStatusText(uint8_t state) {
    const char* text = Lookup(kStopStates, state);
    return text ? text : "erorr: unknown stop status";
}

void WriteOrderStatus(std::ostream& out, uint8_t status) { WriteStatus(out, OrderStatusText(status)); }
void WriteStopStatus(std::ostream& out, uint8_t state) { WriteStatus(out, StopStatusText(state)); }

// Callers must test for null before streaming or copying the result.
const char* ConditionName(uint8_t kind) { return Lookup(kConditions, kind); }

}  // namespace qxa
