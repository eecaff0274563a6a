#pragma once
// What the automation host's order entry shares between its plain form and
// its host-value form: prices turned into a board's units and checked against
// its step, the credit rule, and the sending of a built transaction with its
// answer turned into a result code.
#include <cstdint>
#include <string>

#include "automation/WrapperRules.h"
#include "model/Transaction.h"
#include "tradeclient/transactions/TransactionOps.h"

namespace qxa {

class CSecurityData;

namespace automation {

// A value in a board's units: scaled to max(decimals, 6) places and rounded
// half away from zero (`raw`), then brought back to `decimals` places only
// when nothing is left over (`finer` otherwise). `outOfRange` for a value no
// 64-bit integer holds, one that is not a number, or more decimals than the
// powers of ten go.
struct Units {
    int64_t value = 0;
    int64_t raw = 0;
    bool finer = false;
    bool outOfRange = false;
};
Units ToUnits(double value, uint8_t decimals);

// Whether a price in the board's units misses the board's step: its fixed one,
// or the one of the price's band when it has none. Which of the two it was,
// the board's minimum step tells.
bool OffPriceStep(const CSecurityData& security, uint16_t board, int64_t value);

// Whether a credit order stays one: a sale needs the short-sale right, a buy
// the margin right, and the security's market is neither 4 nor 5.
bool CreditAllowed(uint32_t rights, char side, uint8_t market);

// The answer an operation gives: 0 accepted, the server's refusal status, or
// one of the result codes; the text of the failure; the new transaction id.
struct EntryResult {
    int32_t code = 0;
    std::string text;
    uint32_t transactionId = 0;
};

enum class RefusalForm : uint8_t {
    SessionLanguage,  // the part in the session's language, at most 512 bytes
    AsItStands,
};

// Sends the transaction (the gates are the caller's): its result, with the
// server's refusal text in the form asked for.
EntryResult SendEntry(CTSClient& session, const CTransaction& transaction, RefusalForm form);

// Runs `build` (which sends) after the gates of a transaction: -2007 with its
// text when they are closed, -2000 with its text when anything throws (the
// session's request failure handling runs then).
template <typename Build>
EntryResult RunEntry(CTSClient& session, Build&& build) {
    if (!GatesOpen(session, kSessionAndLoaded))
        return EntryResult{kTsResultNoConnection, ClientResultText(kTsResultNoConnection), 0};
    const EntryResult failed{kTsResultError, ClientResultText(kTsResultError), 0};
    return GatedRun(session, EndsSession(kSessionAndLoaded), failed, [&] { return build(); });
}

}  // namespace automation

}  // namespace qxa
