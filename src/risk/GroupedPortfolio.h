#pragma once
// A client's holdings arranged by underlying security and paired into option
// strategy groups, each priced by its strategy margin, then resolved where
// groups compete for the same legs. Everything here runs under the cache's
// lock (CTSCache::Read): the legs and the groups' members point into the
// cache's securities and are good only while it is held.
#include <cstdint>
#include <map>

#include "risk/PositionGrouping.h"
#include "risk/StrategyMargin.h"

namespace qxa {

class CMarginRecord;
struct CacheStores;

// The holdings on one underlying: the underlying itself (its security is set
// whenever an option names it, its quantity only when the client holds it)
// and the call and put legs by security id.
struct UnderlyingGroup {
    StrategyLeg underlying;
    std::map<uint16_t, StrategyLeg> calls;
    std::map<uint16_t, StrategyLeg> puts;

    void Reset() { *this = UnderlyingGroup{}; }
};

// The underlying groups of the margin record's positions, by the underlying's
// security id. `record` is valued (GetClientMargin): a leg's value is what one
// unit of it requires on its own. Positions in securities the cache does not
// hold, and options whose underlying it does not hold, are left out.
std::map<uint16_t, UnderlyingGroup> BuildUnderlyingGroups(const CacheStores& stores, const CMarginRecord& record);

// Prices every candidate strategy of the group and assigns each that makes a
// unit to the grouping under the underlying's id; registers the underlying
// when the client holds it. Whether a group was assigned.
bool AddStrategyGroups(const CacheStores& stores, uint16_t underlyingId, const UnderlyingGroup& group,
                       PositionGrouping& grouping);

// The grouping of the client's holdings: reset, the client's money figures
// from the record, the groups of every underlying in ascending id, then the
// overlaps resolved. Whether at least one group was made.
bool CalcGroupedPortfolio(const CacheStores& stores, uint32_t clientId, const CMarginRecord& record,
                          PositionGrouping& grouping);

}  // namespace qxa
