// RQ_SUBSCRIBE_TICKS: the filter byte, then per security its id, board and
// the trade number to start from; a list longer than one packet goes in
// several, each with the filter byte first. The reply carries nothing.
#include "tradeclient/requests/TickRequests.h"

#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/RequestRoom.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr RequestRule kTicksRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 0};
// The most an entry takes: two words and a packed 64-bit number.
constexpr uint32_t kEntryRoom = 16;

}  // namespace

uint32_t SubscribeTicks(CTSClient& session, uint8_t filter, const std::vector<TicksSubscriptionEntry>& list) {
    return GatedRun(session, kTicksRule, uint32_t{0}, [&] { return SubscribeTicksRequest(session, filter, list); });
}

uint32_t SubscribeTicksRequest(CTSClient& session, uint8_t filter, const std::vector<TicksSubscriptionEntry>& list) {
    CWriteGuard guard(session.GetLock());
    if (!session.IsSnapshotAccepted()) return 0;
    CSocketStream& stream = session.Stream();
    size_t next = 0;
    do {
        stream.Reset(true);
        if (!stream.WriteByte(filter)) session.Fail("RQ_SUBSCRIBE_TICKS: send failed ", true);
        const size_t first = next;
        while (next < list.size() && RequestRoom(stream, session.Owner().packetSize) >= kEntryRoom) {
            const TicksSubscriptionEntry& e = list[next];
            if (!stream.WriteWord(e.secid) || !stream.WriteWord(e.board) || !stream.WritePacked64(e.tradeNo))
                session.Fail("RQ_SUBSCRIBE_TICKS: send failed", true);
            ++next;
        }
        // A packet without room for one entry would repeat for ever.
        if (next == first && next < list.size()) session.Fail("RQ_SUBSCRIBE_TICKS: send failed", true);
        stream.ResetWrite();
        if (!IsAnswer(kTicksRule, session.ExecuteRequest(RQ_SUBSCRIBE_TICKS, "RQ_SUBSCRIBE_TICKS", kSessionTimeout)))
            session.Fail("RQ_SUBSCRIBE_TICKS: send failed", true);
    } while (next < list.size());
    return 1;
}

}  // namespace qxa
