#pragma once
// The automation host's reference and server requests: the server's
// configuration, attaching a client, the deal subscription, option family
// options, ticks, settlement codes, the fund portfolio and the index list.
// Each checks its gate first (a closed gate sends nothing and gives the
// failure value); a failed request ends the session unless said otherwise.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/AccountReplies.h"
#include "model/FamilyOptionsRequest.h"
#include "model/MarginPosRecords.h"
#include "model/ReferenceRecords.h"
#include "model/ServerConfig.h"
#include "model/TickRequest.h"

namespace qxa {

class CTSClient;

namespace automation {

// Session and snapshot; false.
bool GetServerConfig(CTSClient& session, const char* name, CServerConfig& out);
// Session; 65535 for a closed gate or a failure, which keeps the session.
uint16_t AttachClient(CTSClient& session, const char* clientCode, uint8_t flag, std::string& message);
// Session; a failure keeps the session.
void SubscribeRpsRepo(CTSClient& session, uint8_t mode);
// Snapshot; "Request not supported." and false.
bool RequestNotSupported(CTSClient& session, uint32_t code, std::string& text);
// Snapshot; 1 when the family's text is empty, 0 otherwise and on failure.
uint8_t GetFamilyOptions(CTSClient& session, const CFamilyOptionsRequest& request, std::string& text);
// No gate; the number of ticks the record holds, 0 on a failure, which keeps the session.
uint32_t GetTicks(CTSClient& session, CTicksRequest& request);
// Session and snapshot; none.
std::optional<std::vector<CSettleCodeRecord>> GetSettleCodes(CTSClient& session, int32_t flag);
std::optional<CSecSettleCodes> GetSecSettleCodes(CTSClient& session, const CSecSettleCodes& record);
// Session and reference data; false.
bool GetFondPortfolio(CTSClient& session, CFondPortfolio& record);
// An output list, the session, and the reference data or the refresh
// override; 1 when a new list was fetched, 0 when the kept one (fetched less
// than 5 s ago) was handed out, and for a closed gate or a failure.
uint8_t GetIndexList(CTSClient& session, std::vector<CIndexRecord>* out);

}  // namespace automation

}  // namespace qxa
