#pragma once
// The automation host's account requests: a client's money, depository
// positions and positions by account, the derivatives firm's money, index
// values. Each needs the session established and the first snapshot
// accepted; a closed gate sends nothing, and a failed request ends the
// session; both give none.
#include <optional>

#include "model/AccountReplies.h"

namespace qxa {

class CTSClient;

namespace automation {

std::optional<CMoneyPos> GetMoneyPos(CTSClient& session, const CAccountRequest& request);
std::optional<CDepoPos> GetDepoPos(CTSClient& session, const CAccountRequest& request);
std::optional<CPositions> GetPositions(CTSClient& session, const CPositionsRequest& request);
std::optional<CFirmMoney> GetFortsFirmMoney(CTSClient& session);
std::optional<CIndexValues> GetIndexValues(CTSClient& session, const char* code);

}  // namespace automation

}  // namespace qxa
