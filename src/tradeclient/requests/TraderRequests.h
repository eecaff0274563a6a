#pragma once
// RQ_VALIDATE_TRADER (131), RQ_CHANGE_TRADER_PWD (133), RQ_CLIENT_LIST (132)
// and RQ_SEC_INIT (110) / RQ_SEC_VERIFY (109). Each holds the session's lock
// and sends nothing while the session's abort event is set (the failure value
// then). A failure is logged and thrown; the password requests never log the
// stream's trace, and their password fields are written untraced.
#include <cstdint>
#include <optional>
#include <string>

#include "model/SecInitRecord.h"
#include "model/TraderRecords.h"

namespace qxa {

class CTSClient;

// The record with the server's answer; none while aborting. A refusal's text
// also goes to `error`.
std::optional<CValidateTrader> ValidateTraderRequest(CTSClient& session, const CValidateTrader& request,
                                                     std::string& error);
// The server's result byte; -1 while aborting.
int32_t ChangeTraderPwdRequest(CTSClient& session, CChangeTraderPwd& record);
// 1 with the trader's clients in the record, 0 with the reason in its error.
uint32_t ClientListRequest(CTSClient& session, CClientListRequest& record);
// The record made from the caller's (kind byte, codes, request kind 109 or
// 110) with the server's text, stored in the cache with `owner`; none while aborting.
std::optional<CSecInitRecord> SecInitVerifyRequest(CTSClient& session, const CSecInitRecord& request, uint32_t owner);

}  // namespace qxa
