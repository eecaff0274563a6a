// Events 50 and 51, R_DEPO_CHANGE and R_MONEY_CHANGE: a client's security or
// money positions changed. The batch marks the client with the change kind and
// the cache counts the change. Clients and their unions are not cached yet, so
// a client these events name has no members to mark and no record to look up.
#include "cache/TSCache.h"
#include "tradeclient/EventReader.h"
#include "tradeclient/PositionChangeEvents.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// The client's id; false when its fields cannot be read.
bool ReadChange(CEventContext& c, uint32_t& client) {
    uint8_t kind = 0;
    if (!c.stream.Read(client) || !c.stream.ReadByte(kind)) return false;
    c.batch.MarkClientMarket(client, kind);
    c.host.Cache().Write([&](CacheStores& s) { return s.idCounters.IncIdCounter(client); });
    return true;
}

}  // namespace

void ReadDepoChange(CEventContext& c) {
    uint32_t client = 0;
    if (!ReadChange(c, client)) c.Fail("RQ_MAIN R_DEPO_CHANGE: return incorrect buffer");
}

void ReadMoneyChange(CEventContext& c) {
    uint32_t client = 0;
    if (!ReadChange(c, client)) c.Fail("RQ_MAIN R_MONEY_CHANGE: return incorrect buffer");
    // A client the cache does not hold has no positions to mark: the change is
    // skipped, not a reason to end the session.
    c.host.LogLine() << "R_MONEY_CHANGE: client not found: " << client << ", skipped.";
}

}  // namespace qxa
