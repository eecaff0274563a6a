// Events 50 and 51, R_DEPO_CHANGE and R_MONEY_CHANGE: a client's security or
// money positions changed. The batch marks the client with the change kind and
// the cache counts the change, for the client and, when it is an aggregate
// client, for each of its members; the dispatcher hears of it after the
// cache's lock is released.
#include "tradeclient/events/PositionChangeEvents.h"

#include <optional>
#include <set>
#include <string>

#include "cache/events/MainData.h"
#include "cache/stores/TSCache.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/poll/ChangedClientMarks.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

struct Change {
    uint32_t client = 0;
    std::optional<std::string> code;  // the client's, when the cache holds it
};

// False when the event's fields cannot be read.
bool ReadChange(CEventContext& c, Change& change) {
    uint8_t kind = 0;
    if (!c.stream.Read(change.client) || !c.stream.ReadByte(kind)) return false;
    const std::set<uint32_t> members = c.host.Cache().Write([&](CacheStores& s) {
        s.idCounters.IncIdCounter(change.client);
        std::set<uint32_t> of = s.belongs.GetAggregateMembers(change.client);
        for (const uint32_t member : of) s.idCounters.IncIdCounter(member);
        if (const CClient* held = s.clients.Find(change.client)) change.code = std::string(held->Code());
        return of;
    });
    c.batch.MarkClientMarket(change.client, kind);
    // Ascending, as the set holds them.
    for (const uint32_t member : members) c.batch.MarkClientMarket(member, kind);
    return true;
}

}  // namespace

void ReadDepoChange(CEventContext& c) {
    Change change;
    if (!ReadChange(c, change)) c.Fail("RQ_MAIN R_DEPO_CHANGE: return incorrect buffer");
    // The aggregate itself, not its members.
    if (IChangedClientMarks* marks = c.host.ChangedClientMarks()) marks->MarkDepoChanged(change.client);
}

void ReadMoneyChange(CEventContext& c) {
    Change change;
    if (!ReadChange(c, change)) c.Fail("RQ_MAIN R_MONEY_CHANGE: return incorrect buffer");
    if (!change.code) {
        // A client the cache does not hold yet costs its positions push, not the
        // poll's other events nor the session.
        c.host.LogLine() << "R_MONEY_CHANGE: client not found: " << change.client << ", skipped.";
        return;
    }
    IChangedClientMarks* marks = c.host.ChangedClientMarks();
    if (marks && marks->IsAutoPositions()) marks->MarkPositionsChanged(*change.code);
}

}  // namespace qxa
