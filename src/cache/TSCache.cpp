#include "cache/TSCache.h"

#include <cstring>

#include "common/CurrencyDict.h"

namespace qxa {

CTSCache::CTSCache(CConnectionData* owner) : m_owner(owner) {}

CTSCache::~CTSCache() { Clear(false); }

void CTSCache::Clear(bool resetCurrencies) {
    {
        CWriteGuard guard(m_lock);
        m_serverMode = 0;
        m_serverRights = 0;
        m_loginFlag1 = 0;
        m_loginFlag2 = 0;
        m_loginFlag4 = 0;
        m_serverBuild = 0;
        m_serverSysVersion = 0;
        m_serverProtocol = 0;
        m_flagLetters[0] = 0;
    }
    if (resetCurrencies) {
        CCurrencyDict& currencies = CurrencyDictionary();
        currencies.Clear();
        currencies.LoadPredefined();
    }
}

#define QXA_CACHE_SETTER(name, member, type) \
    void CTSCache::name(type value) {        \
        CWriteGuard guard(m_lock);           \
        member = value;                      \
    }
#define QXA_CACHE_GETTER(name, member, type) \
    type CTSCache::name() const {            \
        CReadGuard guard(m_lock);            \
        return member;                       \
    }

QXA_CACHE_SETTER(SetLoginFlag1, m_loginFlag1, uint8_t)
QXA_CACHE_SETTER(SetLoginFlag2, m_loginFlag2, uint8_t)
QXA_CACHE_SETTER(SetLoginFlag3, m_loginFlag3, uint8_t)
QXA_CACHE_SETTER(SetLoginFlag4, m_loginFlag4, uint8_t)
QXA_CACHE_SETTER(SetServerBuild, m_serverBuild, uint32_t)
QXA_CACHE_SETTER(SetServerSysVersion, m_serverSysVersion, uint32_t)
QXA_CACHE_SETTER(SetServerProtocol, m_serverProtocol, uint32_t)
QXA_CACHE_SETTER(SetLoginExtValue, m_loginExtValue, uint32_t)

QXA_CACHE_GETTER(GetServerMode, m_serverMode, uint8_t)
QXA_CACHE_GETTER(GetServerRights, m_serverRights, uint32_t)
QXA_CACHE_GETTER(GetLoginFlag1, m_loginFlag1, uint8_t)
QXA_CACHE_GETTER(GetLoginFlag2, m_loginFlag2, uint8_t)
QXA_CACHE_GETTER(GetLoginFlag3, m_loginFlag3, uint8_t)
QXA_CACHE_GETTER(GetLoginFlag4, m_loginFlag4, uint8_t)
QXA_CACHE_GETTER(GetServerBuild, m_serverBuild, uint32_t)
QXA_CACHE_GETTER(GetServerSysVersion, m_serverSysVersion, uint32_t)
QXA_CACHE_GETTER(GetServerVersion, m_serverProtocol, uint32_t)
QXA_CACHE_GETTER(GetLoginExtValue, m_loginExtValue, uint32_t)

#undef QXA_CACHE_SETTER
#undef QXA_CACHE_GETTER

void CTSCache::SetServerMode(uint8_t mode, uint32_t rights) {
    CWriteGuard guard(m_lock);
    m_serverMode = mode;
    m_serverRights = rights;
}

void CTSCache::SetServerFlagLetters(const char* letters) {
    CWriteGuard guard(m_lock);
    m_flagLetters.fill(0);
    if (letters) std::memcpy(m_flagLetters.data(), letters, strnlen(letters, kFlagLettersMax));
}

bool CTSCache::HasServerFlagLetter(char letter) const {
    if (letter == 0) return false;
    CReadGuard guard(m_lock);
    return std::memchr(m_flagLetters.data(), letter, strnlen(m_flagLetters.data(), kFlagLettersMax)) != nullptr;
}

}  // namespace qxa
