/*
 * Keeps the connection's counters behind one reader-writer lock and, in a second class without a
 * lock, times requests by the time of day. Traffic, reconnections and recoveries count only
 * between OnConnect and OnDisconnect, and the time of a finished connection is added to a running
 * sum. A request timing runs from Start to Stop, with CountCode effective only in between; Cancel
 * drops it unrecorded.
 */
#include "transport/NetStat.h"

#include <ctime>

#include "platform/Tick.h"

namespace qxa {

void CNetStat::OnConnect(const char* host, uint32_t port) {
    CWriteGuard lock(m_lock);
    m_connected = 1;
    m_connectTick = platform::TickCount32();
    m_host = host ? host : "";
    m_port = port;
}

void CNetStat::OnDisconnect() {
    CWriteGuard lock(m_lock);
    if (!m_connected) return;
    m_connected = 0;
    // Unsigned 32-bit subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x100 gives 512. A second disconnect has already returned above, so no time is added twice.
    m_connectedTime += static_cast<uint32_t>(platform::TickCount32() - m_connectTick);
}

void CNetStat::AddSent(uint64_t count) {
    CWriteGuard lock(m_lock);
    if (!m_connected) return;
    m_bytesSent += count;
    ++m_sendCalls;
}

void CNetStat::AddReceived(uint64_t count) {
    CWriteGuard lock(m_lock);
    if (!m_connected) return;
    m_bytesReceived += count;
    ++m_receiveCalls;
}

void CNetStat::CountReconnect() {
    CWriteGuard lock(m_lock);
    if (m_connected) ++m_reconnections;
}

void CNetStat::CountRecovery() {
    CWriteGuard lock(m_lock);
    if (m_connected) ++m_recoveries;
}

// Leaves the connected flag, host and port alone, so a running connection goes on counting. The
// raised generation shows callers of IsGeneration that the counters began anew.
void CNetStat::Reset() {
    CWriteGuard lock(m_lock);
    m_bytesReceived = m_bytesSent = m_sendCalls = m_receiveCalls = m_reconnections = m_recoveries = 0;
    m_connectedTime = 0;
    ++m_generation;
}

bool CNetStat::GetAll(uint64_t& bytesReceived, uint64_t& bytesSent, uint64_t& sendCalls, uint64_t& receiveCalls,
                      uint64_t& reconnections, uint64_t& connectedTime, uint64_t& generation,
                      uint64_t& recoveries) const {
    CReadGuard lock(m_lock);
    bytesReceived = m_bytesReceived;
    bytesSent = m_bytesSent;
    sendCalls = m_sendCalls;
    receiveCalls = m_receiveCalls;
    reconnections = m_reconnections;
    connectedTime = m_connectedTime;
    if (m_connected) connectedTime += static_cast<uint32_t>(platform::TickCount32() - m_connectTick);
    generation = m_generation;
    recoveries = m_recoveries;
    return m_connected != 0;
}

// Compares the caller's remembered generation with the current one; with update set, a mismatch
// also brings the caller's number up to date, so the same reset is reported once.
bool CNetStat::IsGeneration(uint64_t& generation, bool update) const {
    CReadGuard lock(m_lock);
    if (generation == m_generation) return true;
    if (update) generation = m_generation;
    return false;
}

std::string CNetStat::GetHost() const {
    CReadGuard lock(m_lock);
    return m_host;
}

uint32_t CNetStat::GetPort() const {
    CReadGuard lock(m_lock);
    return m_port;
}

// ------------------------------------------------------------------ CRQStat

uint32_t CRQStat::NowMsOfDay() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm utc{};
    gmtime_r(&ts.tv_sec, &utc);
    return static_cast<uint32_t>(((utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec) * 1000) + ts.tv_nsec / 1000000);
}

void CRQStat::Reset() {
    m_running = 0;
    m_total = 0;
    m_count = 0;
    m_timings.clear();
    m_codeCounts.clear();
}

void CRQStat::Start() { StartAt(NowMsOfDay()); }

void CRQStat::StartAt(uint32_t msOfDay) {
    if (!m_enabled) return;
    m_start = msOfDay;
    m_running = 1;
}

void CRQStat::Stop(uint32_t code, bool accumulate) {
    if (!m_enabled || !m_running) return;
    StopAt(NowMsOfDay(), code, accumulate);
}

void CRQStat::StopAt(uint32_t msOfDay, uint32_t code, bool accumulate) {
    if (!m_enabled || !m_running) return;
    m_running = 0;
    uint64_t now = msOfDay;
    // Only the time of day is kept: an exchange across midnight wraps once.
    if (m_start > now) now += 86400000u;
    // A start at 86399900 and a stop at 50 give 86400050 - 86399900 = 150 ms.
    const uint64_t elapsed = now - m_start;
    if (accumulate) {
        ++m_count;
        m_total += elapsed;
    } else {
        // Without accumulate, total and count hold just this exchange; the timings per code below
        // add up in both cases.
        m_count = 1;
        m_total = elapsed;
    }
    // A fresh entry already holds this exchange, so only an existing one is added to.
    auto [it, fresh] = m_timings.try_emplace(code, RQStatEntry{static_cast<uint32_t>(elapsed), 1});
    if (!fresh) {
        it->second.total += static_cast<uint32_t>(elapsed);
        ++it->second.count;
    }
}

void CRQStat::CountCode(uint32_t code) {
    if (!m_enabled || !m_running) return;
    ++m_codeCounts[code].count;
}

}  // namespace qxa
