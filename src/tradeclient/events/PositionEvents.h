#pragma once
// Events 59, 60, 69, 108 and 109: what the server reports of a client's
// positions directly — a position's figures by register, a membership in an
// aggregate client, the operations value of a derivatives position, an initial
// position and derivatives money. Each hands its values to the cache's
// positions and marks what changed in the poll's batch.
#include <cstdint>

namespace qxa {

struct CEventContext;

// The result of ReadClientAssetEvent when nothing was stored.
inline constexpr int32_t kAssetNotStored = -1;

// Event 59 (R_CLIENT_ASSET), read to its end: the client id when the cache
// took the position, kAssetNotStored when it refused it, when the client's
// positions are not kept (account type 2, logged) or when the event names a
// register above 7 (logged, nothing applied). A field it cannot read fails
// the poll.
int32_t ReadClientAssetEvent(CEventContext& c);
// The reader of event 59: ReadClientAssetEvent, and a client whose position
// was stored after the first snapshot, in a later poll, goes into the batch's
// m_ChangedPositions.
void ReadClientAsset(CEventContext& c);

// Event 60: the client joins or leaves an aggregate client; both count as
// changed on every market, also when the membership was not there.
void ReadClientBelongs(CEventContext& c);
// Event 69: the operations value of a derivatives position. With autopos the
// client's limits are marked for sending again; a client the cache does not
// know is logged and skipped.
void ReadOper(CEventContext& c);
// Event 108: the opening balance of register T0 of a security position.
void ReadInitPos(CEventContext& c);
// Event 109, in a block of a 1-byte size it opens itself: derivatives money.
void ReadFortsValues(CEventContext& c);

}  // namespace qxa
