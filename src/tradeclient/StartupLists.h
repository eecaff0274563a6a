#pragma once
// The reference list readers of the start-up data, in the order of the load.
// Each reads its list across as many portions as it spans and stores it in
// the cache: 1 read, 0 not (the load stops); a record cut short throws its
// list's text. The caller holds the session's lock.
#include <cstdint>

#include "tradeclient/TSClient.h"

namespace qxa {

int32_t MarketsRequest(CTSClient& session) QXA_REQUIRES(session.GetLock());
int32_t BoardTypesRequest(CTSClient& session) QXA_REQUIRES(session.GetLock());
// 1 also for an empty list.
int32_t BoardsRequest(CTSClient& session) QXA_REQUIRES(session.GetLock());
int32_t SecTypeRequest(CTSClient& session) QXA_REQUIRES(session.GetLock());
int32_t CandleKindRequest(CTSClient& session) QXA_REQUIRES(session.GetLock());
// The 13 built-in columns first, then the server's.
int32_t SymbolColumnsRequest(CTSClient& session) QXA_REQUIRES(session.GetLock());

}  // namespace qxa
