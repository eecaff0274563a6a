/*
 * Turns incoming position figures into stored client positions and carries each difference on to
 * the client's aggregates. A client asset event enters through PutClientAsset and runs through
 * PutAsset: check, load, change, store, then margin and events, then the same again for each
 * aggregate. Changes that must wait for a security go into the queue in stores.assets, and
 * ReplayPendingPositions sends them through the usual entry points again. Membership changes and
 * client removal adjust the aggregates' stored sums directly, so those sums are kept up to date on
 * writing and not computed on reading. The reads at the end walk the same positions and membership
 * pairs without changing them.
 */
#include "cache/ops/PositionOps.h"

#include <set>
#include <type_traits>
#include <utility>
#include <variant>

#include "cache/events/PositionEvents.h"
#include "cache/margin/MarginFeeds.h"
#include "cache/positions/OrderPositions.h"
#include "cache/positions/TradePositions.h"
#include "common/Log.h"

namespace qxa {

namespace {

// All bits set is no client: PutAsset refuses it as an id, while InquirePositionSecurities takes
// it to mean every client.
constexpr uint32_t kNoClient32 = 0xFFFFFFFFu;
constexpr uint8_t kAccountType3 = 3;
// Bits of the PutFortsValues mask, which can be combined: 3 writes the variation margin and the
// margin requirement and leaves the financial result alone.
constexpr uint8_t kVariationMargin = 1;
constexpr uint8_t kMarginRequirement = 2;
constexpr uint8_t kFinancialResult = 4;
// Membership maps are reported in the log each time one reaches a multiple of this.
constexpr std::size_t kBelongsLogStep = 1000;

bool IsDerivativesMarket45(uint8_t market) { return market == 4 || market == 5; }

// The shared gate of PutOper and PutInitPos, passed before either loads a position. Null covers
// three cases alike: unknown client, unknown security, and a security of another market.
const CSecurity* KnownDerivative(const CacheStores& stores, uint32_t client, uint16_t secId) {
    if (!stores.clients.Find(client)) return nullptr;
    const CSecurity* security = stores.securities.Get(secId);
    return security && IsDerivativesMarket45(security->m_byMarket) ? security : nullptr;
}

// The whole list is checked before any of it is applied, so a bad entry cannot leave a position
// half changed: registers 0 and 9 together are refused, although 0 alone would pass.
bool ValidChanges(const CChangeList& changes) {
    if (changes.empty()) return false;
    for (const CAssetChange& change : changes) {
        // 0..7 are registers, 8 the header; a larger number names nothing.
        if (change.reg > kHeaderRegister) return false;
    }
    return true;
}

// Changes `position` in place, in list order. A null `base` is passed on as null, so that the
// position's own figures are the reference; zeroed figures in its place would turn the server's
// totals into differences.
void ApplyChanges(CAsset& position, const CChangeList& changes, const CAsset& values, bool skip, const CAsset* base,
                  bool security) {
    for (const CAssetChange& change : changes) {
        // The header is handled first because it is not one of the registers 0..7 that GetFigures
        // is asked for below.
        if (change.reg == kHeaderRegister) {
            if (security)
                position.ApplySecurityHeaderChange(change.mask, values, skip, base);
            else
                position.ApplyMoneyHeaderChange(change.mask, values, skip, base);
            continue;
        }
        const CAssetFigures figures = values.GetFigures(change.reg);
        // A named local, not a temporary in the call, because `from` points at it until the change
        // has been applied.
        const CAssetFigures baseFigures = base ? base->GetFigures(change.reg) : CAssetFigures{};
        const CAssetFigures* from = base ? &baseFigures : nullptr;
        if (security)
            position.ApplySecurityChange(change.reg, change.mask, figures, skip, from);
        else
            position.ApplyMoneyChange(change.reg, change.mask, figures, skip, from);
    }
}

// `base` is what the difference is taken against: none for the client's own
// change (its current figures), the client's figures before the change for
// its aggregates. `path` holds the clients the change came through.
bool PutAsset(CacheStores& stores, uint32_t client, CAssetId id, const CAsset& values, const CChangeList& changes,
              bool fanOut, const CAsset* base, std::set<uint32_t>& path) {
    // Refusals come before the counter, the queue and the store, so a refused event leaves no
    // trace.
    if (client == kNoClient32 || !id.IsValid() || !ValidChanges(changes)) return false;
    const CClient* record = stores.clients.Find(client);
    if (!record) return false;
    if (id.IsSecurity() && !stores.securities.Get(id.Id())) {
        // Valued once the security arrives, against the figures of that moment.
        stores.assets.QueuePending(CPendingPositionChange{client, id, values, changes, fanOut});
        return true;
    }
    // An older event of the security that still waits goes first, or it would
    // later overwrite this one's figures.
    if (id.IsSecurity() && base == nullptr && stores.assets.HasWaitingEvent(id.Id())) ReplayPendingPositions(stores);
    // Decided anew for the client being written at each level of the fan-out. Without fanOut a
    // client of account type 3 gets its figures written like any other.
    const bool skip = fanOut && record->m_accountType == kAccountType3;
    stores.idCounters.IncIdCounter(client);
    // Loaded only after the replay above, so that `old` includes the older events. It is a copy
    // and stays the picture before the change even after the store below.
    const std::pair<CAsset, bool> loaded = stores.assets.Load(client, id);
    const CAsset& old = loaded.first;
    const bool stored = loaded.second;
    CAsset position = old;
    ApplyChanges(position, changes, values, skip, base, id.IsSecurity());
    if (id.IsSecurity()) {
        // A security position stays, even with every figure back at zero.
        stores.assets.Store(client, id, position);
    } else if (position.IsEmpty(int32_t(kRegisterAll), false, true, true)) {
        // An empty money position that was never stored has nothing to erase and simply leaves no
        // entry.
        if (stored) stores.assets.Erase(client, id);
    } else {
        stores.assets.Store(client, id, position);
    }
    PutMarginAsset(stores, client, id, position, changes);
    // Needs both pictures, since events describe the step from old to new; by now the store
    // already holds the new one.
    QueuePositionChanges(stores, client, id, old, position);
    if (!fanOut) return true;
    // The first client's old figures stay the base at every level. If its balance goes from 100 to
    // 130, an aggregate at 500 goes to 530; measured against its own 500 it would be set to 130.
    // An aggregate that PutAsset refuses does not stop the others, as the result is ignored.
    ForEachAggregate(stores.belongs, client, path, [&](uint32_t aggregate) {
        PutAsset(stores, aggregate, id, values, changes, true, base ? base : &old, path);
    });
    return true;
}

// A line is written when either count is a multiple of the step, and 0 is one too: 2000
// memberships with 37 aggregates gives "2000+37".
void LogBelongsSize(const CClientBelongs& belongs) {
    if (belongs.MembershipCount() % kBelongsLogStep == 0 || belongs.AggregateCount() % kBelongsLogStep == 0) {
        XCLOG(xclog::info) << "Belongs maps size: " << belongs.MembershipCount() << "+" << belongs.AggregateCount();
    }
}

}  // namespace

// Starts each event with an empty path and no base, which marks it as the client's own change.
bool PutClientAsset(CacheStores& stores, uint32_t client, CAssetId id, const CAsset& values, const CChangeList& changes,
                    bool fanOut) {
    std::set<uint32_t> path;
    return PutAsset(stores, client, id, values, changes, fanOut, nullptr, path);
}

bool PutClientBelongs(CacheStores& stores, uint32_t client, uint32_t aggregate, bool add) {
    if (client == aggregate || aggregate == CClientBelongs::kNone) return false;
    if (!stores.clients.Find(client)) return false;
    const CClient* owner = stores.clients.Find(aggregate);
    if (!owner) return false;
    stores.idCounters.IncIdCounter(client);
    stores.idCounters.IncIdCounter(aggregate);
    if (add)
        stores.belongs.Add(client, aggregate);
    else
        stores.belongs.Remove(client, aggregate);
    LogBelongsSize(stores.belongs);
    // The aggregate's account type decides here, as it does in PutAsset when a change reaches an
    // aggregate.
    const bool skipOpening = owner->m_accountType == kAccountType3;
    for (const bool security : {false, true}) {
        for (const auto& [id, position] : stores.assets.ClientPositions(client, security)) {
            const CAssetId key = CAssetId::OfStored(security, id);
            auto [sum, stored] = stores.assets.Load(aggregate, key);
            // Leaving never creates a position, which would otherwise start out as the negative of
            // the client's. Joining goes on and stores a new one.
            if (!stored && !add) continue;
            if (add)
                sum.Add(position, skipOpening);
            else
                sum.Subtract(position, skipOpening);
            stores.assets.Store(aggregate, key, sum);
        }
    }
    return true;
}

// Replaces the value outright instead of adding to it. StoreOrErase is used so that a position
// left with nothing in it is not kept.
bool PutOper(CacheStores& stores, uint32_t client, uint16_t secId, int64_t value) {
    if (!KnownDerivative(stores, client, secId)) return false;
    const CAssetId id = CAssetId::Security(secId);
    CAsset position = stores.assets.Load(client, id).first;
    position.operationsValue = value;
    stores.assets.StoreOrErase(client, id, position);
    return true;
}

bool PutInitPos(CacheStores& stores, uint32_t client, uint16_t secId, int32_t value, bool hasPrice, double price) {
    if (!KnownDerivative(stores, client, secId)) return false;
    const CAssetId id = CAssetId::Security(secId);
    CAsset position = stores.assets.Load(client, id).first;
    CAssetFigures figures = position.GetFigures(kRegisterT0);
    // The event carries the whole opening balance, so only the difference is applied, to opening
    // and balance alike. With opening 10 and balance 14, a value of 12 gives 2, hence 12 and 16:
    // the 4 gained since opening survive. A repeated event gives 0. Widening first keeps the
    // subtraction in 64 bits.
    const int64_t d = int64_t{value} - figures[kFigOpening];
    figures[kFigOpening] += d;
    figures[kFigBalance] += d;
    position.SetFigures(kRegisterT0, figures);
    if (!position.IsEmpty() && hasPrice) position.SetPrice(price, kPriceKeepFlag);
    stores.assets.StoreOrErase(client, id, position);
    // value - d is the opening balance before the change, so the event runs from 10 to 12 in that
    // example.
    if (d != 0) QueuePositionEventById(stores, client, secId, kRegisterT0, value - d, value);
    return true;
}

bool PutFortsValues(CacheStores& stores, uint32_t client, uint8_t mask, int64_t variationMargin,
                    int64_t marginRequirement, int64_t financialResult) {
    if (!stores.clients.Find(client)) return false;
    const CAssetId id = CAssetId::Money(CurrencyIndexOf(MoneyId(1)));
    CAsset position = stores.assets.Load(client, id).first;
    // Kept before the mask is looked at, because two of its bits can change the margin: its own,
    // and the financial result's by clearing it.
    const int64_t marginBefore = position.variationMargin;
    if (mask & kVariationMargin) position.variationMargin = variationMargin;
    if (mask & kMarginRequirement) position.marginRequirement = marginRequirement;
    if (mask & kFinancialResult) {
        position.financialResult = financialResult;
        // Mask 4 alone clears the margin, while mask 5 keeps the margin just written.
        if (!(mask & kVariationMargin)) position.variationMargin = 0;
    }
    stores.assets.StoreOrErase(client, id, position);
    // The event is queued only when the margin really moved; a new requirement or result alone
    // queues none. Both amounts are divided by 100, so 12345 is passed as 123.45.
    if (position.variationMargin != marginBefore && stores.events.HasSubscribers()) {
        QueueDerivativesMoneyEvent(stores, *stores.clients.Find(client), double(marginBefore) / 100.0,
                                   double(position.variationMargin) / 100.0);
    }
    return true;
}

bool SetFortsSession(CacheStores& stores, uint32_t number) {
    // Read before the setter overwrites it, as the event names both sessions.
    const uint32_t before = stores.session.fortsSession;
    if (!stores.session.SetFortsSession(number)) return false;
    QueueDerivativesSessionEvent(stores, before, number);
    stores.assets.EraseSecurityPositionsIf([&](const CAssetKey& key, const CAsset& position) {
        const CSecurity* security = stores.securities.Get(key.id);
        // A position whose security is unknown is kept, since its market cannot be told.
        return security && IsDerivativesMarket45(security->m_byMarket) && position.IsEmpty();
    });
    return true;
}

std::optional<CAsset> GetAsset(const CacheStores& stores, uint32_t client, CAssetId id) {
    return stores.assets.GetAsset(client, id);
}

int64_t GetAssetValue(const CacheStores& stores, uint32_t client, uint16_t secId) {
    return stores.assets.GetAssetValue(client, secId);
}

bool GetNextAsset(const CacheStores& stores, int32_t& client, uint16_t& id, CAsset& out, bool security) {
    return stores.assets.GetNextAsset(client, id, out, security);
}

int64_t GetPositionSaldo(const CacheStores& stores, uint32_t client, uint16_t id, bool security) {
    if (!stores.clients.Find(client)) return 0;
    const CSecurity* known = stores.securities.Get(id);
    if (!known || known->IsSwap()) return 0;
    const std::optional<CAsset> position = stores.assets.GetAsset(client, CAssetId::OfStored(security, id));
    if (!position) return 0;
    return security ? position->GetBalanceFigure(kRegisterSum, false) : position->GetSaldo(kRegisterSum);
}

bool RemoveClientPositions(CacheStores& stores, uint32_t client) {
    const CClient* record = stores.clients.Find(client);
    if (!record) return false;
    const bool skipOpening = record->m_accountType == kAccountType3;
    // Fetched before the memberships are dropped below; afterwards there would be no aggregates
    // left to take the positions off.
    const std::set<uint32_t> aggregates = stores.belongs.GetAggregates(client);
    bool erased = false;
    for (const bool security : {false, true}) {
        for (const auto& [id, position] : stores.assets.ClientPositions(client, security)) {
            const CAssetId key = CAssetId::OfStored(security, id);
            for (const uint32_t aggregate : aggregates) {
                auto [sum, stored] = stores.assets.Load(aggregate, key);
                if (!stored) continue;
                sum.Subtract(position, skipOpening);
                stores.assets.Store(aggregate, key, sum);
            }
            // Erase must stand on the left: with `erased` first, the short circuit would skip
            // every erase after the first successful one.
            erased = stores.assets.Erase(client, key) || erased;
        }
    }
    stores.belongs.RemoveClient(client);
    stores.secMax.RemoveClient(client);
    return erased;
}

std::size_t ReplayPendingPositions(CacheStores& stores) {
    // Taken out first: a change still without its security queues itself again
    // behind the others that wait, in their order.
    for (const CPendingAssetOp& op : stores.assets.TakePending()) {
        std::visit(
            [&](const auto& change) {
                using T = std::decay_t<decltype(change)>;
                // Only the branch for the actual type is compiled, so each may use members the
                // others lack. The last one takes whatever type is left, so a type added to the
                // variant needs its own branch or the fields used there.
                if constexpr (std::is_same_v<T, CPendingOrder>) {
                    // The queue owns copies of the orders; an absent one becomes a null pointer.
                    PutOrderPositions(stores, change.newOrder ? &*change.newOrder : nullptr,
                                      change.oldOrder ? &*change.oldOrder : nullptr);
                } else if constexpr (std::is_same_v<T, CPendingMultilegOrder>) {
                    PutMultilegOrderPositions(stores, change.newOrder ? &*change.newOrder : nullptr,
                                              change.oldOrder ? &*change.oldOrder : nullptr);
                } else if constexpr (std::is_same_v<T, CPendingTrade>) {
                    PutTradePositions(stores, change.trade);
                } else if constexpr (std::is_same_v<T, CPendingMultilegTrade>) {
                    PutMultilegTradePositions(stores, change.trade);
                } else if constexpr (std::is_same_v<T, CPendingUsTrade>) {
                    PutUsTradePositions(stores, change.trade);
                } else if constexpr (std::is_same_v<T, CPendingUsReserve>) {
                    PutUsTradeReserve(stores, change.trade);
                } else {
                    // All checks run again at this point, so a change whose client has since gone
                    // is refused and not queued again.
                    PutClientAsset(stores, change.client, change.id, change.values, change.changes, change.fanOut);
                }
            },
            op);
    }
    return stores.assets.PendingCount();
}

// Collects into a set first, so a security held by ten clients is asked for and counted once.
uint32_t InquirePositionSecurities(CacheStores& stores, uint32_t client) {
    std::set<uint16_t> unknown;
    const auto consider = [&](uint32_t owner, uint16_t secid) {
        if (client != kNoClient32 && owner != client) return;
        if (!stores.securities.Get(secid)) unknown.insert(secid);
    };
    for (const auto& [key, position] : stores.assets.Positions(true)) consider(key.client, key.id);
    // A position whose security is not known yet waits as a change: the client
    // holds it all the same.
    for (const auto& [owner, secid] : stores.assets.PendingPositionSecurities()) consider(owner, secid);
    for (const uint16_t secid : unknown) stores.securities.AddPendingSecurity(secid, false);
    return static_cast<uint32_t>(unknown.size());
}

// `client` and `id` are the cursor of the walk. Skipped positions pass through them and `out` as
// well, so the three are meaningful only when the result is true.
bool GetNextMarket1Asset(const CacheStores& stores, int32_t& client, uint16_t& id, CAsset& out, bool security) {
    const uint16_t money1 = CAssetId::Money(CurrencyIndexOf(MoneyId(1))).Id();
    while (stores.assets.GetNextAsset(client, id, out, security)) {
        if (!security && id == money1) return true;
        if (security) {
            const CSecurity* s = stores.securities.Get(id);
            if (s && s->m_byMarket == 1) return true;
        }
    }
    return false;
}

// Aggregates without a client record are passed over even in mode 0, and a mode above 2 matches
// nothing.
bool HasOwnerOfSubtype(const CacheStores& stores, uint32_t client, uint8_t mode) {
    for (const uint32_t owner : stores.belongs.GetAggregates(client)) {
        const CClient* record = stores.clients.Find(owner);
        if (!record) continue;
        if (mode == 0 || (mode == 1 && record->m_accountType == 3) || (mode == 2 && record->m_accountType == 2))
            return true;
    }
    return false;
}

// Adds to what `sum` already holds, so the caller clears it. The result tells whether there are
// members, not whether anything was added: with skipMoney a money id returns true and leaves `sum`
// alone.
bool SumMemberAssets(const CacheStores& stores, uint32_t owner, uint16_t id, CAsset& sum, bool security,
                     bool skipMoney) {
    const std::set<uint32_t> members = stores.belongs.GetAggregateMembers(owner);
    if (members.empty()) return false;
    if (!security && skipMoney) return true;
    for (const uint32_t member : members)
        if (stores.clients.Find(member)) stores.assets.AddAssetTo(member, id, sum, security);
    return true;
}

bool SumGroupAssets(const CacheStores& stores, uint32_t client, uint16_t id, CAsset& sum, bool security,
                    bool skipMoney) {
    const std::set<uint32_t> owners = stores.belongs.GetAggregates(client);
    // Owners are summed one by one, so a member shared by two of them is added twice.
    for (const uint32_t owner : owners) SumMemberAssets(stores, owner, id, sum, security, skipMoney);
    return !owners.empty();
}

// Adds the aggregates' own stored positions, not their members'. Unlike skipMoney, `skip` leaves
// out security positions too, and the result still tells whether there are aggregates.
bool SumOwnerAssets(const CacheStores& stores, uint32_t client, uint16_t id, CAsset& sum, bool security, bool skip) {
    const std::set<uint32_t> owners = stores.belongs.GetAggregates(client);
    if (!skip) {
        for (const uint32_t owner : owners)
            if (stores.clients.Find(owner)) stores.assets.AddAssetTo(owner, id, sum, security);
    }
    return !owners.empty();
}

}  // namespace qxa
