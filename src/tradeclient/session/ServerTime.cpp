// The server's clock: RQ_TIME brings its wall time and its zone; the
// difference to our own wall clock goes into the cache, where the times the
// client reports are corrected with it.
#include "tradeclient/session/ServerTime.h"

#include <array>
#include <optional>
#include <stdexcept>

#include "common/DateTime.h"
#include "tradeclient/session/GatedRun.h"
#include "tradeclient/session/ServerTimeDifference.h"

namespace qxa {

namespace {

constexpr uint32_t kZoneKeySize = 16;
// A failed exchange (the executor has given the connection up) ends the
// session as any request's does; a reply that answers nothing or cannot be
// read keeps it and the stored difference.
constexpr RequestRule kTimeRule{kGateSession, OnRequestError::EndSession};

// The failures of the reply itself, told apart from a failed exchange.
struct TimeReplyFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void FailReply(CTSClient& session, const char* text) QXA_REQUIRES(session.GetLock()) {
    session.LogLine() << text;
    session.DumpTrace();
    throw TimeReplyFailure(text);
}

}  // namespace

int32_t TimeRequest(CTSClient& session) {
    CTSCache& cache = session.GetCache();
    CSocketStream& stream = session.Stream();
    stream.Reset(true);
    stream.ResetWrite();
    const int32_t result = session.ExecuteRequest(RQ_TIME, "RQ_TIME", kSessionTimeout);
    // Without a reply there is nothing to read: a failed exchange is not a
    // malformed reply.
    if (!IsAnswer(kTimeRule, result)) {
        session.LogLine() << "RQ_TIME failed: " << result;
        session.DumpTrace();
        throw TimeReplyFailure("RQ_TIME failed");
    }
    int32_t serverTime = 0;
    if (!stream.ReadPacked32(serverTime)) FailReply(session, "RQ_TIME incorrect buffer");
    std::array<uint8_t, kZoneKeySize> zone{};
    if (!stream.ReadBytes(kZoneKeySize, zone.data(), true)) FailReply(session, "RQ_TIME incorrect buffer (Timezone)");
    cache.Write([&](CacheStores& s) { s.session.SetServerTimeZone(zone.data()); });
    return serverTime;
}

bool MeasureServerTime(CTSClient& session) {
    if (!session.IsSessionEstablished()) return false;
    CTSCache& cache = session.GetCache();
    // Both clocks are wall clocks counted as if they were UTC.
    const std::optional<int64_t> local = LocalTimeRoundTrip(CurrentTimeAdjusted());
    if (!local) return false;
    const uint32_t start = TickCount();
    const int32_t serverTime = TimeRequest(session);
    const int32_t roundTrip = TicksSince(start);
    const int32_t difference = ServerTimeDifferenceTenths(static_cast<int64_t>(serverTime) - *local, roundTrip);
    session.TimeSync().Note(start);
    cache.Write([&](CacheStores& s) { s.session.SetServerTimeDiff(difference); });
    if (!session.IsSnapshotAccepted())
        session.LogLine() << "Server time:" << TimeText(serverTime) << ", RQL:" << roundTrip
                          << ", Diff*10:" << difference;
    return true;
}

uint8_t SyncServerTime(CTSClient& session) {
    return GatedRun(session, kTimeRule, uint8_t{0}, [&] {
        CWriteGuard guard(session.GetLock());
        try {
            return MeasureServerTime(session) ? uint8_t{1} : uint8_t{0};
        } catch (const TimeReplyFailure&) {
            return uint8_t{0};  // logged with its trace
        }
    });
}

}  // namespace qxa
