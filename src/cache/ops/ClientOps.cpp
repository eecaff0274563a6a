/*
 * Keeps the client store, the union member table, the per-category user counters and the event
 * queue in step. Putting, updating or removing a client uses its former record to undo the old
 * union membership and category count, so a new path that changes either field must do the same or
 * leave counters and member lists wrong. The readers resolve a template in steps, from the client
 * to its union's or its own category and from there to the template id. No function here takes a
 * lock.
 */
#include "cache/ops/ClientOps.h"

#include "cache/events/ClientListEvents.h"
#include "cache/ops/PositionOps.h"

#include <cstring>

namespace qxa {

namespace {

// 0 stands both for a union without a record and for one without a category.
uint8_t UnionCategoryOf(const CacheStores& stores, uint32_t unionId) {
    const CUnionRecord* record = stores.unions.FindRecord(unionId);
    return record ? record->category : 0;
}

// Into the member table; a union whose entry went with its last member comes
// back from its record, so that a client may join it again.
void JoinUnion(CacheStores& stores, const CClient& client) {
    if (const CUnionRecord* record = stores.unions.FindRecord(client.m_unionId)) {
        stores.unions.table.Add(client.m_unionId, *record);
    }
    stores.unions.table.AddClient(client);
}

void LeaveUnion(CacheStores& stores, uint32_t unionId, uint32_t clientId) {
    stores.unions.table.RemoveClientId(unionId, clientId);
    stores.unions.table.RemoveIfEmpty(unionId);
}

}  // namespace

CClientCategories PutClient(CacheStores& stores, const CClient& client) {
    CClientCategories out;
    // Put hands back the record it replaced, the only source here for the old category and union.
    const std::optional<CClient> old = stores.clients.Put(client);
    const uint8_t oldCategory = old ? old->m_category : 0;
    const uint32_t oldUnion = old ? old->m_unionId : 0;
    if (oldCategory != 0) DecKeyCounter(stores.categories.clients, oldCategory, 1);
    IncKeyCounter(stores.categories.clients, client.m_category, 1);
    out.clientCategory = client.m_category;
    // Done even when the union stays the same, so that JoinUnion enters the client afresh with its
    // current data.
    if (oldUnion != 0) stores.unions.table.RemoveClientId(oldUnion, client.m_id);
    if (client.m_unionId != 0) {
        out.unionCategory = UnionCategoryOf(stores, client.m_unionId);
        JoinUnion(stores, client);
    }
    // A union that was merely rejoined is not checked; one truly left may have lost its last
    // member.
    if (oldUnion != 0 && oldUnion != client.m_unionId) stores.unions.table.RemoveIfEmpty(oldUnion);
    QueueClientEvent(stores, static_cast<int32_t>(client.m_id));
    return out;
}

CClientCategories UpdateClient(CacheStores& stores, const CClientUpdate& update) {
    CClientCategories out;
    const CClient* held = stores.clients.Find(update.client.m_id);
    if (!held) {
        out.known = false;
        return out;
    }
    // A copy, since held points into the store and the update below changes the stored record.
    const CClient before = *held;
    const CClient& from = update.client;
    const uint32_t mask = update.mask;
    stores.clients.Update(from.m_id, [&](CClient& c) {
        if (mask & kClientName) c.m_name = from.m_name;
        if (mask & kClientFlags) {
            c.m_tradingFlag = from.m_tradingFlag;
            c.m_secondFlag = from.m_secondFlag;
        }
        if (mask & kClientMarket) c.m_market = from.m_market;
        if (mask & kClientDerivatives) c.m_derivativesAccount = from.m_derivativesAccount;
        if (mask & kClientUnion) c.m_unionId = from.m_unionId;
        if (mask & kClientKind) c.m_kind = from.m_kind;
        if (mask & kClientMoney) c.m_moneyId = from.m_moneyId;
        if (mask & kClientMargin) c.m_marginPercent = from.m_marginPercent;
        if (mask & kClientCategory) c.m_category = from.m_category;
    });
    const CClient after = *stores.clients.Find(from.m_id);

    if ((mask & kClientUnion) && (before.m_unionId != 0 || after.m_unionId != 0)) {
        uint8_t oldCategory = 0;
        uint8_t newCategory = 0;
        if (before.m_unionId != 0) {
            oldCategory = UnionCategoryOf(stores, before.m_unionId);
            stores.unions.table.RemoveClientId(before.m_unionId, after.m_id);
        }
        if (after.m_unionId != 0) {
            newCategory = UnionCategoryOf(stores, after.m_unionId);
            JoinUnion(stores, after);
        }
        if (before.m_unionId != 0 && before.m_unionId != after.m_unionId) {
            stores.unions.table.RemoveIfEmpty(before.m_unionId);
        }
        // Reported only for a change to a nonzero category: moving between two unions of category
        // 3 reports nothing, moving from 3 to 4 reports 4.
        if (oldCategory != newCategory && newCategory != 0) out.unionCategory = newCategory;
    }
    if ((mask & kClientCategory) && before.m_category != after.m_category) {
        if (before.m_category != 0) DecKeyCounter(stores.categories.clients, before.m_category, 1);
        // The new category is reported only when this client is its first counted user. The zero
        // test comes first, so a client without a category raises no counter.
        if (after.m_category != 0 && IncKeyCounter(stores.categories.clients, after.m_category, 1) == 1) {
            out.clientCategory = after.m_category;
        }
    }
    // The margin percent alone changes nothing the client application is shown.
    constexpr uint32_t kShown = kClientName | kClientFlags | kClientMarket | kClientDerivatives | kClientUnion |
                                kClientKind | kClientMoney | kClientCategory;
    if (mask & kShown) {
        QueueClientEvent(stores, static_cast<int32_t>(after.m_id));
    }
    return out;
}

// Positions and the margin record are removed even for an id the client store does not hold; the
// result only tells whether a client was removed.
bool DelClient(CacheStores& stores, uint32_t clientId) {
    // The positions go first: taking them off the aggregates needs the record.
    RemoveClientPositions(stores, clientId);
    // Its margin record goes with it: a client that comes back under the id
    // starts afresh, never with the figures of the one removed.
    stores.margins.RemoveClient(clientId);
    // The event names the client by its code, so it goes before the record.
    if (stores.clients.Find(clientId)) QueueClientEvent(stores, static_cast<int32_t>(clientId));
    // The removed record is kept to undo the union membership and the category count, as the store
    // can no longer supply them.
    const std::optional<CClient> removed = stores.clients.Remove(clientId);
    if (!removed) return false;
    if (removed->m_unionId != 0) LeaveUnion(stores, removed->m_unionId, clientId);
    if (removed->m_category != 0) DecKeyCounter(stores.categories.clients, removed->m_category, 1);
    stores.idCounters.Erase(clientId);
    return true;
}

void PutUnion(CacheStores& stores, uint32_t unionId, const CUnionRecord& record) {
    const std::optional<CUnionRecord> old = stores.unions.PutRecord(unionId, record);
    const uint8_t oldCategory = old ? old->category : 0;
    // The counters move only when the category differs. A first record compares with 0, so it is
    // counted once, and putting it again with the same category adds nothing.
    if (oldCategory != record.category) {
        if (oldCategory != 0) DecKeyCounter(stores.categories.unions, oldCategory, 1);
        if (record.category != 0) IncKeyCounter(stores.categories.unions, record.category, 1);
    }
    // A renamed union is shown under its new code and name, with its members.
    if (!stores.unions.table.Add(unionId, record)) stores.unions.table.Rename(unionId, record);
    QueueUnionEvent(stores, record);
}

void PutClientCategory(CacheStores& stores, uint8_t category, uint8_t templateId) {
    uint32_t users = 0;
    // Clients are counted only when the category has no entry yet: three held clients pass 3. For
    // a known category 0 is passed, so that its users are not added twice.
    if (stores.categories.clients.count(category) == 0) {
        for (const CClient& client : stores.clients.All()) users += client.m_category == category ? 1 : 0;
    }
    AddToPairCounter(stores.categories.clients, category, templateId, users);
}

void PutUnionCategory(CacheStores& stores, uint8_t category, uint8_t templateId) {
    uint32_t users = 0;
    // The same rule as for client categories, with the count taken from the union store.
    if (stores.categories.unions.count(category) == 0) {
        users = stores.unions.CountCategory(category);
    }
    AddToPairCounter(stores.categories.unions, category, templateId, users);
}

void PutUnionCategoryEvent(CacheStores& stores, uint8_t category, uint8_t templateId) {
    QueueCategoryTemplateEvent(stores, category, templateId);
}

uint8_t GetUnionTemplateId(const CacheStores& stores, uint32_t unionId) {
    const uint8_t category = UnionCategoryOf(stores, unionId);
    return category == 0 ? 0 : GetMapByte(stores.categories.unions, category);
}

uint8_t GetClientTemplateId(const CacheStores& stores, uint32_t clientId, uint8_t mode) {
    const CClient* client = stores.clients.Find(clientId);
    if (!client) return 0;
    const bool useUnion = mode == kTemplateUnion || (mode == kTemplateUnionOrOwn && client->m_unionId != 0);
    // There is no fallback from the union to the client's own category: a client whose category
    // has template 12 but whose union has no category gets 0 in the union-or-own mode, not 12.
    // Margin valuation asks in that mode.
    if (useUnion) return client->m_unionId == 0 ? 0 : GetUnionTemplateId(stores, client->m_unionId);
    return GetMapByte(stores.categories.clients, client->m_category);
}

// Empty for a client not held, one without a union, or a union without a record. The text is a
// copy and stays valid after the stores change.
std::optional<std::string> GetClientUnion(const CacheStores& stores, uint32_t clientId, bool name) {
    const CClient* client = stores.clients.Find(clientId);
    if (!client || client->m_unionId == 0) return std::nullopt;
    const CUnionRecord* record = stores.unions.FindRecord(client->m_unionId);
    if (!record) return std::nullopt;
    return std::string(name ? record->Name() : record->Code());
}

// The flag picks the code when true, while the flag of GetClientUnion picks the name.
std::optional<std::string> GetClientText(const CacheStores& stores, uint32_t clientId, bool code) {
    const CClient* client = stores.clients.Find(clientId);
    if (!client) return std::nullopt;
    return std::string(code ? client->Code() : client->Name());
}

bool IsClientType3(const CacheStores& stores, uint32_t clientId) {
    const CClient* client = stores.clients.Find(clientId);
    return client && client->m_accountType == 3;
}

// 0 covers both a client not held and one without a union.
uint32_t GetClientWithUnion(const CacheStores& stores, uint32_t clientId) {
    const CClient* client = stores.clients.Find(clientId);
    return client ? client->m_unionId : 0;
}

std::size_t GetUnionMembers(const CacheStores& stores, uint32_t unionId, CIdSet& members) {
    const CUnionEntry* entry = stores.unions.table.Find(unionId);
    // Returns before the clear, so for a union without an entry the result is 0 while members
    // keeps what the caller put in.
    if (!entry) return 0;
    members.clear();
    for (const auto& [code, member] : entry->Members()) AddToIdSet(members, member.clientId);
    return members.size();
}

// Reads the member table rather than the union records, so a union whose entry went with its last
// member is not listed.
std::vector<std::pair<std::string, uint32_t>> ListUnions(const CacheStores& stores) {
    return stores.unions.table.ListIds();
}

bool GetFirstMemberClient(const CacheStores& stores, uint32_t id, CClient& out) {
    const std::set<uint32_t> members = stores.belongs.GetAggregateMembers(id);
    if (members.empty()) return false;
    // The set is ordered, so this is the member with the lowest id. If it is not held as a client,
    // the others are not tried and out stays unchanged.
    const CClient* client = stores.clients.Find(*members.begin());
    if (!client) return false;
    out = *client;
    return true;
}

}  // namespace qxa
