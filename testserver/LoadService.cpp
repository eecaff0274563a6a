/*
 * Request handlers check that the input was read to its last byte before they write anything; a
 * bad request gets no reply and a closed connection. The start-up units are encoded from the
 * market model whenever it changes, and OnStartup hands them out from a position kept per reader.
 * One mutex guards the model, units, positions, clock and scripted answers, so a test may change
 * them while connections are served.
 */
#include "testserver/LoadService.h"

#include <chrono>
#include <ctime>

#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint32_t kLoginExtCodeLength = 12;
constexpr uint32_t kLoginExtMessageLength = 256;
constexpr int32_t kKindWithValue = 4;
constexpr int32_t kActionWithValue = 7;

void Malformed(ReplyOptions& o) {
    o.noReply = true;
    o.close = true;
}

bool AtEnd(const CSocketStream& in) { return in.GetCursor() == in.GetDataEnd(); }

}  // namespace

LoadService::LoadService() {
    platform::MutexLock g(m_lock);
    m_startup = EncodeStartup(m_model);
}

// Replacing the model also replaces its login answers, so SetLoginExtReply has to come after this
// call to last; answers by code are stored apart and stay.
void LoadService::SetMarket(const MarketModel& model) {
    // Encoded from the argument before the lock is taken, so requests in progress don't wait for
    // the encoding.
    auto startup = EncodeStartup(model);
    platform::MutexLock g(m_lock);
    m_model = model;
    m_startup = std::move(startup);
    m_positions.clear();
}

MarketModel LoadService::Market() const {
    platform::MutexLock g(m_lock);
    return m_model;
}

void LoadService::SetStartupOptions(const StartupOptions& options) {
    platform::MutexLock g(m_lock);
    m_options = options;
}

std::vector<StartupRecord> LoadService::Startup() const {
    platform::MutexLock g(m_lock);
    return m_startup;
}

void LoadService::SetClock(const ClockOptions& clock) {
    platform::MutexLock g(m_lock);
    m_clock = clock;
}

int32_t LoadService::ServerTime() const {
    platform::MutexLock g(m_lock);
    return ServerTimeLocked();
}

// Example: at 10:00 local time in a UTC+3 zone the result is the seconds of 10:00 UTC, 10800 more
// than the Unix time, plus the offset. A fixed time is returned as it is, without the offset.
int32_t LoadService::ServerTimeLocked() const {
    if (m_clock.fixedTime) return *m_clock.fixedTime;
    // The wall clock's local date and time read as if it were UTC, from the clock the
    // client reads (time() follows the kernel's tick and can lag it into the second before).
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int32_t>(static_cast<int64_t>(timegm(&local)) + m_clock.offsetSeconds);
}

std::array<uint8_t, 16> LoadService::ZoneBlock() const {
    {
        platform::MutexLock g(m_lock);
        if (m_model.zone) return EncodeZone(*m_model.zone);
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    ZoneRule own;
    // tm_gmtoff is seconds east of UTC and the bias counts minutes the other way: UTC+3 gives
    // 10800 and so -180.
    own.bias = static_cast<int16_t>(-local.tm_gmtoff / 60);
    return EncodeZone(own);
}

void LoadService::SetLoginExtReply(int32_t kind, const LoginExtReply& reply) {
    platform::MutexLock g(m_lock);
    m_model.loginExt[kind] = reply;
}

void LoadService::SetLoginExtCodeReply(const std::string& code, const LoginExtReply& reply) {
    platform::MutexLock g(m_lock);
    m_codeReplies[code] = reply;
}

std::vector<LoginExtRequest> LoadService::LoginExtRequests() const {
    platform::MutexLock g(m_lock);
    return m_loginExtRequests;
}

// Bit 32 keeps a connection's key off the session of the same number: connection 5 without a
// session reads under 4294967301, session 5 under 5.
uint64_t LoadService::Reader(const Connection& c) {
    if (c.SessionId() != 0) return c.SessionId();
    return (uint64_t{1} << 32) | c.Id();
}

void LoadService::OnLoginExt(Connection&, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
    LoginExtRequest request;
    char code[kLoginExtCodeLength + 1];
    if (!in.ReadPacked32(request.kind) || !in.ReadString(kLoginExtCodeLength, code)) return Malformed(o);
    request.code = code;
    if (request.kind == kKindWithValue) {
        int32_t value = 0;
        if (!in.ReadPacked32(value)) return Malformed(o);
        request.value = value;
    }
    if (!AtEnd(in)) return Malformed(o);

    LoginExtReply reply;
    {
        platform::MutexLock g(m_lock);
        // Only requests that parsed to the end are recorded.
        m_loginExtRequests.push_back(request);
        auto it = m_model.loginExt.find(request.kind);
        if (it != m_model.loginExt.end()) reply = it->second;
        // For kind 1 an answer set for the exact code wins over the kind's; with neither, the
        // default-made reply goes out.
        constexpr int32_t kKindCode = 1;
        auto byCode = m_codeReplies.find(request.code);
        if (request.kind == kKindCode && byCode != m_codeReplies.end()) reply = byCode->second;
    }
    out.WritePacked32(reply.action);
    out.WritePacked32(reply.second);
    out.WriteString(kLoginExtMessageLength, reply.message.c_str());
    if (reply.action == kActionWithValue) out.WritePacked32(reply.value);
}

void LoadService::OnTime(Connection&, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
    if (!AtEnd(in)) return Malformed(o);
    const int32_t now = ServerTime();
    const std::array<uint8_t, 16> zone = ZoneBlock();
    // Nothing may follow: the start-up readers go on reading the same stream.
    out.WritePacked32(now);
    out.WriteBytes(static_cast<uint32_t>(zone.size()), zone.data(), false);
}

void LoadService::OnStartup(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o) {
    if (!AtEnd(in)) return Malformed(o);
    platform::MutexLock g(m_lock);
    // A reader seen for the first time starts at 0. The reference points into the map that
    // SetMarket clears, so the lock has to stay held until the loop is done.
    size_t& at = m_positions[Reader(c)];
    // Past the end the reply is empty: the client reads that as no data.
    const size_t end = PortionEnd(m_startup, at, m_options);
    for (; at < end; ++at) {
        const auto& bytes = m_startup[at].bytes;
        out.WriteBytes(static_cast<uint32_t>(bytes.size()), bytes.data(), false);
    }
}

}  // namespace testserver

}  // namespace qxa
