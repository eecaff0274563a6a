// The server's clock: RQ_TIME brings its wall time and its zone; the
// difference to our own wall clock goes into the cache, where the times the
// client reports are corrected with it.
#include "tradeclient/ServerTime.h"

#include <array>
#include <optional>
#include <stdexcept>

#include "common/DateTime.h"
#include "tradeclient/GatedRun.h"
#include "tradeclient/ServerTimeDifference.h"

namespace qxa {

namespace {

constexpr uint32_t kZoneKeySize = 16;
// A failed measurement keeps the stored difference and the session.
constexpr RequestRule kTimeRule{kGateSession, OnRequestError::KeepSession};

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
        throw std::runtime_error("RQ_TIME failed");
    }
    int32_t serverTime = 0;
    if (!stream.ReadPacked32(serverTime)) session.Fail("RQ_TIME incorrect buffer", true);
    std::array<uint8_t, kZoneKeySize> zone{};
    if (!stream.ReadBytes(kZoneKeySize, zone.data(), true)) session.Fail("RQ_TIME incorrect buffer (Timezone)", true);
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
    session.NoteTimeSync(start);
    cache.Write([&](CacheStores& s) { s.session.SetServerTimeDiff(difference); });
    if (!session.IsSnapshotAccepted())
        session.LogLine() << "Server time:" << TimeText(serverTime) << ", RQL:" << roundTrip
                          << ", Diff*10:" << difference;
    return true;
}

uint8_t SyncServerTime(CTSClient& session) {
    return GatedRun(session, kTimeRule, uint8_t{0}, [&] {
        CWriteGuard guard(session.GetLock());
        return MeasureServerTime(session) ? uint8_t{1} : uint8_t{0};
    });
}

}  // namespace qxa
