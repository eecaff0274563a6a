#pragma once
// What the positions, limits and portfolio calls share: a result code that
// starts as a failure, the text that goes with a refusal, and the refusal of a
// call made while the session is being aborted.
#include <cstdint>
#include <string>

#include "automation/WrapperRules.h"
#include "model/DecimalScale.h"
#include "model/Pit.h"
#include "model/SecurityData.h"
#include "tradeclient/session/TSClient.h"
#include "tradeclient/transactions/TransactionOps.h"

namespace qxa::automation {

inline constexpr int32_t kCallConnectionLost = -2009;
inline constexpr int32_t kCallNoData = -2014;
inline constexpr int32_t kCallObsolete = -2015;

// True, with -2009 and its text, while the session's abort event is set.
inline bool Aborting(CTSClient& session, int32_t& result, std::string& error) {
    if (!session.Owner().abortEvent.IsSet()) return false;
    result = kCallConnectionLost;
    error = ClientResultText(result);
    return true;
}

// The security's current price in the decimals of `board` (its default ones
// without such a board); 0 for decimals beyond the scale tables.
inline double CurrentPrice(const CSecurityData& security, uint16_t board) {
    const uint8_t decimals = security.GetBoardDecimals(board);
    return decimals > kMaxDecimals ? 0.0 : security.m_priceValue * Pow10Inverse(decimals);
}

// Runs `call` with the session's lock held shared. An exception out of it ends
// the session and gives -2000, once the lock is released: the failure handling
// logs out, which takes the lock exclusively.
template <typename Call>
int32_t UnderSharedLock(CTSClient& session, Call&& call) {
    return GatedRun(session, EndsSession(kGateNone), kTsResultError, [&] {
        CReadGuard guard(session.GetLock());
        return call();
    });
}

// The same with the lock held exclusively; the failure handling runs under it.
template <typename Call>
int32_t UnderWriteLock(CTSClient& session, Call&& call) {
    CWriteGuard guard(session.GetLock());
    try {
        return call();
    } catch (...) {
    }
    session.OnRequestFailure();
    return kTsResultError;
}

}  // namespace qxa::automation
