#pragma once
// The reference list readers of the start-up data, in the order of the load.
// Each reads its list across as many portions as it spans and stores it in
// the cache: 1 read, 0 not (the load stops); a record cut short throws its
// list's text. The caller holds the session's lock.
#include <cstdint>

#include "tradeclient/session/TSClient.h"

namespace qxa {

// What one load takes from the server at most, so that a server which never
// ends its lists cannot hold the session's lock and fill the memory: the
// widest list (every board id) fits many times over. Past either bound the
// reader logs it and the load stops.
inline constexpr uint32_t kMaxStartupReplies = 4096;
inline constexpr uint32_t kMaxStartupRecords = 262144;

// The replies and records one load has taken so far, shared by its readers.
struct StartupBudget {
    uint32_t replies = 0;
    uint32_t records = 0;
};

int32_t MarketsRequest(CTSClient& session, StartupBudget& budget) QXA_REQUIRES(session.GetLock());
int32_t BoardTypesRequest(CTSClient& session, StartupBudget& budget) QXA_REQUIRES(session.GetLock());
// 1 also for an empty list.
int32_t BoardsRequest(CTSClient& session, StartupBudget& budget) QXA_REQUIRES(session.GetLock());
int32_t SecTypeRequest(CTSClient& session, StartupBudget& budget) QXA_REQUIRES(session.GetLock());
int32_t CandleKindRequest(CTSClient& session, StartupBudget& budget) QXA_REQUIRES(session.GetLock());
// The 13 built-in columns first, then the server's.
int32_t SymbolColumnsRequest(CTSClient& session, StartupBudget& budget) QXA_REQUIRES(session.GetLock());

}  // namespace qxa
