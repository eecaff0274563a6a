/*
 * Builds one message with the boards of newly announced securities. WritePitsMessage copies the
 * boards through PitsOf during a single cache visit and formats them afterwards, so no text is
 * built while the cache is being read.
 */
#include "output/PitsMessage.h"

#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "output/MessageFragments.h"

namespace qxa {

namespace {

struct SecurityPits {
    std::string code;
    uint8_t market = 0;
    std::vector<PitFragment> pits;
};

// Code and board texts become strings of their own, because the security may change once the visit
// is over.
SecurityPits PitsOf(const CSecurityData& s) {
    SecurityPits out{std::string(s.CodeView()), s.m_byMarket, {}};
    out.pits.reserve(s.Pits().size());
    for (const CPit& pit : s.Pits()) {
        out.pits.push_back(PitFragment{std::string(FixedCharsView(pit.boardCode)), pit.decimals, pit.minStep,
                                       int32_t(pit.lotSize), pit.pointCost});
    }
    return out;
}

}  // namespace

std::string WritePitsMessage(const CTSCache& cache, const std::vector<CNewSecurity>& announced) {
    // The boards of every announced security in one visit of the cache; one the
    // cache no longer holds is passed over.
    std::vector<SecurityPits> all;
    cache.Read([&](const CacheStores& s) {
        all.reserve(announced.size());
        // A security announced twice is listed twice; nothing here removes repeats.
        for (const CNewSecurity& item : announced) {
            const CSecurity* security = s.securities.Get(item.secid);
            if (security) all.push_back(PitsOf(*security));
        }
    });
    std::string elements;
    for (const SecurityPits& s : all) AppendPits(elements, s.code, s.market, s.pits);
    // Securities without boards can leave nothing to show, and the empty result tells the caller
    // so.
    if (elements.empty()) return {};
    return "<pits>" + elements + "</pits>";
}

}  // namespace qxa
