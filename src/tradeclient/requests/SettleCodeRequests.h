#pragma once
// RQ_GET_SETTLECODE (51) and RQ_GET_SEC_SETTLECODE (52): the settlement codes
// of the server and those of one security on one board. A list the server
// sends in several replies is asked for again after its last code until its
// end marker comes (see UntilListEnd). Each request holds the session's lock.
#include <cstdint>
#include <vector>

#include "model/ReferenceRecords.h"

namespace qxa {

class CSocketStream;
class CTSClient;

inline constexpr int32_t kSettleCodeRefresh = -1;

// The cache's settlement codes. With kSettleCodeRefresh a list the cache
// holds is emptied and fetched again (nothing is done when it holds none);
// with any other flag a held list is returned as it is, and none is fetched.
std::vector<CSettleCodeRecord> SettleCodeRequest(CTSClient& session, int32_t flag);
// The record with the codes of its security and board appended.
CSecSettleCodes SecSettleCodeRequest(CTSClient& session, const CSecSettleCodes& record);

// One reply's records into `out`, with their names (51) or without (52):
// nullptr, or the label of a record that breaks off. `ended` says whether the
// end marker came.
const char* ReadSettleCodeReply(CSocketStream& stream, bool named, std::vector<CSettleCodeRecord>& out, bool& ended);

}  // namespace qxa
