#pragma once
// The security record of R_SEC_NEW and of the securities inquiry's reply, from
// the stream into the cache and, during a poll, into the change batch.
#include <cstdint>

#include "tradeclient/records/SecurityRecord.h"

namespace qxa {

class CMainData;
class CSocketStream;
class CTSCache;
struct CEventContext;

// Reads one record at the stream's cursor (inside its size block), stores it
// and, with a batch, announces it there. The security id; 65535 for a record
// the cache refused (logged). A malformed record throws its label.
uint16_t ReadSecurities(CSocketStream& stream, CTSCache& cache, CMainData* batch, const ReaderContext& lists);

// The event reader of code 40: the record is checked against the reply's reader context.
void ReadSecNewEvent(CEventContext& context);

}  // namespace qxa
