/*
 * Fills, completes and tests small lookup keys, using the cache only to complete a security's
 * identity.
 */
#include "cache/queries/RecordKeys.h"

#include "cache/stores/CacheStores.h"
#include "model/FixedChars.h"

namespace qxa {

void CSecBoardKey::Fill(uint8_t marketId, std::string_view secCode, std::string_view board) {
    market = marketId;
    SetFixedChars(code, secCode);
    SetFixedChars(boardCode, board);
}

bool NormaliseSecIdentity(const CacheStores& stores, CSecIdentity& key) {
    // The id wins: a market and code given beside it are overwritten. When the lookup fails, the
    // key is left as it was.
    if (key.secId != 65535) {
        const CSecurity* security = stores.securities.Get(key.secId);
        if (!security) return false;
        key.market = security->m_byMarket;
        key.code = security->m_code;
        return true;
    }
    const auto found = stores.securities.FindSecurity(key.market, FixedCharsView(key.code));
    if (!found) return false;
    key.secId = found->m_wSymbol;
    return true;
}

// Counts 3, 0 and 5 give 1 | 4 = 5; with `asked` 6 only 4 is left. Negative counts are treated
// like 0.
uint8_t PositiveCountMask(int32_t first, int32_t second, int32_t third, uint8_t asked) {
    const uint8_t mask = uint8_t((first > 0 ? 1 : 0) | (second > 0 ? 2 : 0) | (third > 0 ? 4 : 0));
    return mask & asked;
}

}  // namespace qxa
