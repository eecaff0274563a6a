#pragma once
// What names a position: the client and either a money account (a currency's
// dictionary index) or a security id.
#include <cstdint>

#include "cache/rates/CurrencyRates.h"

namespace qxa {

// Money ids of positions are dictionary indexes below this; security ids below
// kSecurityIdLimit.
inline constexpr uint16_t kMoneyIdLimit = 255;
inline constexpr uint16_t kSecurityIdLimit = 65520;
inline constexpr uint16_t kNoAssetId = 65535;

// The positions of one client are adjacent and ascend by id: clients are
// ordered as signed numbers, then by id.
struct CAssetKey {
    uint32_t client = 0;
    uint16_t id = 0;
    friend bool operator<(const CAssetKey& a, const CAssetKey& b) {
        const auto ca = static_cast<int32_t>(a.client);
        const auto cb = static_cast<int32_t>(b.client);
        return ca != cb ? ca < cb : a.id < b.id;
    }
    friend bool operator==(const CAssetKey&, const CAssetKey&) = default;
};

// A money or a security position of a client. A money position is named by a
// currency index, never by a money id: Money takes the index's type, and no
// other way makes an id from a bare number but the key of a stored position.
class CAssetId {
public:
    CAssetId() = default;  // names nothing
    static CAssetId Money(CurrencyIndex index) {
        return {false,
                index.IsValid() && index.value < kMoneyIdLimit ? static_cast<uint16_t>(index.value) : kNoAssetId};
    }
    static CAssetId Security(uint16_t secId) { return {true, secId}; }
    // The id under which a position is stored already (a key of its map).
    static CAssetId OfStored(bool security, uint16_t id) { return {security, id}; }

    bool IsSecurity() const { return m_security; }
    uint16_t Id() const { return m_id; }
    // Within the range its map takes.
    bool IsValid() const { return m_id < (m_security ? kSecurityIdLimit : kMoneyIdLimit); }
    friend bool operator==(const CAssetId&, const CAssetId&) = default;

private:
    CAssetId(bool security, uint16_t id) : m_security(security), m_id(id) {}

    bool m_security = false;
    uint16_t m_id = kNoAssetId;
};

}  // namespace qxa
