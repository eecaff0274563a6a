#pragma once
// What names a position: the client and either a money account (a currency's
// dictionary index) or a security id.
#include <cstdint>

#include "cache/CurrencyRates.h"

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
// currency index, never by a money id (Money takes the index's type).
struct CAssetId {
    bool security = false;
    uint16_t id = kNoAssetId;

    static CAssetId Money(CurrencyIndex index) {
        return {false,
                index.IsValid() && index.value < kMoneyIdLimit ? static_cast<uint16_t>(index.value) : kNoAssetId};
    }
    static CAssetId Security(uint16_t secId) { return {true, secId}; }
    // Within the range its map takes.
    bool IsValid() const { return id < (security ? kSecurityIdLimit : kMoneyIdLimit); }
    friend bool operator==(const CAssetId&, const CAssetId&) = default;
};

}  // namespace qxa
