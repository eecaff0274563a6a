/*
 * Holds the memberships of clients in aggregates as two mirrored maps, and a separate table of the
 * largest value per client and security. Every change to a pair is made in both maps, so either
 * side can be looked up directly. Removing a client or an aggregate reads one map to learn which
 * sets of the other must lose it.
 */
#include "cache/stores/ClientBelongs.h"

namespace qxa {

namespace {

void EraseFrom(std::map<uint32_t, std::set<uint32_t>>& map, uint32_t key, uint32_t value) {
    const auto it = map.find(key);
    if (it == map.end()) return;
    it->second.erase(value);
    // Dropping an emptied set keeps the map sizes equal to the number of clients and aggregates
    // that still have a pair.
    if (it->second.empty()) map.erase(it);
}

std::set<uint32_t> SetOf(const std::map<uint32_t, std::set<uint32_t>>& map, uint32_t key) {
    const auto it = map.find(key);
    // Returns a copy, empty for an unknown key, so the lookup adds no entry to the map.
    return it == map.end() ? std::set<uint32_t>{} : it->second;
}

}  // namespace

void CClientBelongs::Add(uint32_t client, uint32_t aggregate) {
    m_memberships[client].insert(aggregate);
    m_members[aggregate].insert(client);
}

void CClientBelongs::Remove(uint32_t client, uint32_t aggregate) {
    EraseFrom(m_memberships, client, aggregate);
    EraseFrom(m_members, aggregate, client);
}

bool CClientBelongs::GetNext(uint32_t client, uint32_t& aggregate) const {
    const auto it = m_memberships.find(client);
    if (it == m_memberships.end()) return false;
    const std::set<uint32_t>& set = it->second;
    // Starting at the end means an aggregate that is not in the set, perhaps removed during the
    // walk, finishes it. For {5, 9} the calls give 5, 9, then false with kNone; passing that kNone
    // again starts over at 5.
    auto next = set.end();
    if (aggregate == kNone) {
        next = set.begin();
    } else if (const auto at = set.find(aggregate); at != set.end()) {
        next = std::next(at);
    }
    if (next == set.end()) {
        aggregate = kNone;
        return false;
    }
    aggregate = *next;
    return true;
}

std::set<uint32_t> CClientBelongs::GetAggregates(uint32_t client) const { return SetOf(m_memberships, client); }

std::set<uint32_t> CClientBelongs::GetAggregateMembers(uint32_t aggregate) const { return SetOf(m_members, aggregate); }

bool CClientBelongs::Belongs(uint32_t client, uint32_t aggregate) const {
    const auto it = m_memberships.find(client);
    return it != m_memberships.end() && it->second.count(aggregate) != 0;
}

void CClientBelongs::RemoveAggregate(uint32_t aggregate) {
    // The members must be read before m_members loses the aggregate, as that set is the list of
    // clients to update.
    for (const uint32_t member : GetAggregateMembers(aggregate)) EraseFrom(m_memberships, member, aggregate);
    m_members.erase(aggregate);
}

void CClientBelongs::RemoveClient(uint32_t client) {
    for (const uint32_t aggregate : GetAggregates(client)) EraseFrom(m_members, aggregate, client);
    m_memberships.erase(client);
    // A removed client is no one's aggregate either: no pair names it.
    for (const uint32_t member : GetAggregateMembers(client)) EraseFrom(m_memberships, member, client);
    m_members.erase(client);
}

void CClientSecMaxTable::PutMax(uint32_t client, uint16_t secId, int64_t value) {
    const auto [it, added] = m_values.try_emplace({client, secId}, value);
    // The first value is stored whatever it is, then only larger ones replace it: 50, 30, 80
    // leaves 50, 50, 80.
    if (!added && value > it->second) it->second = value;
}

bool CClientSecMaxTable::Get(uint32_t client, uint16_t secId, int64_t& out) const {
    const auto it = m_values.find({client, secId});
    if (it == m_values.end()) return false;
    out = it->second;
    return true;
}

void CClientSecMaxTable::RemoveClient(uint32_t client) {
    // Keys sort by client first, so the range from security 0 to 0xFFFF, both included, covers all
    // of this client's entries and no other's.
    m_values.erase(m_values.lower_bound({client, 0}), m_values.upper_bound({client, 0xFFFF}));
}

}  // namespace qxa
