#pragma once
// RQ_MONEY_POS (17), RQ_DEPO_POS (16), RQ_POSITIONS (81), RQ_FORTS_FIRM_MONEY
// (47) and RQ_INDEX_RTS (48): a client's money, depository positions and
// positions by account, the derivatives firm's money and index values, asked
// for by an automation host. Each is one exchange under the session's lock;
// a failure is logged with the stream's trace and thrown as its label.
#include <cstdint>

#include "model/AccountReplies.h"

namespace qxa {

class CSocketStream;
class CTSClient;

CMoneyPos MoneyPosRequest(CTSClient& session, const CAccountRequest& request);
// Kind 1 asks with the byte 4, any other kind with 5.
CDepoPos DepoPosRequest(CTSClient& session, const CAccountRequest& request);
CPositions PositionsRequest(CTSClient& session, const CPositionsRequest& request);
CFirmMoney FortsFirmMoneyRequest(CTSClient& session);
// The indexes after `code` (empty: from the first); `complete` says whether
// the reply brought the end of the list.
CIndexValues IndexRtsRequest(CTSClient& session, const char* code);

// The reply readers, from the stream's cursor to the end of its data: nullptr,
// or the label of the record that could not be read. The end of the data
// where a record would start ends the list.
const char* ReadMoneyPosReply(CSocketStream& stream, CMoneyPos& result);
const char* ReadDepoPosReply(CSocketStream& stream, CDepoPos& result);
const char* ReadPositionsReply(CSocketStream& stream, CPositions& result);
const char* ReadFirmMoneyReply(CSocketStream& stream, CFirmMoney& result);
const char* ReadIndexReply(CSocketStream& stream, CIndexValues& result);
// One index record after its code; false when it breaks off.
bool ReadIndexFields(CSocketStream& stream, CIndexRecord& record);

}  // namespace qxa
