// The server's clock: RQ_TIME brings its wall time and its zone; the
// difference to our own wall clock goes into the cache, where the times the
// client reports are corrected with it.
#include <array>
#include <optional>
#include <stdexcept>

#include "common/DateTime.h"
#include "tradeclient/ServerTimeDifference.h"
#include "tradeclient/StreamTraceDump.h"
#include "tradeclient/TSClient.h"

namespace qxa {

namespace {
constexpr uint32_t kZoneKeySize = 16;
}  // namespace

int32_t CTSClient::TimeRequest() {
    m_stream.Reset(true);
    m_stream.ResetWrite();
    const int32_t result = ExecuteRequest(RQ_TIME, "RQ_TIME", kSessionTimeout);
    // Without a reply there is nothing to read: a failed exchange is not a
    // malformed reply.
    if (result < 1) {
        LogLine() << "RQ_TIME failed: " << result;
        DumpStreamTrace(m_lock, m_stream, m_log);
        throw std::runtime_error("RQ_TIME failed");
    }
    int32_t serverTime = 0;
    if (!m_stream.ReadPacked32(serverTime)) Fail("RQ_TIME incorrect buffer", true);
    std::array<uint8_t, kZoneKeySize> zone{};
    if (!m_stream.ReadBytes(kZoneKeySize, zone.data(), true)) Fail("RQ_TIME incorrect buffer (Timezone)", true);
    m_cache.Write([&](CacheStores& s) { s.session.SetServerTimeZone(zone.data()); });
    return serverTime;
}

bool CTSClient::MeasureServerTime() {
    if (!IsSessionEstablished()) return false;
    // Both clocks are wall clocks counted as if they were UTC.
    const std::optional<int64_t> local = LocalTimeRoundTrip(CurrentTimeAdjusted());
    if (!local) return false;
    const uint32_t start = TickCount();
    const int32_t serverTime = TimeRequest();
    const int32_t roundTrip = TicksSince(start);
    const int32_t difference =
        ServerTimeDifferenceTenths(static_cast<int32_t>(static_cast<int64_t>(serverTime) - *local), roundTrip);
    m_lastTimeSync = start;
    m_cache.Write([&](CacheStores& s) { s.session.SetServerTimeDiff(difference); });
    if (!IsSnapshotAccepted())
        LogLine() << "Server time:" << TimeText(serverTime) << ", RQL:" << roundTrip << ", Diff*10:" << difference;
    return true;
}

uint8_t CTSClient::SyncServerTime() {
    if (!IsSessionEstablished()) return 0;
    try {
        CWriteGuard guard(m_lock);
        return MeasureServerTime() ? 1 : 0;
    } catch (...) {
        // The stored difference stays; the failure's text is in the log.
        return 0;
    }
}

}  // namespace qxa
