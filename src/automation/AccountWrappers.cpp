/*
 * Puts each account request behind the same session gate. A public function passes its request as
 * a callable to Gated, which runs it through GatedRun with the shared rule and wraps the reply in
 * an optional.
 */
#include "automation/AccountWrappers.h"

#include "automation/WrapperRules.h"
#include "tradeclient/requests/AccountRequests.h"

namespace qxa::automation {

namespace {

constexpr RequestRule kAccountRule = EndsSession(kSessionAndSnapshot);

// Result has to be named by the caller, since it cannot be deduced from run. The empty optional is
// GatedRun's failure value, so callers cannot tell a closed gate from a failed request.
template <typename Result, typename Run>
std::optional<Result> Gated(CTSClient& session, Run&& run) {
    return GatedRun(session, kAccountRule, std::optional<Result>(), [&] { return std::optional<Result>(run()); });
}

}  // namespace

std::optional<CMoneyPos> GetMoneyPos(CTSClient& session, const CAccountRequest& request) {
    return Gated<CMoneyPos>(session, [&] { return MoneyPosRequest(session, request); });
}

std::optional<CDepoPos> GetDepoPos(CTSClient& session, const CAccountRequest& request) {
    return Gated<CDepoPos>(session, [&] { return DepoPosRequest(session, request); });
}

std::optional<CPositions> GetPositions(CTSClient& session, const CPositionsRequest& request) {
    return Gated<CPositions>(session, [&] { return PositionsRequest(session, request); });
}

std::optional<CFirmMoney> GetFortsFirmMoney(CTSClient& session) {
    return Gated<CFirmMoney>(session, [&] { return FortsFirmMoneyRequest(session); });
}

std::optional<CIndexValues> GetIndexValues(CTSClient& session, const char* code) {
    return Gated<CIndexValues>(session, [&] { return IndexRtsRequest(session, code); });
}

}  // namespace qxa::automation
