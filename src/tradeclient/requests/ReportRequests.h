#pragma once
// RQ_REPORT_INFO (21) and RQ_GET_REPORT (22): the list of a trader's reports
// and the asking for one of them; RQ_SEND_MESSAGE (4): a text message to the
// server. Each is one exchange under the session's lock; a failure is logged
// with the stream's trace and thrown as its text.
#include <cstdint>

#include "model/ReportRecords.h"
#include "model/ServerMessage.h"

namespace qxa {

class CSocketStream;
class CTSClient;

// The server's status; with status 0 the reports are appended to the record.
uint8_t ReportInfoRequest(CTSClient& session, CReportInfo& record);
// The server's status.
uint8_t GetReportRequest(CTSClient& session, const CReportRequest& request);
// The server's status; with status 1 the message, with the server's time and
// the session's date, joins the cache's messages.
uint8_t SendMessageRequest(CTSClient& session, CServerMessage& message);

// The report entries after status 0, up to the end marker 255: nullptr, or
// the text of the field that could not be read.
const char* ReadReportEntries(CSocketStream& stream, CReportInfo& record);

}  // namespace qxa
