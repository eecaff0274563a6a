#pragma once
// Counters of the connection (bytes, calls, reconnections, recoveries,
// connected time) and timings of the requests.
#include <cstdint>
#include <map>
#include <string>

#include "common/RWLock.h"

namespace qxa {

class CNetStat {
public:
    CNetStat() = default;
    CNetStat(const CNetStat&) = delete;
    CNetStat& operator=(const CNetStat&) = delete;
    virtual ~CNetStat() = default;

    void OnConnect(const char* host, uint32_t port);
    void OnDisconnect();
    void AddSent(uint64_t count);
    void AddReceived(uint64_t count);
    void CountReconnect();
    void CountRecovery();
    void Reset();
    // Returns the connected flag; the connected time includes the running connection.
    bool GetAll(uint64_t& bytesReceived, uint64_t& bytesSent, uint64_t& sendCalls, uint64_t& receiveCalls,
                uint64_t& reconnections, uint64_t& connectedTime, uint64_t& generation, uint64_t& recoveries) const;
    bool IsGeneration(uint64_t& generation, bool update) const;
    std::string GetHost() const;
    uint32_t GetPort() const;

private:
    mutable CRWLock m_lock;  // writers exclusive, readers shared
    uint32_t m_connected QXA_GUARDED_BY(m_lock) = 0;
    uint64_t m_bytesReceived QXA_GUARDED_BY(m_lock) = 0;
    uint64_t m_bytesSent QXA_GUARDED_BY(m_lock) = 0;
    uint64_t m_sendCalls QXA_GUARDED_BY(m_lock) = 0;
    uint64_t m_receiveCalls QXA_GUARDED_BY(m_lock) = 0;
    uint64_t m_reconnections QXA_GUARDED_BY(m_lock) = 0;
    uint64_t m_recoveries QXA_GUARDED_BY(m_lock) = 0;
    uint32_t m_connectTick QXA_GUARDED_BY(m_lock) = 0;
    uint64_t m_connectedTime QXA_GUARDED_BY(m_lock) = 0;
    uint64_t m_generation QXA_GUARDED_BY(m_lock) = 0;
    std::string m_host QXA_GUARDED_BY(m_lock);
    uint32_t m_port QXA_GUARDED_BY(m_lock) = 0;
};

struct RQStatEntry {
    uint32_t total = 0;  // milliseconds
    uint32_t count = 0;
};

// Used only under the trade client's exclusive lock: no lock of its own.
class CRQStat {
public:
    CRQStat() = default;
    virtual ~CRQStat() = default;

    void Reset();
    void Enable(bool on) { m_enabled = on ? 1 : 0; }
    bool IsEnabled() const { return m_enabled != 0; }
    bool IsEmpty() const { return m_count == 0; }
    void Start();
    void Stop(uint32_t code, bool accumulate);
    void Cancel() { m_running = 0; }
    void CountCode(uint32_t code);

    // The same with the UTC time of day in milliseconds given by the caller.
    void StartAt(uint32_t msOfDay);
    void StopAt(uint32_t msOfDay, uint32_t code, bool accumulate);
    static uint32_t NowMsOfDay();

    bool IsRunning() const { return m_running != 0; }
    uint64_t Total() const { return m_total; }
    uint64_t Count() const { return m_count; }
    const std::map<uint32_t, RQStatEntry>& Timings() const { return m_timings; }
    const std::map<uint32_t, RQStatEntry>& CodeCounts() const { return m_codeCounts; }

private:
    uint32_t m_start = 0;  // UTC milliseconds of the day
    uint8_t m_running = 0;
    uint64_t m_total = 0;
    uint64_t m_count = 0;
    uint8_t m_enabled = 1;
    std::map<uint32_t, RQStatEntry> m_timings;
    std::map<uint32_t, RQStatEntry> m_codeCounts;
};

}  // namespace qxa
