#pragma once
// The trade client's local cache of what the server told it in the current
// session. So far it holds the session values the login sets (server mode and
// rights, the login flags, versions, flag letters); the containers of securities,
// clients, orders and trades join it with their readers.
//
// One reader/writer lock guards every value: getters take it shared, setters
// exclusively, each for its own run only.
#include <array>
#include <cstdint>

#include "common/RWLock.h"

namespace qxa {

class CConnectionData;

class CTSCache {
public:
    static constexpr uint32_t kFlagLettersMax = 15;

    explicit CTSCache(CConnectionData* owner);
    ~CTSCache();
    CTSCache(const CTSCache&) = delete;
    CTSCache& operator=(const CTSCache&) = delete;

    // Empties the cache before a connection. Kept: the overnight flag and the
    // login extension value (the next login sets them again). With
    // `resetCurrencies` the process-wide currency dictionary starts afresh.
    void Clear(bool resetCurrencies);
    CRWLock* GetLock() QXA_RETURN_CAPABILITY(m_lock) { return &m_lock; }
    CConnectionData* GetOwner() const { return m_owner; }

    // --- server session values ---
    void SetServerMode(uint8_t mode, uint32_t rights);
    void SetLoginFlag1(uint8_t value);
    void SetLoginFlag2(uint8_t value);
    void SetLoginFlag3(uint8_t value);  // the overnight flag
    void SetLoginFlag4(uint8_t value);
    void SetServerBuild(uint32_t value);
    void SetServerSysVersion(uint32_t value);
    void SetServerProtocol(uint32_t value);
    void SetLoginExtValue(uint32_t value);
    // At most 15 letters are kept.
    void SetServerFlagLetters(const char* letters);
    // False for the letter 0.
    bool HasServerFlagLetter(char letter) const;

    uint8_t GetServerMode() const;
    bool IsServerModeM() const { return GetServerMode() == 'm'; }
    uint32_t GetServerRights() const;
    uint8_t GetLoginFlag1() const;
    uint8_t GetLoginFlag2() const;
    uint8_t GetLoginFlag3() const;
    uint8_t GetLoginFlag4() const;
    uint32_t GetServerBuild() const;
    uint32_t GetServerSysVersion() const;
    uint32_t GetServerVersion() const;  // the protocol number
    uint32_t GetLoginExtValue() const;

private:
    CConnectionData* const m_owner;  // not owned
    mutable CRWLock m_lock;
    uint8_t m_serverMode QXA_GUARDED_BY(m_lock) = 0;
    uint32_t m_serverRights QXA_GUARDED_BY(m_lock) = 0;
    uint8_t m_loginFlag1 QXA_GUARDED_BY(m_lock) = 0;
    uint8_t m_loginFlag2 QXA_GUARDED_BY(m_lock) = 0;
    uint8_t m_loginFlag3 QXA_GUARDED_BY(m_lock) = 0;
    uint8_t m_loginFlag4 QXA_GUARDED_BY(m_lock) = 0;
    uint32_t m_serverBuild QXA_GUARDED_BY(m_lock) = 0;
    uint32_t m_serverSysVersion QXA_GUARDED_BY(m_lock) = 0;
    uint32_t m_serverProtocol QXA_GUARDED_BY(m_lock) = 0;
    uint32_t m_loginExtValue QXA_GUARDED_BY(m_lock) = 0;
    std::array<char, kFlagLettersMax + 1> m_flagLetters QXA_GUARDED_BY(m_lock){};
};

}  // namespace qxa
