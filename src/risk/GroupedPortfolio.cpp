/*
 * Sorts the positions of a margin record by underlying, tries the option strategies their legs can
 * form, and stores those that make at least one unit as groups. CalcGroupedPortfolio drives this:
 * it resets the grouping, writes the money figures, builds the legs, offers strategies for one
 * underlying after another and merges overlaps last. Candidates are offered independently, so one
 * short call can appear in a covered call, a spread, a straddle and on its own. Legs and group
 * members point at securities owned by the stores, which therefore have to stay in place while
 * these are used.
 */
#include "risk/GroupedPortfolio.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "cache/margin/MarginRecord.h"
#include "cache/stores/CacheStores.h"
#include "model/DecimalScale.h"
#include "model/FixedChars.h"

namespace qxa {
namespace {

// Options and their underlyings trade on this market.
constexpr uint8_t kOptionMarket = 14;

// What one unit of the position requires by its own rule before the price
// factor: a US option's requirement of one unit on its side, any other
// security's coefficient for its side.
double UnitValue(const CacheStores& stores, const CMarginPosition& position, const CSecurity& security) {
    // Only the side of the position matters here, not its size; a quantity of 0 counts as long.
    const int64_t one = position.quantity < 0 ? -1 : 1;
    if (security.IsOccOption()) return position.OptionRequirement(one, security, GetUnderlyingPrice(stores, security));
    return position.BaseRequirement(one);
}

int32_t ToRatio(int64_t lot) {
    return static_cast<int32_t>(std::min<int64_t>(lot, std::numeric_limits<int32_t>::max()));
}

// Offer has already dropped counts below 1, so only the upper end needs a limit before the
// narrowing cast.
uint32_t ToCount(int64_t units) {
    return static_cast<uint32_t>(std::min<int64_t>(units, std::numeric_limits<uint32_t>::max()));
}

bool IsCovered(uint32_t type) { return type == kStrategyCoveredCall || type == kStrategyCoveredPut; }

// Members are given per unit of the strategy. With an option lot of 100 a covered call is -1 call
// and +100 of the underlying, a covered put -1 put and -100. The second leg is dereferenced for
// spreads and straddles, so it must not be null for those kinds; the others ignore it.
void AddMembers(PositionGroup& group, const StrategyLeg& underlying, const StrategyLeg& first,
                const StrategyLeg* second) {
    const int32_t lot = ToRatio(LegLotSize(*first.security));
    switch (group.Kind) {
        case kStrategyCoveredCall:
            group.AddMember({first.security, -1});
            group.AddMember({underlying.security, lot});
            break;
        case kStrategyCallSpreadByPremium:
        case kStrategyCallSpreadByStrike:
        case kStrategyPutSpreadByPremium:
        case kStrategyPutSpreadByStrike:
            group.AddMember({first.security, 1});
            group.AddMember({second->security, -1});
            break;
        case kStrategyCoveredPut:
            group.AddMember({first.security, -1});
            group.AddMember({underlying.security, -lot});
            break;
        case kStrategyShortStraddle:
            group.AddMember({first.security, -1});
            group.AddMember({second->security, -1});
            break;
        case kStrategyShortCall:
        case kStrategyShortPut: group.AddMember({first.security, -1}); break;
        default:  // the long options
            group.AddMember({first.security, 1});
            break;
    }
}

// One candidate: a group under the underlying when it makes at least one unit.
bool Offer(const CacheStores& stores, PositionGrouping& grouping, uint16_t underlyingId, const StrategyLeg& underlying,
           uint32_t type, const StrategyLeg& first, const StrategyLeg* second) {
    int64_t requirement = 0;
    const int64_t units = CalcStrategyMargin(stores, type, requirement, &underlying, &first, second);
    // A count below 1 covers no leg (and would wrap in the group's count).
    if (units <= 0) return false;
    // The group's value is the sum of its legs' unit values: legs of 120 and 80 give 200. The
    // underlying's value joins only in the covered strategies, since in the others it is passed
    // along without being a leg.
    const int64_t value = first.value + (second ? second->value : 0) + (IsCovered(type) ? underlying.value : 0);
    PositionGroup group(type, static_cast<uint64_t>(requirement), static_cast<uint64_t>(value), ToCount(units), 0);
    AddMembers(group, underlying, first, second);
    grouping.AddPosition(underlyingId);
    grouping.AssignGroup(underlyingId, std::move(group));
    return true;
}

}  // namespace

std::map<uint16_t, UnderlyingGroup> BuildUnderlyingGroups(const CacheStores& stores, const CMarginRecord& record) {
    std::map<uint16_t, UnderlyingGroup> groups;
    for (const auto& [secid, position] : record.positions) {
        const CSecurity* security = stores.securities.Get(secid);
        if (security == nullptr) continue;
        if (security->IsOccOption()) {
            const std::string_view base = FixedCharsView(security->m_baseCode);
            // An option naming no underlying would find a security without a code.
            if (base.empty()) continue;
            const CSecurity* underlying = stores.securities.FindByKey(MakeSecurityKey(kOptionMarket, base));
            if (underlying == nullptr) continue;
            // Positions come in order of security id, so an option may be met before or after its
            // underlying. The group is created by whichever comes first. Here only the security
            // pointer is set, which keeps a quantity and value already stored; if the underlying's
            // own position comes later, the other branch fills in the whole leg.
            UnderlyingGroup& group = groups[underlying->m_wSymbol];
            group.underlying.security = underlying;
            auto& legs = security->IsOccCall() ? group.calls : group.puts;
            // The leg's value is for one unit of the option; the quantity is kept beside it and
            // not multiplied in.
            legs[secid] =
                StrategyLeg{security, position.quantity, RoundHalfAway(UnitValue(stores, position, *security))};
        } else {
            UnderlyingGroup& group = groups[secid];
            // The underlying's unit value still needs point cost and price: a coefficient of 0.5
            // with a point cost of 1 and a price of 200 gives 100.
            const StrategyLegFigures figures = UnderlyingLegFigures(*security, position.quantity);
            group.underlying =
                StrategyLeg{security, position.quantity,
                            RoundHalfAway(UnitValue(stores, position, *security) * figures.pointCost * figures.price)};
        }
    }
    return groups;
}

bool AddStrategyGroups(const CacheStores& stores, uint16_t underlyingId, const UnderlyingGroup& group,
                       PositionGrouping& grouping) {
    const StrategyLeg& underlying = group.underlying;
    const int64_t qU = underlying.quantity;
    bool made = false;
    const auto offer = [&](uint32_t type, const StrategyLeg& first, const StrategyLeg* second) {
        // Offer stands on the left of the || so that it runs for each candidate; the other way
        // round, the first success would skip all later ones.
        made = Offer(stores, grouping, underlyingId, underlying, type, first, second) || made;
    };
    // A long leg pairs with a short one of its kind when it expires no earlier;
    // at an equal strike it makes both spreads.
    const auto offerSpreads = [&](const std::map<uint16_t, StrategyLeg>& legs, const StrategyLeg& shortLeg,
                                  uint32_t byPremium, uint32_t byStrike) {
        for (const auto& [id, longLeg] : legs) {
            if (longLeg.quantity <= 0 || longLeg.security->m_expiryDate < shortLeg.security->m_expiryDate) continue;
            // For a short leg at strike 100, a long leg at 95 is offered by premium only, one at
            // 105 by strike only, and one at 100 both ways.
            if (longLeg.security->m_strike <= shortLeg.security->m_strike) offer(byPremium, shortLeg, &longLeg);
            if (longLeg.security->m_strike >= shortLeg.security->m_strike) offer(byStrike, shortLeg, &longLeg);
        }
    };
    for (const auto& [id, call] : group.calls) {
        if (call.quantity < 0) {
            // The holding must cover at least one whole lot of the option: with a lot of 100, 250
            // units qualify and 99 do not.
            if (qU >= LegLotSize(*call.security)) offer(kStrategyCoveredCall, call, nullptr);
            offerSpreads(group.calls, call, kStrategyCallSpreadByPremium, kStrategyCallSpreadByStrike);
            offer(kStrategyShortCall, call, nullptr);
            // Straddles are offered from the calls only, so each pair of short call and short put
            // comes up once; the loop over puts does not repeat them.
            for (const auto& [putId, put] : group.puts)
                if (put.quantity < 0) offer(kStrategyShortStraddle, call, &put);
        } else if (call.quantity > 0) {
            offer(kStrategyLongCall, call, nullptr);
        }
    }
    for (const auto& [id, put] : group.puts) {
        if (put.quantity < 0) {
            // The underlying must be short by at least one lot: with a lot of 100, -100 qualifies
            // and -99 does not.
            if (qU <= -LegLotSize(*put.security)) offer(kStrategyCoveredPut, put, nullptr);
            offerSpreads(group.puts, put, kStrategyPutSpreadByPremium, kStrategyPutSpreadByStrike);
            offer(kStrategyShortPut, put, nullptr);
        } else if (put.quantity > 0) {
            offer(kStrategyLongPut, put, nullptr);
        }
    }
    // An underlying held without any strategy is still listed in the grouping, but it does not
    // make the result true.
    if (qU != 0) grouping.AddPosition(underlyingId);
    return made;
}

bool CalcGroupedPortfolio(const CacheStores& stores, uint32_t clientId, const CMarginRecord& record,
                          PositionGrouping& grouping) {
    // The reset comes first, so that nothing from an earlier client remains beside the figures
    // written below.
    grouping.Reset();
    grouping.ClientId = clientId;
    auto& a = grouping.Amounts;
    // Opening money of 1000, 300 bought, 200 sold and a commission of 5 give 895. The third figure
    // starts from this one, so it has to be set first: with long positions of 400 and short ones
    // of 100 it becomes 1195.
    a[0] = record.openingMoney - record.moneyBought + record.moneySold - record.moneyCommission;
    a[1] = record.categoryMoney + record.categorySoldValue;
    a[2] = a[0] + record.longPositionValue - record.shortPositionValue;
    a[3] = RoundHalfAway(record.regTRequirement);
    a[4] = RoundHalfAway(record.openingVariationTotal);
    a[5] = RoundHalfAway(record.tradingVariationTotal);
    bool made = false;
    // As in AddStrategyGroups, the call comes before the || so that no underlying is skipped after
    // the first success.
    for (const auto& [id, group] : BuildUnderlyingGroups(stores, record))
        made = AddStrategyGroups(stores, id, group, grouping) || made;
    // Merging waits until the groups of all underlyings are in. The result still tells whether any
    // strategy was made before the merge.
    grouping.MergeOverlaps(stores.securities);
    return made;
}

}  // namespace qxa
