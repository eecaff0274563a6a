// The cache's server session values behind its lock.
#include <cstring>

#include "cache/TSCache.h"

namespace qxa {

// Defines one whole method that stores a value under the write lock. Use it only where a plain
// assignment is enough; setters with more to do are written out below.
#define QXA_CACHE_SETTER(name, member, type) \
    void CTSCache::name(type value) {        \
        CWriteGuard guard(m_lock);           \
        m_session.member = value;            \
    }
// The member argument is pasted after "m_session.", so it may also be a call, as with
// LastTimeDiffSample(). The value is returned by copy, made while the read lock is held.
#define QXA_CACHE_GETTER(name, member, type) \
    type CTSCache::name() const {            \
        CReadGuard guard(m_lock);            \
        return m_session.member;             \
    }

// The value stored by SetServerProtocol is read back through GetServerVersion.
QXA_CACHE_SETTER(SetServerRights, serverRights, uint32_t)
QXA_CACHE_SETTER(SetLoginFlag1, loginFlag1, uint8_t)
QXA_CACHE_SETTER(SetLoginFlag2, loginFlag2, uint8_t)
QXA_CACHE_SETTER(SetLoginFlag3, loginFlag3, uint8_t)
QXA_CACHE_SETTER(SetLoginFlag4, loginFlag4, uint8_t)
QXA_CACHE_SETTER(SetServerBuild, serverBuild, uint32_t)
QXA_CACHE_SETTER(SetServerSysVersion, serverSysVersion, uint32_t)
QXA_CACHE_SETTER(SetServerProtocol, serverProtocol, uint32_t)
QXA_CACHE_SETTER(SetLoginExtValue, loginExtValue, uint32_t)

QXA_CACHE_GETTER(GetServerMode, serverMode, uint8_t)
QXA_CACHE_GETTER(GetServerRights, serverRights, uint32_t)
QXA_CACHE_GETTER(GetLoginFlag1, loginFlag1, uint8_t)
QXA_CACHE_GETTER(GetLoginFlag2, loginFlag2, uint8_t)
QXA_CACHE_GETTER(GetLoginFlag3, loginFlag3, uint8_t)
QXA_CACHE_GETTER(GetLoginFlag4, loginFlag4, uint8_t)
QXA_CACHE_GETTER(GetServerBuild, serverBuild, uint32_t)
QXA_CACHE_GETTER(GetServerSysVersion, serverSysVersion, uint32_t)
QXA_CACHE_GETTER(GetServerVersion, serverProtocol, uint32_t)
QXA_CACHE_GETTER(GetLoginExtValue, loginExtValue, uint32_t)
QXA_CACHE_GETTER(GetServerTimeZone, serverTimeZone, TimeZoneRecord)
QXA_CACHE_GETTER(GetServerZoneOffset, zoneOffset, int32_t)
QXA_CACHE_GETTER(GetLastTimeDiffSample, LastTimeDiffSample(), int32_t)
QXA_CACHE_GETTER(GetFortsSession, fortsSession, uint32_t)

#undef QXA_CACHE_SETTER
#undef QXA_CACHE_GETTER

void CTSCache::SetServerMode(uint8_t mode, uint32_t rights) {
    // Mode and rights change under one lock, so no reader gets in between the two writes.
    // SetServerRights replaces the rights alone.
    CWriteGuard guard(m_lock);
    m_session.serverMode = mode;
    m_session.serverRights = rights;
}

void CTSCache::SetServerFlagLetters(const char* letters) {
    CWriteGuard guard(m_lock);
    m_session.SetFlagLetters(letters);
}

bool CTSCache::HasServerFlagLetter(char letter) const {
    CReadGuard guard(m_lock);
    return m_session.HasFlagLetter(letter);
}

// A null pointer sets an all-zero zone. Otherwise the buffer must hold sizeof(TimeZoneRecord)
// bytes; memcpy reads it whatever its alignment. The overload called at the end takes the lock.
void CTSCache::SetServerTimeZone(const uint8_t* zone16) {
    TimeZoneRecord zone{};
    if (zone16) std::memcpy(&zone, zone16, sizeof zone);
    SetServerTimeZone(zone);
}

void CTSCache::SetServerTimeZone(const TimeZoneRecord& zone) {
    CWriteGuard guard(m_lock);
    m_session.SetTimeZone(zone);
}

// Subtracts the zone offset: with an offset of 10800, t = 100000 gives 89200. A negative offset
// works through unsigned wrap-around, so -3600 adds 3600. The result is true even when out is
// null.
bool CTSCache::ServerTimeToUtc(uint32_t t, uint32_t* out) const {
    CReadGuard guard(m_lock);
    if (out) *out = t - static_cast<uint32_t>(m_session.zoneOffset);
    return true;
}

// The inverse of ServerTimeToUtc: with the same offset of 10800, 89200 gives 100000.
bool CTSCache::UtcToServerTime(uint32_t t, uint32_t* out) const {
    CReadGuard guard(m_lock);
    if (out) *out = t + static_cast<uint32_t>(m_session.zoneOffset);
    return true;
}

// Adds a sample and does not set the difference itself; GetServerTimeDiff computes that on
// request.
void CTSCache::SetServerTimeDiff(int32_t tenths) {
    CWriteGuard guard(m_lock);
    m_session.AddTimeDiffSample(tenths);
}

// Returns 1 with the difference, or 0 when none can be computed, and then *seconds is left
// unchanged.
uint32_t CTSCache::GetServerTimeDiff(int32_t* seconds) {
    CWriteGuard guard(m_lock);
    if (!m_session.ComputeTimeDiff()) return 0;
    if (seconds) *seconds = m_session.timeDiff;
    return 1;
}

// True only when the number changed, so a caller can tell a new session from a repeat.
bool CTSCache::SetFortsSession(uint32_t number) {
    CWriteGuard guard(m_lock);
    if (number == m_session.fortsSession) return false;
    m_session.fortsSession = number;
    return true;
}

}  // namespace qxa
