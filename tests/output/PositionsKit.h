#pragma once
// A cache filled by hand with clients, securities and positions, for the tests
// of the position messages.
#include <cstdint>
#include <string>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "output/MarketFixture.h"
#include "platform/CodePage.h"
#include "support/AccountRecords.h"

namespace qxa::test {

// Money positions are keyed by the dictionary's index: RUR is 0, USD 2.
inline constexpr CurrencyIndex kRurIndex{0};
inline constexpr CurrencyIndex kUsdIndex{2};

inline CAssetFigures Figures(std::initializer_list<std::pair<std::size_t, int64_t>> values) {
    CAssetFigures f;
    for (const auto& [i, v] : values) f[i] = v;
    return f;
}

struct PositionsCache {
    PositionsCache() {
        cache.Write([](CacheStores& s) { PutUnion(s, 3, accounttest::Union("U3")); });
    }
    void AddClient(const CClient& client) {
        cache.Write([&](CacheStores& s) { PutClient(s, client); });
    }
    void AddSecurity(const CSecurityData& security) {
        cache.Write([&](CacheStores& s) { PutSecurity(s, security); });
    }
    void Store(uint32_t client, CAssetId id, const CAsset& asset) {
        cache.Write([&](CacheStores& s) { s.assets.Store(client, id, asset); });
    }
    std::vector<uint16_t> Pending() const {
        std::vector<uint16_t> ids;
        cache.Read([&](const CacheStores& s) { return s.securities.GetPendingSecurities(&ids, 2); });
        return ids;
    }
    CTSCache cache{nullptr};
};

inline std::string Utf8(const std::string& text) { return platform::Cp1251ToUtf8(text); }

}  // namespace qxa::test
