#pragma once
// The automation host's trader and messaging requests: validating a trader,
// changing a trader's password, the trader's clients, the security
// initialisation and verification, a text message to the server, the report
// list and a report, and the change of quotation subscriptions. Each checks
// its gate first (a closed gate sends nothing and gives the failure value); a
// failed request ends the session and gives the failure value.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ReportRecords.h"
#include "model/SecInitRecord.h"
#include "model/ServerMessage.h"
#include "model/TraderRecords.h"
#include "tradeclient/requests/LegacySubscriptions.h"

namespace qxa {

class CTSClient;

namespace automation {

// Session and snapshot for these; none, -1 and 0 on failure.
std::optional<CValidateTrader> ValidateTrader(CTSClient& session, const CValidateTrader& request, std::string& error);
int32_t ChangeTraderPassword(CTSClient& session, CChangeTraderPwd& record);
uint32_t GetClientList(CTSClient& session, CClientListRequest& record);
std::optional<CSecInitRecord> SecInitVerify(CTSClient& session, const CSecInitRecord& request, uint32_t owner);
// The server's status; 0 on failure.
uint8_t SendTextMessage(CTSClient& session, CServerMessage& message);
// Session; the server's status, 0 on failure.
uint8_t GetReportInfo(CTSClient& session, CReportInfo& record);
uint8_t GetReport(CTSClient& session, const CReportRequest& request);
// No gate; 1, or 0 when the change failed.
int32_t UpdateSubscriptions(CTSClient& session, std::vector<CSecBoard>& removals, std::vector<CSecBoard>& additions);

}  // namespace automation

}  // namespace qxa
